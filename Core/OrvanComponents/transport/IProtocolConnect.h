// IProtocolConnect: the TCP protocol's connect with a caller's limit on the
// wait for the server's side of the TLS hand-shake, which
// INetworkProto::connectToAddress bounds by "ConnectTimeout". Answered by
// the protocol of this module only (NetworkProtoTCP.h). The operation
// answers 0 or kcomFailure with the error recorded.

#ifndef I_PROTOCOL_CONNECT_H
#define I_PROTOCOL_CONNECT_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAddress;
class IChannel;

// {7B94310F-BC21-4F07-A142-88B191EF949D}
inline constexpr _GUID IID_IProtocolConnect = {
    0x7B94310F, 0xBC21, 0x4F07, {0xA1, 0x42, 0x88, 0xB1, 0x91, 0xEF, 0x94, 0x9D}};

class IProtocolConnect : public IUnknown {
 public:
  // connectToAddress, waiting at most `ms` for the server's side of the
  // hand-shake: error 76 (parameter: the address) when it does not come.
  virtual tResultCode connectWithin(IAddress* address, unsigned ms, IChannel** channel) = 0;

 protected:
  ~IProtocolConnect() = default;
};

#endif  // I_PROTOCOL_CONNECT_H
