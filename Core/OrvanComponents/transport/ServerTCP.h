// CServerTCP: the listening sockets of a server process (IServer.h), one
// for each address it listens on (ListenAddresses.h), made by the
// protocol's createServer only, with the discovery channels of the same
// addresses. It holds a reference on its protocol, which accepts its
// connections, and closes the sockets when it goes; the protocol's
// selectors wait on the sockets through IServerSocket. The sockets do not
// block: accepting when no connection waits finds none.

#ifndef SERVER_TCP_H
#define SERVER_TCP_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IServer.h"
#include "transport/IServerSocket.h"
#include "transport/TCP_Socket.h"

class CNetworkProtoTCP;

class CServerTCP : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A server on the listening `sockets` bound to `port`, with the
  // discovery `channels`, with one reference; null when memory runs out
  // (nothing recorded).
  static CServerTCP* newInstance(CNetworkProtoTCP* protocol, const std::vector<CTCP_Socket>& sockets, u16 port,
                                 const std::vector<CInterfacePtr<IChannel>>& channels);

  CServerTCP();
  ~CServerTCP() override;

  // Error 5 the second time, 10 without a protocol.
  int init(CNetworkProtoTCP* protocol, const std::vector<CTCP_Socket>& sockets, u16 port,
           const std::vector<CInterfacePtr<IChannel>>& channels);

  ORVAN_BEGIN_INTERFACE_PART(IServer, IServer)
  tResultCode acceptNextConnection(IChannel** channel) override;
  tResultCode countPendingConnections(unsigned* count) override;
  tResultCode getAddressPort(int* port) override;
  tResultCode getServerName(CXString* name) override;
  ORVAN_END_INTERFACE_PART(IServer)

  ORVAN_BEGIN_INTERFACE_PART(IServerSocket, IServerSocket)
  tResultCode getSockets(std::vector<CTCP_Socket>* sockets) override;
  tResultCode getListenChannels(std::vector<CInterfacePtr<IChannel>>* channels) override;
  ORVAN_END_INTERFACE_PART(IServerSocket)

 private:
  // Error 21 before init, 10 for a missing out-argument.
  int requireInit(const void* out) const;

  CNetworkProtoTCP* m_protocol = nullptr;
  std::vector<CTCP_Socket> m_sockets;
  u16 m_port = 0;
  std::vector<CInterfacePtr<IChannel>> m_listenChannels;
};

#endif  // SERVER_TCP_H
