// CNetworkProtoTCP: the transport's TCP/IPv4 protocol (INetworkProtoTCP.h),
// made by CLSID_CNetworkProtoTCP. It makes channels (Channel.h, by their
// class ID) over the sockets it connects, accepts and binds, the listening
// server (ServerTCP.h) and channel selectors (ChannelSelectorTCP.h). After
// init it keeps no state that changes, so any thread may use it.
//
// Every stream channel it makes is encrypted (IChannelTransport.h): a
// connection it makes runs the TLS hand-shake before it is handed out and
// checks the server's certificate, against the trusted authorities or the
// known-servers file (KnownServers.h); one it accepts expects the peer's
// hand-shake (or an HTTP request) and bounds the frames the peer may send
// until its user has logged in. The server listens on the addresses of
// "ListenAddresses" (ListenAddresses.h), every interface unless set, for
// TCP and for discovery alike.

#ifndef NETWORK_PROTO_TCP_H
#define NETWORK_PROTO_TCP_H

#include <atomic>
#include <string>
#include <vector>

#include "COrvanObjectFactory.h"
#include "IChannel.h"
#include "INetworkProtoTCP.h"
#include "transport/IProtocolConnect.h"
#include "transport/TCP_Socket.h"

class CNetworkProtoTCP : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CNetworkProtoTCP)
 public:
  CNetworkProtoTCP();
  ~CNetworkProtoTCP() override;

  ORVAN_BEGIN_INTERFACE_PART(INetworkProtoTCP, INetworkProtoTCP)
  tResultCode init() override;
  tResultCode broadcastsSupported(int* supported) override;
  tResultCode getMaxBroadcastMessageSize(unsigned* size) override;
  tResultCode openDefaultBroadcastChannel(IChannel** channel) override;
  tResultCode connectToAddress(IAddress* address, IChannel** channel) override;
  tResultCode createAddress(IAddress** address) override;
  tResultCode createChannelSelector(IChannelSelector** selector) override;
  tResultCode createServer(IServer** server, IChannel** broadcastListenChannel) override;
  tResultCode getClassID(_GUID* classID) override;
  tResultCode getDefaultPortNumber(unsigned short* port) override;
  tResultCode getServerPortNumber(unsigned short* port, int* configured) override;
  tResultCode getClientPortNumber(unsigned short* port, int* configured) override;
  ORVAN_END_INTERFACE_PART(INetworkProtoTCP)

  ORVAN_BEGIN_INTERFACE_PART(IProtocolConnect, IProtocolConnect)
  tResultCode connectWithin(IAddress* address, unsigned ms, IChannel** channel) override;
  ORVAN_END_INTERFACE_PART(IProtocolConnect)

  // The server's services (ServerTCP.h); success flags.
  // The next connection waiting at one of the listening sockets; error 24
  // when none waits.
  int acceptNextConnection(const std::vector<CTCP_Socket>& listening, IChannel** channel);
  int countPendingConnections(const std::vector<CTCP_Socket>& listening, u32* count);

 private:
  // The operations return success flags.
  int init();
  int openDefaultBroadcastChannel(IChannel** channel);
  // The discovery channel bound to `address` (its port replaced by the
  // server's).
  int openBroadcastListenChannel(const tSocketAddress& address, IChannel** channel);
  // The connect, the hand-shake waiting at most `ms`.
  int connectToAddress(IAddress* address, u32 ms, IChannel** channel);
  int createAddress(IAddress** address);
  int createServer(IServer** server, IChannel** broadcastListenChannel);
  // A new channel of `type` over `socket`, given `address`.
  int createChannel(const CTCP_Socket& socket, tChannelType type, IAddress* address, IChannel** channel);
  int createAddressFromSockAddr(const tSocketAddress& socketAddress, IAddress** address);
  // A channel of `type` over the bound UDP `socket`, its address the
  // socket's own; the socket is closed when that fails.
  int createDatagramChannel(CTCP_Socket& socket, tChannelType type, IChannel** channel);
  // Error 21 unless initialised.
  int requireInit() const;

  std::atomic<int> m_initialised{0};
};

#endif  // NETWORK_PROTO_TCP_H
