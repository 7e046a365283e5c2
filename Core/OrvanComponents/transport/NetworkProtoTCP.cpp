// The TCP protocol (NetworkProtoTCP.h).

#include "transport/NetworkProtoTCP.h"

#include <sys/socket.h>

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "CCommonPreferences.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IConnectionManager.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "oslSystemLog.h"
#include "transport/AddressTCP.h"
#include "transport/ChannelSelectorTCP.h"
#include "transport/IChannelTransport.h"
#include "transport/KnownServers.h"
#include "transport/ListenAddresses.h"
#include "transport/ServerTCP.h"
#include "transport/SocketAddress.h"
#include "transport/TlsContexts.h"
#include "transport/TransportPreferences.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CNetworkProtoTCP, COrvanTarget)
ORVAN_INTERFACE_PART(CNetworkProtoTCP, IID_INetworkProtoTCP, INetworkProtoTCP)
ORVAN_INTERFACE_PART(CNetworkProtoTCP, IID_INetworkProto, INetworkProtoTCP)
ORVAN_INTERFACE_PART(CNetworkProtoTCP, IID_IProtocolConnect, IProtocolConnect)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CNetworkProtoTCP, INetworkProtoTCP)
ORVAN_IMPLEMENT_IUNKNOWN(CNetworkProtoTCP, IProtocolConnect)
ORVAN_IMPLEMENT_CREATABLE(CNetworkProtoTCP, CLSID_CNetworkProtoTCP, "Orvan.nop.NetworkProtoTCP.1",
                          "Orvan Network TCP Protocol")

namespace {

constexpr int kEventCannotCreateSocket = 268;
constexpr int kEventCannotBind = 270;
constexpr int kEventListening = 271;
constexpr int kEventCannotListen = 272;
// Without a configured port the server tries the default port and then
// these steps added in turn: 9289, 9293, 9301, 9317, 9349.
constexpr u16 kFallbackSteps[] = {2, 4, 8, 16, 32};

void reportEvent(unsigned severity, int event) { oslReportEvent(severity, event, nullptr, nullptr); }

void reportPortEvent(unsigned severity, int event, u16 port) {
  CXString text(std::to_string(port).c_str());
  oslReportEvent(severity, event, &text, nullptr);
}

// Reports the failure of `port` (event 270 or 272) and records error 24
// with the system's error, the log's line and the system's reason as its
// parameter: the host of a server that cannot listen tells its user what
// the log says. Returns 0.
int failOnPort(int event, u16 port, int systemError) {
  reportPortEvent(koslError, event, port);
  CXString portText(std::to_string(port).c_str()), logged;
  oslFormatEvent(event, &portText, nullptr, &logged);
  CXString reason((logged.getUTF8String() + " (" + std::strerror(systemError) + ")").c_str());
  return uerNoError_func(kcomsErrSocketFailed, systemError, 1, &reason, __FILE__, __LINE__);
}

// Whether a configuration file gave "PortNumber": the port itself is never
// 0, its default stands in when none is stored.
int portConfigured() {
  CuerSilentScope notStoredIsNoError;
  return CPrefs().getPrefInteger(kprefPortSetKey, 0) == 1;
}

// The port a server listens on and its broadcast channel is bound to.
u16 serverPort(int* configured) {
  *configured = portConfigured();
  return *configured ? CCommonPreferences::getServerPort() : CCommonPreferences::getDefaultPort();
}

// Listening TCP sockets on each of `addresses` at `port`, or, when the
// port was not configured and one of them cannot be bound, at the first
// fallback port where all can; *port is the last port tried. Success flag.
int bindServerPorts(const std::vector<tSocketAddress>& addresses, int configured, u16* port,
                    std::vector<CTCP_Socket>* sockets) {
  for (size_t step = 0;; ++step) {
    sockets->clear();
    bool bound = true;
    for (tSocketAddress address : addresses) {
      address.sin_port = htons(*port);
      CTCP_Socket socket;
      if (!socket.create()) {
        reportEvent(koslError, kEventCannotCreateSocket);
        return 0;
      }
      sockets->push_back(socket);
      if (!(bound = socket.bind(address))) break;
    }
    if (bound) return 1;
    const int systemError = errno;
    for (CTCP_Socket& socket : *sockets) socket.close();
    sockets->clear();
    if (configured || step == std::size(kFallbackSteps)) {
      errno = systemError;
      return 0;
    }
    *port = u16(*port + kFallbackSteps[step]);
  }
}

// The host part of an address object's text ("host:port").
std::string hostOf(const CXString& address) {
  CXString host;
  u16 port = 0;
  CuerSilentScope aHostWithoutPortIsTheWholeText;
  if (!parseAddrString(address, &host, &port, 1)) host = address;
  return host.getUTF8String();
}

// The server's certificate on a channel that has just been encrypted: one
// the trusted authorities vouched for, else the one the known-servers file
// holds for `address` (pinned when it holds none). Success flag.
int checkServerCertificate(IChannelTransport* channel, const CXString& address) {
  std::string fingerprint, reason;
  int verified = 0;
  if (comFailed(channel->getPeerCertificate(&fingerprint, &verified, &reason))) return 0;
  if (verified) return 1;
  if (fingerprint.empty()) {
    CXString why("the server showed no certificate");
    return uerNoErrorParam(kcomsErrServerNotTrusted, &why);
  }
  bool verifies = false;
  if (!tlsClientContext(&verifies)) return 0;
  if (verifies) {
    CXString why(reason.c_str());
    return uerNoErrorParam(kcomsErrServerNotTrusted, &why);
  }
  return checkKnownServer(address.getUTF8String(), fingerprint);
}

}  // namespace

