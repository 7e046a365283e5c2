// CServerTCP: the listening socket of a server process (IServer.h), made by
// the protocol's createServer only. It holds a reference on its protocol,
// which accepts its connections, and closes the socket when it goes; the
// protocol's selectors wait on the socket through IServerSocket.

#ifndef SERVER_TCP_H
#define SERVER_TCP_H

#include "COrvanTarget.h"
#include "IServer.h"
#include "transport/IServerSocket.h"
#include "transport/TCP_Socket.h"

class CNetworkProtoTCP;

class CServerTCP : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A server on the listening `socket` bound to `port`, with one reference;
  // null when memory runs out (nothing recorded).
  static CServerTCP* newInstance(CNetworkProtoTCP* protocol, const CTCP_Socket& socket, u16 port);

  CServerTCP();
  ~CServerTCP() override;

  // Error 5 the second time, 10 without a protocol.
  int init(CNetworkProtoTCP* protocol, const CTCP_Socket& socket, u16 port);

  ORVAN_BEGIN_INTERFACE_PART(IServer, IServer)
  tResultCode acceptNextConnection(IChannel** channel) override;
  tResultCode countPendingConnections(unsigned* count) override;
  tResultCode getAddressPort(int* port) override;
  tResultCode getServerName(CXString* name) override;
  ORVAN_END_INTERFACE_PART(IServer)

  ORVAN_BEGIN_INTERFACE_PART(IServerSocket, IServerSocket)
  tResultCode getSocket(CTCP_Socket** socket) override;
  ORVAN_END_INTERFACE_PART(IServerSocket)

 private:
  // Error 21 before init, 10 for a missing out-argument.
  int requireInit(const void* out) const;

  CNetworkProtoTCP* m_protocol = nullptr;
  CTCP_Socket m_socket;
  u16 m_port = 0;
};

#endif  // SERVER_TCP_H
