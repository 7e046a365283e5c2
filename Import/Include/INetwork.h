// INetwork: the network front of the transport, which hands out one
// protocol object (INetworkProto.h) per protocol class ID, creating and
// initialising it on first demand and keeping it for its own life.
// Operations return 0 or kcomFailure with the error recorded (10 a missing
// out-argument, 14 no room for the protocol, 30 the lock, 32 a protocol
// that cannot be created). The slot order below is the interface's
// contract.

#ifndef I_NETWORK_H
#define I_NETWORK_H

#include "IUnknown.h"

class INetworkProto;

// {2E698650-2AF2-11D2-83D0-008048E85C63}
inline constexpr _GUID CLSID_CNetwork = {0x2E698650, 0x2AF2, 0x11D2, {0x83, 0xD0, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {45B9CC30-2AEF-11D2-83D0-008048E85C63}
inline constexpr _GUID IID_INetwork = {0x45B9CC30, 0x2AEF, 0x11D2, {0x83, 0xD0, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class INetwork : public IUnknown {
 public:
  // Nothing to do; 0.
  virtual tResultCode init() = 0;
  // The protocol of `protocolClassID`, with a reference.
  virtual tResultCode getProtocol(_GUID protocolClassID, INetworkProto** protocol) = 0;

 protected:
  ~INetwork() = default;
};

#endif  // I_NETWORK_H
