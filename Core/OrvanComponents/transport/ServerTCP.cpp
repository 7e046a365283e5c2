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

CServerTCP* CServerTCP::newInstance(CNetworkProtoTCP* protocol, const std::vector<CTCP_Socket>& sockets, u16 port,
                                    const std::vector<CInterfacePtr<IChannel>>& channels) {
  CServerTCP* server = new (std::nothrow) CServerTCP;
  if (server) server->init(protocol, sockets, port, channels);
  return server;
}

CServerTCP::CServerTCP() { increaseModuleUsage(__FILE__, __LINE__); }

CServerTCP::~CServerTCP() {
  for (CTCP_Socket& socket : m_sockets) {
    if (!socket.close()) uerNoErrorNative(kcomsErrSocketFailed, errno);
  }
  if (m_protocol) m_protocol->ExternalRelease();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CServerTCP::init(CNetworkProtoTCP* protocol, const std::vector<CTCP_Socket>& sockets, u16 port,
                     const std::vector<CInterfacePtr<IChannel>>& channels) {
  if (m_protocol) return uerNoError(kcomsErrAlreadyInitialised);
  if (!protocol) return uerNoError(kcomsErrInvalidArgument);
  protocol->ExternalAddRef();
  m_protocol = protocol;
  m_sockets = sockets;
  m_port = port;
  m_listenChannels = channels;
  return 1;
}

int CServerTCP::requireInit(const void* out) const {
  if (!m_protocol) return uerNoError(kcomsErrNotInitialised);
  return out ? 1 : uerNoError(kcomsErrInvalidArgument);
}

tResultCode CServerTCP::XIServer::acceptNextConnection(IChannel** channel) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServer);
  if (!pThis->requireInit(channel)) return kcomFailure;
  return comResultOf(pThis->m_protocol->acceptNextConnection(pThis->m_sockets, channel));
}

tResultCode CServerTCP::XIServer::countPendingConnections(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServer);
  if (!pThis->requireInit(count)) return kcomFailure;
  return comResultOf(pThis->m_protocol->countPendingConnections(pThis->m_sockets, count));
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

tResultCode CServerTCP::XIServerSocket::getSockets(std::vector<CTCP_Socket>* sockets) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServerSocket);
  if (!sockets || pThis->m_sockets.empty()) return kcomFailure;
  *sockets = pThis->m_sockets;
  return kcomSuccess;
}

tResultCode CServerTCP::XIServerSocket::getListenChannels(std::vector<CInterfacePtr<IChannel>>* channels) {
  ORVAN_METHOD_PROLOGUE(CServerTCP, IServerSocket);
  if (!channels) return kcomFailure;
  *channels = pThis->m_listenChannels;
  return kcomSuccess;
}
