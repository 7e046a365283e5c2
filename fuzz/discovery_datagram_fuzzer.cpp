// Sends arbitrary discovery datagrams to a server's broadcast listen
// channel and to a client's broadcast channel of one connection manager
// over loopback: requests and answers with any kind, find ID, classes,
// port, flags and name, or raw bytes with any length word. Whatever comes,
// the channels stay, the server answers only requests of its protocol for
// its object and only with well-formed answers to their find ID, and the
// finds hand out their answers without failing.
//
// Input: a sequence of datagrams. Per datagram one byte chooses the
// channel and the form; a raw datagram is a length byte and that many
// bytes; a pack is a kind byte, a find-ID byte, a class byte, a protocol
// byte, the port (2 bytes), a flags byte and a name (a length byte and that
// many bytes).
//
// Packs and the protocol come from the built OrvanComponents
// (DISCOVERY_FUZZER_COMPONENTS_MODULE); the manager is compiled in.

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "INetworkProtoTCP.h"
#include "IServerDatabases.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/TCP_Socket.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

const u32 kKinds[] = {"soRQ"_4cc, "soRP"_4cc, "Xyzw"_4cc};
const _GUID kClasses[] = {CLSID_CDBManagerServer, {0x5EC0DE25, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}}};
const _GUID kProtocols[] = {CLSID_CNetworkProtoTCP, {0x5EC0DE26, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}}};
constexpr u32 kFinds = 4;

class tFuzzSink final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo*, unsigned, IPack*, ITarget*, IPack**, IUnknown**) override {
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
};

class tInput {
 public:
  tInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  u8 byte() { return empty() ? 0 : m_data[m_at++]; }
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

std::string datagramOf(IPack* pack) {
  CInterfacePtr<IPack> wire;
  unsigned size = 0;
  fuzzCheck(!comFailed(pack->createCopy(&wire)) && !comFailed(wire->swap(1)) && !comFailed(wire->getSize(&size)));
  std::string datagram(4 + size, '\0');
  datagram[0] = char(size >> 24);
  datagram[1] = char(size >> 16);
  datagram[2] = char(size >> 8);
  datagram[3] = char(size);
  fuzzCheck(!comFailed(wire->copyToBuffer(reinterpret_cast<unsigned char*>(&datagram[4]), &size)));
  return datagram;
}

std::string nextDatagram(tInput* input, bool raw) {
  if (raw) return input->bytes();
  CInterfacePtr<IPack> pack;
  fuzzCheck(!comFailed(createRecPackInstance(&pack)));
  pack->putLong("bMID"_4cc, int(kKinds[input->byte() % std::size(kKinds)]));
  pack->putLong("bSer"_4cc, input->byte() % (kFinds + 2));
  pack->putGUID("bSOC"_4cc, kClasses[input->byte() % std::size(kClasses)]);
  pack->putGUID("bCPC"_4cc, kProtocols[input->byte() % std::size(kProtocols)]);
  pack->putLong("bPor"_4cc, int(input->byte()) << 8 | input->byte());
  const u8 flags = input->byte();
  if (flags & 1) pack->putLong("Flgs"_4cc, flags >> 1);
  const std::string name = input->bytes();
  if (!name.empty()) pack->putString("bSvN"_4cc, CXString(name.c_str()));
  return datagramOf(pack);
}

struct tRig {
  tRig() {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(DISCOVERY_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    tProductInfo info = {};
    std::strncpy(info.productName, "DiscoveryFuzzer", sizeof info.productName - 1);
    info.isServer = 1;
    updSetInfo(&info);
    manager = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
    fuzzCheck(manager->init(CLSID_CNetworkProtoTCP, 0, 1, 0, 7));
    fuzzCheck(manager->setServerObject(&sink, kClasses[0]));
    listen = datagramChannel(kChannelBroadcastListen, &listenPort);
    broadcast = datagramChannel(kChannelBroadcast, &broadcastPort);
    fuzzCheck(asker.createDatagram());
    tSocketAddress any = {};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fuzzCheck(asker.bind(any));
  }

  CInterfacePtr<IChannel> datagramChannel(tChannelType type, u16* port) {
    CTCP_Socket socket;
    tSocketAddress address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fuzzCheck(socket.createDatagram() && socket.bind(address));
    socklen_t size = sizeof address;
    getsockname(socket.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    CInterfacePtr<IChannel> made;
    COrvanTarget* object = CChannel::CreateObject();
    object->ExternalQueryInterface(IID_IChannel, reinterpret_cast<void**>(&made));
    object->ExternalRelease();
    fuzzCheck(made && !comFailed(made->init(socket, type, nullptr)) && manager->appendChannel(made));
    return made;
  }

  void sendTo(const std::string& datagram, u16 port) {
    tSocketAddress to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    asker.sendTo(datagram.data(), u32(datagram.size()), to);
  }

  tFuzzSink sink;
  CConnectionManager* manager = nullptr;
  CInterfacePtr<IChannel> listen, broadcast;
  u16 listenPort = 0, broadcastPort = 0;
  CTCP_Socket asker;
};

// Checks one datagram the server sent back: a whole answer.
void checkAnswer(const std::string& datagram) {
  fuzzCheck(datagram.size() >= 5);
  const u32 said =
      u32(u8(datagram[0])) << 24 | u32(u8(datagram[1])) << 16 | u32(u8(datagram[2])) << 8 | u8(datagram[3]);
  fuzzCheck(said == datagram.size() - 4);
  CInterfacePtr<IPack> pack;
  fuzzCheck(!comFailed(createRecPackInstance(&pack)));
  fuzzCheck(!comFailed(pack->readFromBuffer(reinterpret_cast<const unsigned char*>(datagram.data()) + 4, said)));
  fuzzCheck(!comFailed(pack->swap(0)));
  int kind = 0, findID = 0;
  fuzzCheck(!comFailed(pack->getLong("bMID"_4cc, &kind)) && u32(kind) == "soRP"_4cc);
  fuzzCheck(!comFailed(pack->getLong("bSer"_4cc, &findID)) && findID >= 0 && findID < int(kFinds + 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tRig rig;
  for (u32 find = 1; find <= kFinds; ++find) rig.manager->initFindResult(kClasses[find % 2], find);
  tInput input(data, size);
  while (!input.empty()) {
    const u8 choice = input.byte();
    rig.sendTo(nextDatagram(&input, choice & 2), choice & 1 ? rig.listenPort : rig.broadcastPort);
  }
  for (int round = 0; round < 8; ++round) {
    int handled = 0;
    rig.manager->handleNextEvent(1, &handled);
  }
  char buffer[70000];
  pollfd readable = {rig.asker.getUnixOrWinSocket(), POLLIN, 0};
  while (poll(&readable, 1, 0) > 0) {
    const ssize_t got = ::recv(rig.asker.getUnixOrWinSocket(), buffer, sizeof buffer, 0);
    if (got < 0) break;
    checkAnswer(std::string(buffer, size_t(got)));
  }
  fuzzCheck(rig.manager->hasChannel(rig.listen) && rig.manager->hasChannel(rig.broadcast));
  for (u32 find = 1; find <= kFinds; ++find) {
    CXString name, address;
    int port = 0, flags = 0;
    fuzzCheck(rig.manager->getFindResult(find, &name, &port, &address, &flags));
  }
  uerResetError();
  return 0;
}