#define CNETWORKPROTOTCP_FORWARD(name, parameters, arguments) \
  tResultCode CNetworkProtoTCP::XINetworkProtoTCP::name parameters { \
    ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, INetworkProtoTCP);      \
    return comResultOf(pThis->name arguments);                      \
  }
CNETWORKPROTOTCP_FORWARD(init, (), ())
CNETWORKPROTOTCP_FORWARD(openDefaultBroadcastChannel, (IChannel * *channel), (channel))
CNETWORKPROTOTCP_FORWARD(createAddress, (IAddress * *address), (address))
CNETWORKPROTOTCP_FORWARD(createServer, (IServer * *server, IChannel** broadcastListenChannel),
                         (server, broadcastListenChannel))
#undef CNETWORKPROTOTCP_FORWARD

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::connectToAddress(IAddress* address, IChannel** channel) {
  ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, INetworkProtoTCP);
  return comResultOf(
      pThis->connectToAddress(address, CCommonPreferences::getConnectingClientTimeout() * 1000, channel));
}

tResultCode CNetworkProtoTCP::XIProtocolConnect::connectWithin(IAddress* address, unsigned ms, IChannel** channel) {
  ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, IProtocolConnect);
  return comResultOf(pThis->connectToAddress(address, ms, channel));
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::broadcastsSupported(int* supported) {
  ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, INetworkProtoTCP);
  if (!pThis->requireInit()) return kcomFailure;
  if (supported) *supported = 0;
  return comResultOf(uerNoError(kcomsErrNoInterface));
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::getMaxBroadcastMessageSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, INetworkProtoTCP);
  if (!pThis->requireInit()) return kcomFailure;
  if (!size) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  // The size does not depend on the socket; one is still made, so that a
  // process whose sockets cannot broadcast has it recorded.
  CTCP_Socket socket;
  int broadcasting = 0;
  if (socket.createDatagram() && !socket.enableBroadcast(&broadcasting)) {
    uerNoErrorNative(kcomsErrSocketFailed, errno);
  }
  socket.close();
  *size = CTCP_Socket::kMaxMessageSize;
  return kcomSuccess;
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::createChannelSelector(IChannelSelector** selector) {
  if (!selector) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *selector = CChannelSelectorTCP::newInstance();
  return *selector ? kcomSuccess : comResultOf(uerNoError(kcomsErrCannotCreate));
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::getClassID(_GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, INetworkProtoTCP);
  if (!pThis->requireInit()) return kcomFailure;
  if (!classID) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *classID = CLSID_CNetworkProtoTCP;
  return kcomSuccess;
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::getDefaultPortNumber(unsigned short* port) {
  if (!port) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *port = CCommonPreferences::getDefaultPort();
  return kcomSuccess;
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::getServerPortNumber(unsigned short* port, int* configured) {
  if (!port || !configured) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *configured = portConfigured();
  *port = CCommonPreferences::getServerPort();
  return kcomSuccess;
}

tResultCode CNetworkProtoTCP::XINetworkProtoTCP::getClientPortNumber(unsigned short* port, int* configured) {
  if (!port || !configured) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *configured = portConfigured();
  *port = CCommonPreferences::getClientPort();
  return kcomSuccess;
}

CNetworkProtoTCP::CNetworkProtoTCP() { increaseModuleUsage(__FILE__, __LINE__); }

CNetworkProtoTCP::~CNetworkProtoTCP() { decreaseModuleUsage(__FILE__, __LINE__); }

int CNetworkProtoTCP::init() {
  int expected = 0;
  return m_initialised.compare_exchange_strong(expected, 1) ? 1 : uerNoError(kcomsErrAlreadyInitialised);
}

int CNetworkProtoTCP::requireInit() const { return m_initialised ? 1 : uerNoError(kcomsErrNotInitialised); }

int CNetworkProtoTCP::createChannel(const CTCP_Socket& socket, tChannelType type, IAddress* address,
                                    IChannel** channel) {
  if (comFailed(comGetFramework()->CoCreateInstance(CLSID_Channel, IID_IChannel, reinterpret_cast<void**>(channel)))) {
    *channel = nullptr;
    return uerNoError(kcomsErrCannotCreateByClassID);
  }
  (*channel)->init(socket, type, address);
  return 1;
}

int CNetworkProtoTCP::createAddress(IAddress** address) {
  if (!requireInit()) return 0;
  if (!address) return uerNoError(kcomsErrInvalidArgument);
  CAddressTCP* made = CAddressTCP::newInstance();
  if (!made) return uerNoError(kcomsErrCannotCreate);
  made->ExternalQueryInterface(IID_IAddress, reinterpret_cast<void**>(address));
  made->ExternalRelease();
  return 1;
}

int CNetworkProtoTCP::createAddressFromSockAddr(const tSocketAddress& socketAddress, IAddress** address) {
  CInterfacePtr<IAddress> made;
  if (!createAddress(&made)) return 0;
  if (comFailed(made->setFromString(getAddressString(socketAddress)))) return 0;
  *address = made.detach();
  return 1;
}

int CNetworkProtoTCP::connectToAddress(IAddress* address, u32 ms, IChannel** channel) {
  if (!requireInit()) return 0;
  if (!address || !channel) return uerNoError(kcomsErrInvalidArgument);
  *channel = nullptr;
  CXString text, host;
  u16 port = 0;
  if (comFailed(address->getAsString(&text)) || !parseAddrString(text, &host, &port, 0)) return 0;
  tSocketAddress peer;
  if (!initAddressHost(&peer, port, host)) return uerNoErrorParam(kcomsErrUnknownHost, &host);
  CTCP_Socket socket;
  if (!socket.create() || !socket.connect(peer)) {
    const int systemError = errno;
    socket.close();
    return uerNoError_func(kcomsErrConnectFailed, systemError, 1, &host, __FILE__, __LINE__);
  }
  CInterfacePtr<IChannel> made;
  CInterfacePtr<IChannelTransport> secured;
  if (!createChannel(socket, kChannelStream, address, &made)) {
    socket.close();
    return 0;
  }
  made->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured));
  if (!secured || comFailed(secured->encryptAsClient(hostOf(text), ms)) || !checkServerCertificate(secured, text)) {
    made->setInaccessible();
    return 0;
  }
  *channel = made.detach();
  return 1;
}

