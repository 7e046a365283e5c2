// The remote-module service as a vault client meets it, in process: the
// requests sent to reachable addresses go to a vault store's server half
// (IRemoteHandler, IRemoteHandler2) and come back as its answer streams.
// It records which address each request went to and which request it was,
// can refuse requests by number, and can hide its stream service
// (IRemoteModule4) and its second addresses (IRemoteModule2).

#ifndef VAULT_STORE_TESTS_LOOPBACK_REMOTE_MODULE_H
#define VAULT_STORE_TESTS_LOOPBACK_REMOTE_MODULE_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IRemoteModule.h"
#include "VaultProtocol.h"
#include "VaultTestSupport.h"
#include "VaultUtils.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace vault_test {

class LoopbackRemoteModule : public IRemoteModule, public IRemoteModule2, public IRemoteModule4 {
 public:
  struct Sent {
    std::string address;
    int32 request;
    int64 position;  // 'Pos ', -1 when absent
    int64 size;      // 'Size', -1 when absent
  };

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IRemoteModule)
      *out = static_cast<IRemoteModule*>(this);
    else if (iid == IID_IRemoteModule2 && offersAlternates)
      *out = static_cast<IRemoteModule2*>(this);
    else if (iid == IID_IRemoteModule4 && offersStreams)
      *out = static_cast<IRemoteModule4*>(this);
    else
      return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }

  tResultCode selectRemoteModule(_GUID, unsigned short**, unsigned short**, unsigned short**) override {
    return kcomNotImplemented;
  }
  tResultCode sendMessage(unsigned short* server, _GUID module, IDataStream* request, IDataStream** reply) override {
    *reply = nullptr;
    if (!reach(server, request)) return kcomFailure;
    if (refused.count(sent.back().request)) {
      uerNoModuleErr_func(kRefusal, nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__);
      return kcomFailure;
    }
    CInterfacePtr<IDataStream> answer;
    createMemoryStreamInstance(&answer);
    const tResultCode result = handler->handleMessage(module, server, request, answer);
    if (result != kcomSuccess) return result;
    if (legacyServer && sent.back().request == kVaultGetServerVersion) answerWithEmptyPack(answer);
    answer->setPos(0);
    *reply = answer.detach();
    return kcomSuccess;
  }
  tResultCode isRemoteModuleAccessible(unsigned short*, _GUID, int*) override { return kcomNotImplemented; }
  tResultCode getNextRemoteModule(_GUID, unsigned short*, unsigned short**) override { return kcomNotImplemented; }

  tResultCode getAlternateRemoteModuleAddress(unsigned short* address, unsigned short** alternate) override {
    *alternate = nullptr;
    const auto found = alternates.find(CXString(address).getUTF8String());
    if (found == alternates.end()) {
      uerNoModuleErr_func(90, nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__);
      return kcomFailure;
    }
    return CXString(found->second.c_str()).getNewUString(alternate) ? kcomSuccess : kcomFailure;
  }

  tResultCode openDataStream(unsigned short* server, _GUID module, IDataStream* request, int write,
                             IDataStream** stream) override {
    *stream = nullptr;
    if (!reach(server, request)) return kcomFailure;
    return streamHandler->handleOpenDataStream(module, server, request, write, stream);
  }

  // The requests sent since the last clear, of one number or all.
  int count(int32 request) const {
    int n = 0;
    for (const Sent& one : sent) n += one.request == request;
    return n;
  }
  void clear() { sent.clear(); }

  // The error of a request in `refused`.
  static constexpr unsigned kRefusal = 92;

  IRemoteHandler* handler = nullptr;
  IRemoteHandler2* streamHandler = nullptr;
  std::set<std::string> reachable{"vault.example"};
  std::map<std::string, std::string> alternates;
  // Request numbers that fail at reachable addresses too, with kRefusal.
  std::set<int32> refused;
  bool offersStreams = true;
  bool offersAlternates = true;
  // Answers the protocol version request as the first servers did, with
  // no version in the answer.
  bool legacyServer = false;
  std::vector<Sent> sent;
  u32 references = 1;

 private:
  static void answerWithEmptyPack(IDataStream* answer) {
    unsigned char** empty = nullptr;
    upkNewRec(&empty);
    vuPackToStream(empty, answer);
    upkDispose(empty);
  }
  // Records the attempt; an address that is not reachable fails as a
  // transport does, with an error of its own.
  bool reach(unsigned short* server, IDataStream* request) {
    const std::string address = CXString(server).getUTF8String();
    Sent one{address, -1, -1, -1};
    unsigned char** pack = nullptr;
    if (vuStreamToNewPack(request, &pack)) {
      upkRecGetLong(pack, kvkRequestID, &one.request);
      unsigned char has = 0;
      if (upkRecHasKey(pack, kvkPosition, &has) && has) upkRecGetInt64(pack, kvkPosition, &one.position);
      if (upkRecHasKey(pack, kvkSize, &has) && has) upkRecGetInt64(pack, kvkSize, &one.size);
    }
    upkDispose(pack);
    sent.push_back(one);
    if (reachable.count(address)) return true;
    uerNoModuleErr_func(91, nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__);
    return false;
  }
};

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_LOOPBACK_REMOTE_MODULE_H
