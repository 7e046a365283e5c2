// Hands arbitrary connection requests ('soRQ') to the hand-shake of a
// server's connection manager as its request handler does: any version,
// server object class, write-access wish and user information (a user of
// chosen login, password and pending command, or a pack of arbitrary
// items), with any of the keys missing or mistyped. Every request gets one
// answer carrying its serial number: 'soAK' only for a login the server
// object accepts, with a target that is then registered for the
// connection, else 'erri'.
//
// Input: a sequence of requests. Per request one byte of flags chooses
// which items are present and how the user information is made, then come
// the version (4 bytes), the class (1 byte), the login's, password's and
// command's bytes (a length byte and that many bytes each) and the
// command's number (1 byte).
//
// Failed logins make the manager's throttle hold later attempts of the
// same name or address, to be answered after a wait, which no request of
// this one-threaded rig would get. The transport's clock moves on by more
// than the hour after which the throttle forgets a failure before each
// request, so that every request meets the hand-shake as it would alone,
// whatever came before it in the run (the throttle has tests of its own).
//
// Packs and user information come from the built OrvanComponents
// (CONNECT_FUZZER_COMPONENTS_MODULE); the manager is compiled in.

#include <arpa/inet.h>

#include <poll.h>

#include <atomic>
#include <chrono>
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
#include "IAssetStoreMgr.h"
#include "INetworkProtoTCP.h"
#include "IObjectPack.h"
#include "IServerDatabases.h"
#include "IUserAuthentication.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/LoginThrottle.h"
#include "transport/MessageCodes.h"
#include "transport/RequestQueue.h"
#include "transport/TCP_Socket.h"
#include "transport/TransportClock.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

const _GUID kClasses[] = {
    CLSID_CDBManagerServer, CLSID_CAssetStoreMgr, {0x5EC0DE23, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}}};

// The server root: accepts "ann" with "secret" and lets her change it.
class tFuzzRoot final : public IMessageSink, public IUserAuthentication {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IMessageSink) {
      *out = static_cast<IMessageSink*>(this);
    } else if (iid == IID_IUserAuthentication) {
      *out = static_cast<IUserAuthentication*>(this);
    } else {
      return kcomFailure;
    }
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo*, unsigned, IPack*, ITarget*, IPack**, IUnknown**) override {
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
  tResultCode authenticateUser(const CXString& login, const CXString& password, int* isAdministrator) override {
    *isAdministrator = 0;
    return login == CXString("ann") && password == CXString("secret") ? kcomSuccess : kcomFailure;
  }
  tResultCode changePassword(const CXString&, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode fillUserInfo(const CXString&, IUserInfo*, int*) override { return kcomSuccess; }
  tResultCode getUserContextData(const CXString&, IPack**) override { return kcomFailure; }
  tResultCode userHasCatalogPermission(const CXString&, const CXString&, const CXString&, int*) override {
    return kcomFailure;
  }
  tResultCode userHasCatalogPermissionOnAnyCatalog(const CXString&, const CXString&, int*) override {
    return kcomFailure;
  }
  tResultCode userHasServerPermission(const CXString&, const CXString&, int*) override { return kcomFailure; }
};

class tInput {
 public:
  tInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  u8 byte() { return empty() ? 0 : m_data[m_at++]; }
  u32 word() { return u32(byte()) << 24 | u32(byte()) << 16 | u32(byte()) << 8 | byte(); }
  std::string bytes() {
    std::string taken;
    for (u8 count = byte() % 32; count > 0 && !empty(); --count) taken += char(byte());
    return taken;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// The request's user information: a real user's pack, or arbitrary items.
CInterfacePtr<IPack> userPack(tInput* input, bool arbitrary) {
  CInterfacePtr<IPack> pack;
  const std::string login = input->bytes(), argument = input->bytes();
  std::string password = input->bytes();
  const u8 command = input->byte();
  if (arbitrary) {
    fuzzCheck(!comFailed(createRecPackInstance(&pack)));
    pack->putString("UsrN"_4cc, CXString(login.c_str()));
    pack->putByteArray(u32(command), reinterpret_cast<unsigned char*>(password.data()), unsigned(password.size()));
    return pack;
  }
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<IObjectPack> packed;
  fuzzCheck(
      !comFailed(comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user))));
  user->setLoginName(CXString(login.c_str()));
  user->setPassword(CXString(password.c_str()));
  CXString first(argument.c_str()), second(password.c_str());
  user->setCommand(command % 3, &first, &second);
  fuzzCheck(!comFailed(user->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&packed))));
  fuzzCheck(!comFailed(packed->getPack(&pack)));
  return pack;
}

