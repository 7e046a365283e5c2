// INetworkProto: a network protocol of the transport, the maker of its
// channels (IChannel.h), addresses, listening servers (IServer.h) and
// channel selectors (IChannelSelector.h). The connection manager creates it
// by class ID, calls init once and is its only user.
//
// Every operation returns 0 or kcomFailure, with the error (OrvanComponents'
// numbers) recorded: 5 a second init; 10 a missing argument; 13 broadcasts
// asked for; 14 an object could not be made; 21 any operation but init,
// createChannelSelector and the three port questions before init; 22 an
// address text with a bad port; 23 a connect that failed (the system's
// error number and the host attached); 24 a failed socket call (the
// system's error number attached); 35 a host name that cannot be resolved
// (the host attached). The slot order below is the interface's contract.

#ifndef I_NETWORK_PROTO_H
#define I_NETWORK_PROTO_H

#include "IUnknown.h"

class IAddress;
class IChannel;
class IChannelSelector;
class IServer;

// {382A0230-2AEF-11D2-83D0-008048E85C63}
inline constexpr _GUID IID_INetworkProto = {0x382A0230, 0x2AEF, 0x11D2, {0x83, 0xD0, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class INetworkProto : public IUnknown {
 public:
  virtual tResultCode init() = 0;
  // Answers *supported 0 and fails with error 13: the transport finds
  // servers by its own broadcast channels instead.
  virtual tResultCode broadcastsSupported(int* supported) = 0;
  // 16384 bytes.
  virtual tResultCode getMaxBroadcastMessageSize(unsigned* size) = 0;
  // A UDP channel (kChannelBroadcast) with broadcast on, bound to any free
  // port. Failures report the event "Cannot create socket".
  virtual tResultCode openDefaultBroadcastChannel(IChannel** channel) = 0;
  // A stream channel connected (blocking) to the address's host and port.
  virtual tResultCode connectToAddress(IAddress* address, IChannel** channel) = 0;
  // A new empty address ("":0).
  virtual tResultCode createAddress(IAddress** address) = 0;
  virtual tResultCode createChannelSelector(IChannelSelector** selector) = 0;
  // The listening server of a server process on the server port, and the
  // UDP channel (kChannelBroadcastListen) bound to that port. A configured
  // port is tried alone; without one the default port 9287 and then 9289,
  // 9293, 9301, 9317 and 9349. The system log tells which port listens, or
  // why none does.
  virtual tResultCode createServer(IServer** server, IChannel** broadcastListenChannel) = 0;
  virtual tResultCode getClassID(_GUID* classID) = 0;
  // 9287.
  virtual tResultCode getDefaultPortNumber(unsigned short* port) = 0;
  // The port of the preference "PortNumber"; *configured 1 only when a
  // configuration file gave it (the port's own value never says so).
  virtual tResultCode getServerPortNumber(unsigned short* port, int* configured) = 0;
  virtual tResultCode getClientPortNumber(unsigned short* port, int* configured) = 0;

 protected:
  ~INetworkProto() = default;
};

#endif  // I_NETWORK_PROTO_H