int CNetworkProtoTCP::acceptNextConnection(const std::vector<CTCP_Socket>& listening, IChannel** channel) {
  *channel = nullptr;
  for (CTCP_Socket server : listening) {
    CTCP_Socket accepted;
    tSocketAddress peer = {};
    {
      CuerSilentScope noneWaitingHere;
      if (!server.accept(&peer, &accepted)) continue;
    }
    CInterfacePtr<IAddress> address;
    CInterfacePtr<IChannel> made;
    CInterfacePtr<IChannelTransport> secured;
    if (createAddressFromSockAddr(peer, &address) && createChannel(accepted, kChannelStream, address, &made) &&
        !comFailed(made->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured))) &&
        !comFailed(secured->expectEncryption()) && !comFailed(secured->limitUntilLogin(kLargestFrameBeforeLogin))) {
      *channel = made.detach();
      return 1;
    }
    accepted.close();
    return 0;
  }
  return uerNoErrorNative(kcomsErrSocketFailed, EAGAIN);
}

int CNetworkProtoTCP::countPendingConnections(const std::vector<CTCP_Socket>& listening, u32* count) {
  std::vector<pollfd> waits;
  for (const CTCP_Socket& socket : listening) waits.push_back({socket.getUnixOrWinSocket(), POLLIN, 0});
  const int ready = poll(waits.data(), waits.size(), 0);
  if (ready < 0) return uerNoErrorNative(kcomsErrSocketFailed, errno);
  *count = ready > 0 ? 1 : 0;
  return 1;
}

