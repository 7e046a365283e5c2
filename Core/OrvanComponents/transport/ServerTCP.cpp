// The listening server (ServerTCP.h).

#include "transport/ServerTCP.h"

#include <cerrno>
#include <new>

#include "CXString.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/NetworkProtoTCP.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CServerTCP, COrvanTarget)
ORVAN_INTERFACE_PART(CServerTCP, IID_IServer, IServer)
ORVAN_INTERFACE_PART(CServerTCP, IID_IServerSocket, IServerSocket)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CServerTCP, IServer)
ORVAN_IMPLEMENT_IUNKNOWN(CServerTCP, IServerSocket)

CServerTCP* CServerTCP::newInstance(CNetworkProtoTCP* protocol, const CTCP_Socket& socket, u16 port) {
  CServerTCP* server = new (std::nothrow) CServerTCP;
  if (server) server->init(protocol, socket, port);
  return server;
}

CServerTCP::CServerTCP() { increaseModuleUsage(__FILE__, __LINE__); }

CServerTCP::~CServerTCP() {
  if (!m_socket.close()) uerNoErrorNative(kcomsErrSocketFailed, errno);
  if (m_protocol) m_protocol->ExternalRelease();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CServerTCP::init(CNetworkProtoTCP* protocol, const CTCP_Socket& socket, u16 port) {
  if (m_protocol) return uerNoError(kcomsErrAlreadyInitialised);
  if (!protocol) return uerNoError(kcomsErrInvalidArgument);
  protocol->ExternalAddRef();
  m_protocol = protocol;
  m_socket = socket;
  m_port = port;
  return 1;
}

int CServerTCP::requireInit(const void* out) const {
  if (!m_protocol) return uerNoError(kcomsErrNotInitialised);
  return out ? 1 : uerNoError(kcomsErrInvalidArgument);
}

tResultCode CServerTCP::XIServer::acceptNextConnection(IChannel** channel) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServer);
  if (!pThis->requireInit(channel)) return kcomFailure;
  return comResultOf(pThis->m_protocol->acceptNextConnection(pThis->m_socket, channel));
}

tResultCode CServerTCP::XIServer::countPendingConnections(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServer);
  if (!pThis->requireInit(count)) return kcomFailure;
  return comResultOf(pThis->m_protocol->countPendingConnections(pThis->m_socket, count));
}

tResultCode CServerTCP::XIServer::getAddressPort(int* port) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServer);
  if (!pThis->requireInit(port)) return kcomFailure;
  *port = pThis->m_port;
  return kcomSuccess;
}

tResultCode CServerTCP::XIServer::getServerName(CXString* name) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServer);
  if (!pThis->requireInit(name)) return kcomFailure;
  *name = CXString();
  return kcomSuccess;
}

tResultCode CServerTCP::XIServerSocket::getSocket(CTCP_Socket** socket) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServerSocket);
  if (!socket || !pThis->m_socket.isValid()) return kcomFailure;
  *socket = &pThis->m_socket;
  return kcomSuccess;
}
