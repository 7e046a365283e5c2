// The TCP protocol (NetworkProtoTCP.h).

#include "transport/NetworkProtoTCP.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "CCommonPreferences.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IConnectionManager.h"
#include "CPrefs.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "oslSystemLog.h"
#include "transport/AddressTCP.h"
#include "transport/ChannelSelectorTCP.h"
#include "transport/ServerTCP.h"
#include "transport/SocketAddress.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CNetworkProtoTCP, COrvanTarget)
ORVAN_INTERFACE_PART(CNetworkProtoTCP, IID_INetworkProtoTCP, INetworkProtoTCP)
ORVAN_INTERFACE_PART(CNetworkProtoTCP, IID_INetworkProto, INetworkProtoTCP)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CNetworkProtoTCP, INetworkProtoTCP)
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

// Binds `socket` to 0.0.0.0 on `port`, or, when the port was not
// configured, on the first free fallback port; *port is the last port tried.
int bindServerPort(CTCP_Socket& socket, int configured, u16* port) {
  tSocketAddress address;
  initAddress(&address, *port);
  if (socket.bind(address)) return 1;
  if (configured) return 0;
  for (u16 step : kFallbackSteps) {
    *port = u16(*port + step);
    initAddress(&address, *port);
    if (socket.bind(address)) return 1;
  }
  return 0;
}

}  // namespace

#define CNETWORKPROTOTCP_FORWARD(name, parameters, arguments) \
  tResultCode CNetworkProtoTCP::XINetworkProtoTCP::name parameters { \
    ORVAN_METHOD_PROLOGUE(CNetworkProtoTCP, INetworkProtoTCP);      \
    return comResultOf(pThis->name arguments);                      \
  }
CNETWORKPROTOTCP_FORWARD(init, (), ())
CNETWORKPROTOTCP_FORWARD(openDefaultBroadcastChannel, (IChannel * *channel), (channel))
CNETWORKPROTOTCP_FORWARD(connectToAddress, (IAddress * address, IChannel** channel), (address, channel))
CNETWORKPROTOTCP_FORWARD(createAddress, (IAddress * *address), (address))
CNETWORKPROTOTCP_FORWARD(createServer, (IServer * *server, IChannel** broadcastListenChannel),
                         (server, broadcastListenChannel))
#undef CNETWORKPROTOTCP_FORWARD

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

int CNetworkProtoTCP::connectToAddress(IAddress* address, IChannel** channel) {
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
  if (createChannel(socket, kChannelStream, address, channel)) return 1;
  socket.close();
  return 0;
}

int CNetworkProtoTCP::acceptNextConnection(const CTCP_Socket& listening, IChannel** channel) {
  *channel = nullptr;
  CTCP_Socket server = listening;
  CTCP_Socket accepted;
  tSocketAddress peer = {};
  if (!server.accept(&peer, &accepted)) return 0;
  CInterfacePtr<IAddress> address;
  if (createAddressFromSockAddr(peer, &address) && createChannel(accepted, kChannelStream, address, channel)) {
    return 1;
  }
  accepted.close();
  return 0;
}

int CNetworkProtoTCP::countPendingConnections(CTCP_Socket& listening, u32* count) {
  return listening.countPendingConnections(count) ? 1 : uerNoErrorNative(kcomsErrSocketFailed, errno);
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

int CNetworkProtoTCP::openDefaultBroadcastListenChannel(IChannel** channel) {
  int configured = 0;
  const u16 port = serverPort(&configured);
  CTCP_Socket socket;
  if (!socket.createDatagram()) {
    reportEvent(koslError, kEventCannotCreateSocket);
    return 0;
  }
  tSocketAddress address;
  initAddress(&address, port);
  if (!socket.bind(address)) {
    const int systemError = errno;
    reportPortEvent(koslError, kEventCannotBind, port);
    socket.close();
    return uerNoErrorNative(kcomsErrSocketFailed, systemError);
  }
  return createDatagramChannel(socket, kChannelBroadcastListen, channel);
}

int CNetworkProtoTCP::createServer(IServer** server, IChannel** broadcastListenChannel) {
  if (!requireInit()) return 0;
  if (!server || !broadcastListenChannel) return uerNoError(kcomsErrInvalidArgument);
  *server = nullptr;
  *broadcastListenChannel = nullptr;
  CInterfacePtr<IChannel> listenChannel;
  if (!openDefaultBroadcastListenChannel(&listenChannel)) return 0;

  int configured = 0;
  u16 port = serverPort(&configured);
  CTCP_Socket socket;
  if (!socket.create()) {
    reportEvent(koslError, kEventCannotCreateSocket);
    return 0;
  }
  if (!bindServerPort(socket, configured, &port)) {
    const int systemError = errno;
    reportPortEvent(koslError, kEventCannotBind, port);
    socket.close();
    return uerNoErrorNative(kcomsErrSocketFailed, systemError);
  }
  if (!socket.listen()) {
    const int systemError = errno;
    reportPortEvent(koslError, kEventCannotListen, port);
    socket.close();
    return uerNoErrorNative(kcomsErrSocketFailed, systemError);
  }
  reportPortEvent(koslInfo, kEventListening, port);

  CServerTCP* made = CServerTCP::newInstance(this, socket, port);
  if (!made) {
    socket.close();
    return uerNoError(kcomsErrCannotCreate);
  }
  made->ExternalQueryInterface(IID_IServer, reinterpret_cast<void**>(server));
  made->ExternalRelease();
  *broadcastListenChannel = listenChannel.detach();
  return 1;
}