int CNetworkProtoTCP::createDatagramChannel(CTCP_Socket& socket, tChannelType type, IChannel** channel) {
  tSocketAddress bound = {};
  socklen_t size = sizeof bound;
  CInterfacePtr<IAddress> address;
  if (getsockname(socket.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    uerNoErrorNative(kcomsErrSocketFailed, errno);
  } else if (createAddressFromSockAddr(bound, &address) && createChannel(socket, type, address, channel)) {
    return 1;
  }
  socket.close();
  return 0;
}

int CNetworkProtoTCP::openDefaultBroadcastChannel(IChannel** channel) {
  if (!requireInit()) return 0;
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  *channel = nullptr;
  CTCP_Socket socket;
  if (!socket.createDatagram()) {
    reportEvent(koslError, kEventCannotCreateSocket);
    return 0;
  }
  int broadcasting = 1;
  tSocketAddress anyPort;
  initAddress(&anyPort, 0);
  if (!socket.enableBroadcast(&broadcasting) || !socket.bind(anyPort)) {
    const int systemError = errno;
    reportEvent(koslError, kEventCannotCreateSocket);
    socket.close();
    return uerNoErrorNative(kcomsErrSocketFailed, systemError);
  }
  if (createDatagramChannel(socket, kChannelBroadcast, channel)) return 1;
  reportEvent(koslError, kEventCannotCreateSocket);
  return 0;
}

int CNetworkProtoTCP::openBroadcastListenChannel(const tSocketAddress& at, IChannel** channel) {
  int configured = 0;
  const u16 port = serverPort(&configured);
  CTCP_Socket socket;
  if (!socket.createDatagram()) {
    reportEvent(koslError, kEventCannotCreateSocket);
    return 0;
  }
  tSocketAddress address = at;
  address.sin_port = htons(port);
  if (!socket.bind(address)) {
    const int systemError = errno;
    socket.close();
    return failOnPort(kEventCannotBind, port, systemError);
  }
  return createDatagramChannel(socket, kChannelBroadcastListen, channel);
}

int CNetworkProtoTCP::createServer(IServer** server, IChannel** broadcastListenChannel) {
  if (!requireInit()) return 0;
  if (!server || !broadcastListenChannel) return uerNoError(kcomsErrInvalidArgument);
  *server = nullptr;
  *broadcastListenChannel = nullptr;
  std::vector<tSocketAddress> addresses;
  if (!listenAddresses(transportListenAddresses(), &addresses)) return 0;
  std::vector<CInterfacePtr<IChannel>> listenChannels;
  for (const tSocketAddress& address : addresses) {
    CInterfacePtr<IChannel> listenChannel;
    if (!openBroadcastListenChannel(address, &listenChannel)) return 0;
    listenChannels.push_back(listenChannel);
  }

  int configured = 0;
  u16 port = serverPort(&configured);
  std::vector<CTCP_Socket> sockets;
  if (!bindServerPorts(addresses, configured, &port, &sockets)) return failOnPort(kEventCannotBind, port, errno);
  for (CTCP_Socket& socket : sockets) {
    if (socket.listen() && socket.makeNonBlocking()) continue;
    const int systemError = errno;
    for (CTCP_Socket& opened : sockets) opened.close();
    return failOnPort(kEventCannotListen, port, systemError);
  }
  reportPortEvent(koslInfo, kEventListening, port);

  CServerTCP* made = CServerTCP::newInstance(this, sockets, port, listenChannels);
  if (!made) {
    for (CTCP_Socket& socket : sockets) socket.close();
    return uerNoError(kcomsErrCannotCreate);
  }
  made->ExternalQueryInterface(IID_IServer, reinterpret_cast<void**>(server));
  made->ExternalRelease();
  *broadcastListenChannel = listenChannels.front();
  (*broadcastListenChannel)->AddRef();
  return 1;
}
