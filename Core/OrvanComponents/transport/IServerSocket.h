// IServerSocket: the listening socket of the TCP protocol's server
// (ServerTCP.h), by which the protocol's selectors wait for its
// connections. Answered by servers of this module only; the socket stays
// the server's. The operation answers 0, or kcomFailure without socket.

#ifndef I_SERVER_SOCKET_H
#define I_SERVER_SOCKET_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CTCP_Socket;

// {E84CC04B-D245-4DA3-91ED-922CEF5A45CE}
inline constexpr _GUID IID_IServerSocket = {
    0xE84CC04B, 0xD245, 0x4DA3, {0x91, 0xED, 0x92, 0x2C, 0xEF, 0x5A, 0x45, 0xCE}};

class IServerSocket : public IUnknown {
 public:
  virtual tResultCode getSocket(CTCP_Socket** socket) = 0;

 protected:
  ~IServerSocket() = default;
};

#endif  // I_SERVER_SOCKET_H
