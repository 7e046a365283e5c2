// INetworkProtoTCP: the TCP/IPv4 protocol of the transport
// (CLSID_CNetworkProtoTCP, IConnectionManager.h); the operations of
// INetworkProto, answered by the same object part.

#ifndef I_NETWORK_PROTO_TCP_H
#define I_NETWORK_PROTO_TCP_H

#include "INetworkProto.h"

// {265D4910-2AEF-11D2-83D0-008048E85C63}
inline constexpr _GUID IID_INetworkProtoTCP = {
    0x265D4910, 0x2AEF, 0x11D2, {0x83, 0xD0, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class INetworkProtoTCP : public INetworkProto {
 protected:
  ~INetworkProtoTCP() = default;
};

#endif  // I_NETWORK_PROTO_TCP_H
