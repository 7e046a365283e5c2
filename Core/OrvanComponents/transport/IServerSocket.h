// IServerSocket: the listening sockets of the TCP protocol's server
// (ServerTCP.h), one for each address it listens on, by which the
// protocol's selectors wait for its connections, and its discovery
// channels, one for each address as well. Answered by servers of this
// module only; sockets and channels stay the server's. The operations
// answer 0, or kcomFailure without socket.

#ifndef I_SERVER_SOCKET_H
#define I_SERVER_SOCKET_H

#include "IUnknown.h"
#include "OrvanGUID.h"

#include <vector>

#include "CInterfacePtr.h"
#include "IChannel.h"

class CTCP_Socket;

// {E84CC04B-D245-4DA3-91ED-922CEF5A45CE}
inline constexpr _GUID IID_IServerSocket = {
    0xE84CC04B, 0xD245, 0x4DA3, {0x91, 0xED, 0x92, 0x2C, 0xEF, 0x5A, 0x45, 0xCE}};

class IServerSocket : public IUnknown {
 public:
  // The listening sockets, in the order of the addresses.
  virtual tResultCode getSockets(std::vector<CTCP_Socket>* sockets) = 0;
  // The discovery channels (kChannelBroadcastListen), the one createServer
  // handed out first.
  virtual tResultCode getListenChannels(std::vector<CInterfacePtr<IChannel>>* channels) = 0;

 protected:
  ~IServerSocket() = default;
};

#endif  // I_SERVER_SOCKET_H