CInterfacePtr<IPack> nextRequest(tInput* input, int serial) {
  CInterfacePtr<IPack> pack;
  fuzzCheck(!comFailed(createRecPackInstance(&pack)));
  const u8 flags = input->byte();
  const u32 version = input->word();
  const _GUID& serverClass = kClasses[input->byte() % std::size(kClasses)];
  pack->putLong(kmsgKindKey, int(kmsgConnectRequest));
  if (flags & 1) pack->putLong(kmsgVersionKey, int(flags & 2 ? version % 9 : version));
  pack->putLong(kmsgSerialKey, serial);
  if (flags & 4) pack->putGUID("cSOC"_4cc, serverClass);
  if (flags & 8) pack->putString("cSOC"_4cc, CXString("no class"));
  if (flags & 16) pack->putBool("cFWr"_4cc, flags & 32);
  if (flags & 64) pack->putPack("cUIN"_4cc, userPack(input, flags & 128));
  pack->putString(kmsgRemoteAddressKey, CXString("127.0.0.1:5000"));
  return pack;
}

// The transport's clock, moved on before each request.
std::atomic<double> g_clock{0};

double fuzzClock() { return g_clock; }

struct tRig {
  tRig() {
    fuzzCheck(comInit() == 1);
    transportClockSet(fuzzClock);
    const osFileSpec module(CONNECT_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    tProductInfo info = {};
    std::strncpy(info.productName, "ConnectFuzzer", sizeof info.productName - 1);
    info.isServer = 1;
    updSetInfo(&info);
    manager = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
    fuzzCheck(manager->init(CLSID_CNetworkProtoTCP, 0, 1, 0, 7));
    fuzzCheck(manager->setServerObject(static_cast<IMessageSink*>(&root), kClasses[0]));
    fuzzCheck(manager->setServerObject(static_cast<IMessageSink*>(&root), kClasses[1]));
    fuzzCheck(fuzzConnectLoopbackPair(&near, &far));
    channel = channelOver(far);
    peer = channelOver(near);
    fuzzCheck(manager->appendChannel(channel));
    // The fuzzer's own hold on the connection, as a client's other targets
    // hold it: the manager closes a channel once nothing uses it, so that
    // after a freed login no later request would be answered.
    fuzzCheck(!comFailed(channel->increaseUsage()));
  }

  static CInterfacePtr<IChannel> channelOver(const CTCP_Socket& socket) {
    CInterfacePtr<IChannel> made = fuzzChannelOver(socket);
    fuzzCheck(made);
    return made;
  }

  // The answer the peer reads, after the manager has written it. The peer
  // waits until its socket has bytes, not for a fixed number of reads,
  // which a loaded machine can outrun. Every request is answered, so only
  // a missing answer waits the whole bound.
  CInterfacePtr<IPack> answer() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      int done = 0;
      channel->writePendingData(&done);
      pollfd readable = {near.getUnixOrWinSocket(), POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      CInterfacePtr<IPack> read;
      fuzzCheck(!comFailed(peer->readPack(&read, 0)));
      if (read) return read;
    }
    return CInterfacePtr<IPack>();
  }

  tFuzzRoot root;
  CConnectionManager* manager = nullptr;
  CTCP_Socket near, far;
  CInterfacePtr<IChannel> channel, peer;
};

int longOf(IPack* pack, u32 key) {
  int value = 0;
  return comFailed(pack->getLong(key, &value)) ? -1 : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tRig rig;
  static int serial = 0;
  tInput input(data, size);
  while (!input.empty()) {
    g_clock = g_clock + CLoginThrottle::kForgetAfter + 1;
    tRequest request;
    request.kind = kRequestImmediate;
    request.messageID = kmsgConnectRequest;
    request.pack = nextRequest(&input, ++serial);
    request.channel = rig.channel;
    CConnectionManager::handleRequest(&request, rig.manager);
    const CInterfacePtr<IPack> answer = rig.answer();
    fuzzCheck(answer && longOf(answer, kmsgSerialKey) == serial);
    const u32 kind = u32(longOf(answer, kmsgKindKey));
    fuzzCheck(kind == kmsgConnectReply || kind == kmsgErrorReply);
    if (kind == kmsgConnectReply) {
      // Accepted: a registered target of the one user the root knows,
      // logged in.
      CInterfacePtr<IMessageSink> sink;
      CInterfacePtr<ISessionContext> context;
      fuzzCheck(rig.manager->findTarget(longOf(answer, kmsgTargetIDKey), &sink, &context));
      CInterfacePtr<IUserInfo> user;
      int known = 0;
      fuzzCheck(context && !comFailed(context->getUserInfo(&user)) && user &&
                !comFailed(user->getLoggedIn(&known, nullptr)) && known);
      CXString login;
      user->getLoginName(&login);
      fuzzCheck(login == CXString("ann"));
      int unused = 1;
      fuzzCheck(rig.manager->freeTarget(longOf(answer, kmsgTargetIDKey), &unused) && !unused);
    }
  }
  uerResetError();
  return 0;
}
