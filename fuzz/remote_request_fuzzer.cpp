// Delivers arbitrary message packs to a connection manager as a peer would
// send them over a loopback connection: object messages, replies, error
// replies, 'FrTa', 'Quit', connection and HTTP requests and unknown kinds,
// with any of the transport's keys missing, doubled or of another item
// type. After each input the manager makes one call of its own and must
// come back from it within its time limit, and must still answer a
// well-formed object message (a removed connection is made anew).
//
// Input: a sequence of packs. Per pack one byte chooses the kind (from the
// table below, or the next four bytes as a code), one byte the number of
// items; per item one byte chooses the key and one the item type, and the
// item's bytes follow (4 for numbers, a length byte and that many bytes for
// texts and byte arrays, nothing for an empty nested pack).
//
// Packs and the protocol come from the built OrvanComponents
// (REMOTE_FUZZER_COMPONENTS_MODULE); the manager is compiled in.

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "FuzzLoopback.h"
#include "INetworkProtoTCP.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/MessageCodes.h"
#include "transport/TCP_Socket.h"
#include "transport/Target.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

const u32 kKinds[] = {kmsgObjectMessage, kmsgObjectReply,    kmsgErrorReply, kmsgFreeTarget,
                      kmsgQuit,          kmsgConnectRequest, kmsgHTTPRequest};
const u32 kKeys[] = {kmsgKindKey,
                     kmsgSerialKey,
                     kmsgVersionKey,
                     kmsgTargetIDKey,
                     kmsgMessageCodeKey,
                     kmsgDataKey,
                     kmsgCallbackTargetKey,
                     kmsgWantsDataKey,
                     kmsgWantsTargetKey,
                     kmsgLongTaskKey,
                     "erNu"_4cc,
                     "erMs"_4cc,
                     "erFN"_4cc,
                     "cPID"_4cc};

// A sink that answers by the message code: data back, a failure, 17, or
// itself as a new object.
class tFuzzSink final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget*, IPack** replyData,
                            IUnknown** replyObject) override {
    // The peer-gone call of a closing channel has no outputs.
    if (code == kmsgPeerGone || !replyData || !replyObject) return kcomSuccess;
    switch (code % 4) {
      case 0:
        if (data) data->createCopy(replyData);
        return kcomSuccess;
      case 1:
        return kcomFailure;
      case 2:
        return tResultCode(17);
      default:
        *replyObject = this;
        return kcomSuccess;
    }
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
};

class tInput {
 public:
  tInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  u8 byte() { return empty() ? 0 : m_data[m_at++]; }
  u32 word() { return u32(byte()) << 24 | u32(byte()) << 16 | u32(byte()) << 8 | byte(); }
  std::string bytes() {
    std::string taken;
    for (u8 count = byte(); count > 0 && !empty(); --count) taken += char(byte());
    return taken;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

CInterfacePtr<IPack> nextPack(tInput* input) {
  CInterfacePtr<IPack> pack;
  fuzzCheck(!comFailed(createRecPackInstance(&pack)));
  const u8 kind = input->byte();
  const u32 code = kind < 2 * std::size(kKinds) ? kKinds[kind % std::size(kKinds)] : input->word();
  if (kind != 255) pack->putLong(kmsgKindKey, int(code));
  for (u8 items = input->byte() % 12; items > 0 && !input->empty(); --items) {
    const u32 key = kKeys[input->byte() % std::size(kKeys)];
    switch (input->byte() % 5) {
      case 0:
        pack->putLong(key, int(input->word()));
        break;
      case 1:
        pack->putBool(key, input->byte() & 1);
        break;
      case 2:
        pack->putString(key, CXString(input->bytes().c_str()));
        break;
      case 3: {
        std::string raw = input->bytes();
        pack->putByteArray(key, reinterpret_cast<unsigned char*>(raw.data()), unsigned(raw.size()));
        break;
      }
      default: {
        CInterfacePtr<IPack> nested;
        if (!comFailed(createRecPackInstance(&nested))) pack->putPack(key, nested);
      }
    }
  }
  return pack;
}

// The manager, and the connection between the fuzzer's peer and it.
struct tRig {
  tRig() {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(REMOTE_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    tProductInfo info = {};
    std::strncpy(info.productName, "RemoteFuzzer", sizeof info.productName - 1);
    updSetInfo(&info);
    manager = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
    fuzzCheck(manager->init(CLSID_CNetworkProtoTCP, 0, 1, 0, 7));
    reconnect();
  }

  void reconnect() {
    if (channel) manager->removeChannel(channel);
    target = nullptr;
    channel = nullptr;
    peer = nullptr;
    near.close();
    far.close();
    fuzzCheck(fuzzConnectLoopbackPair(&near, &far));
    channel = channelOver(near);
    peer = channelOver(far);
    fuzzCheck(manager->appendChannel(channel) && manager->addTarget(channel, &sink, nullptr, 0, &sinkID));
    fuzzCheck(newTarget(5, channel, nullptr, manager, &target));
  }

  static CInterfacePtr<IChannel> channelOver(const CTCP_Socket& socket) {
    CInterfacePtr<IChannel> made = fuzzChannelOver(socket);
    fuzzCheck(made);
    return made;
  }

  bool writeFromPeer(IPack* pack) {
    if (comFailed(peer->queuePackForWrite(pack, 0))) return false;
    int done = 0;
    while (!done) {
      if (comFailed(peer->writePendingData(&done))) return false;
    }
    return true;
  }

  // Whether the manager answers a well-formed call of its sink.
  bool stillServes() {
    CInterfacePtr<IPack> call;
    fuzzCheck(!comFailed(createRecPackInstance(&call)));
    call->putLong(kmsgKindKey, int(kmsgObjectMessage));
    call->putLong(kmsgSerialKey, 7);
    call->putLong(kmsgTargetIDKey, sinkID);
    call->putLong(kmsgMessageCodeKey, 4);
    if (!writeFromPeer(call)) return false;
    for (int round = 0; round < 200; ++round) {
      int handled = 0;
      manager->handleNextEvent(5, &handled);
      CInterfacePtr<IPack> answer;
      if (comFailed(peer->readPack(&answer, 0))) return false;
      int kind = 0;
      if (answer && !comFailed(answer->getLong(kmsgKindKey, &kind)) && u32(kind) == kmsgObjectReply) return true;
    }
    return false;
  }

  tFuzzSink sink;
  CConnectionManager* manager = nullptr;
  CTCP_Socket near, far;
  CInterfacePtr<IChannel> channel, peer;
  CInterfacePtr<ITarget> target;
  int sinkID = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tRig rig;
  tInput input(data, size);
  while (!input.empty()) {
    if (!rig.writeFromPeer(nextPack(&input))) break;
  }
  // The manager serves the packs while its own call waits, and the call
  // comes back by its time limit whatever they were.
  CInterfacePtr<IPack> reply;
  rig.target->sendAndWait(1, nullptr, nullptr, &reply, nullptr, 20);
  if (!rig.manager->hasChannel(rig.channel) || !rig.stillServes()) {
    rig.reconnect();
    fuzzCheck(rig.stillServes());
  }
  uerResetError();
  return 0;
}
