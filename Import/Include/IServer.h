// IServer: the listening TCP socket of a server process, made by the
// protocol's createServer (INetworkProto.h) and closed when the last
// reference goes. Operations return 0 or kcomFailure with the error
// recorded (OrvanComponents' numbers: 24 a failed socket call). The slot
// order below is the interface's contract.

#ifndef I_SERVER_H
#define I_SERVER_H

#include "IUnknown.h"

class CXString;
class IChannel;

// {D92EAB10-3762-11D2-83D8-008048E85C63}
inline constexpr _GUID IID_IServer = {0xD92EAB10, 0x3762, 0x11D2, {0x83, 0xD8, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class IServer : public IUnknown {
 public:
  // The next waiting connection as a stream channel whose address is the
  // peer's; blocks while none is waiting.
  virtual tResultCode acceptNextConnection(IChannel** channel) = 0;
  // 1 when a connection is waiting, else 0; never waits.
  virtual tResultCode countPendingConnections(unsigned* count) = 0;
  // The port the server listens on.
  virtual tResultCode getAddressPort(int* port) = 0;
  // Always empty.
  virtual tResultCode getServerName(CXString* name) = 0;

 protected:
  ~IServer() = default;
};

#endif  // I_SERVER_H
