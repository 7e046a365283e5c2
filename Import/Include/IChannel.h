// IChannel and IChannel2: one socket of the network transport and what turns
// its bytes into packs and packs into bytes. A stream channel reads framed
// packs (or one plain HTTP request, when its first bytes are "GET ") without
// ever waiting, and writes queued packs in fragments, compressing large ones
// when compression is allowed; the two datagram kinds send and receive
// single datagrams. The transport of OrvanComponents makes channels (by
// class ID, then init with one of its sockets) and owns them.
//
// Every operation returns 0 or kcomFailure, with the error (OrvanComponents'
// numbers) recorded; the yes/no operations return 0 for yes and 1 for no.
// Errors: 10 a missing out-argument; 11 a byte operation the channel's type
// does not allow; 21 no address; 24 a failed socket call (the system's error
// number attached); 25 a frame, chunk or request larger than the channel
// accepts; 26 a malformed frame; 30 the socket lock could not be taken.
// The slot order below is the interface's contract.

#ifndef I_CHANNEL_H
#define I_CHANNEL_H

#include "IUnknown.h"

class CTCP_Socket;
class IAddress;
class IPack;

// {8B695050-2AC4-11D2-83CF-008048E85C63}
inline constexpr _GUID CLSID_Channel = {0x8B695050, 0x2AC4, 0x11D2, {0x83, 0xCF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {E8711EA0-2AE1-11D2-83CF-008048E85C63}
inline constexpr _GUID IID_IChannel = {0xE8711EA0, 0x2AE1, 0x11D2, {0x83, 0xCF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {845B4E04-F81D-4BC0-9E2F-7B3E395278D3}
inline constexpr _GUID IID_IChannel2 = {0x845B4E04, 0xF81D, 0x4BC0, {0x9E, 0x2F, 0x7B, 0x3E, 0x39, 0x52, 0x78, 0xD3}};

enum tChannelType : int32 {
  kChannelStream = 0,           // a connected TCP socket: read, write, readPack, pending writes
  kChannelBroadcast = 1,        // UDP with broadcast on: write (broadcast), readFrom
  kChannelBroadcastListen = 2,  // UDP bound to the server port: readFrom, writeTo
};

class IChannel : public IUnknown {
 public:
  // Takes a handle on the socket and a reference on the address (the peer,
  // or the bound local address of a datagram channel); always 0.
  virtual tResultCode init(const CTCP_Socket& socket, tChannelType type, IAddress* address) = 0;
  // One datagram to `destination` (broadcast listen channels only).
  virtual tResultCode writeTo(const unsigned char* bytes, unsigned length, IAddress* destination) = 0;
  // A stream channel sends all bytes; a broadcast channel sends them as one
  // datagram to 255.255.255.255 on the default port and on the configured
  // client port when that differs (send failures unreported).
  virtual tResultCode write(const unsigned char* bytes, unsigned length) = 0;
  // One receive of at most *length bytes (stream channels); *length is what
  // arrived. A peer that closed its end fails it.
  virtual tResultCode read(unsigned char* buffer, unsigned* length) = 0;
  // One datagram (datagram channels); *sender (when not null) gets a new
  // address object of the sender.
  virtual tResultCode readFrom(unsigned char* buffer, unsigned* length, IAddress** sender) = 0;
  virtual tResultCode getAddress(IAddress** address) = 0;
  virtual tResultCode getChannelType(tChannelType* type) = 0;
  // Bytes the socket can deliver without waiting.
  virtual tResultCode numBytesAvailable(unsigned* count) = 0;
  // Consumes what the socket holds now and, when that completes a pack (or
  // an HTTP request: a record pack {'cMID' 'HTRQ', 'HTxt' the request's
  // bytes}), hands it out with a reference; else *pack is null. `unused`
  // has no meaning here.
  virtual tResultCode readPack(IPack** pack, unsigned unused) = 0;
  // Queues a pack for writing (converted to stream order, unless the
  // channel speaks HTTP, whose replies are the raw bytes of their 'HTxt'
  // item). With `last` set the channel closes: every later pack is refused.
  virtual tResultCode queuePackForWrite(IPack* pack, int last) = 0;
  // Writes at most one fragment of the pack under way; *done 1 when a pack
  // was finished (or the queue found empty).
  virtual tResultCode writePendingData(int* done) = 0;
  // Time-out tests, in seconds; a datagram channel (either broadcast kind)
  // connects to no peer and never times out.
  virtual tResultCode readTimedOut(unsigned seconds) = 0;
  virtual tResultCode writeTimedOut(unsigned seconds) = 0;
  virtual tResultCode connectTimedOut(unsigned seconds) = 0;
  virtual tResultCode lastWriteDone(unsigned seconds) = 0;
  // Closes the socket for good; always 0.
  virtual tResultCode setInaccessible() = 0;
  virtual tResultCode isAccessible() = 0;
  // The channel's own socket, no reference taken.
  virtual tResultCode getSocket(CTCP_Socket** socket) = 0;
  virtual tResultCode hasSomethingToWrite() = 0;
  // The usage count; at 0 the socket is closed for good.
  virtual tResultCode increaseUsage() = 0;
  virtual tResultCode decreaseUsage() = 0;
  virtual tResultCode isUsed() = 0;
  // Stores the flag; 0 when the channel was busy before, 1 when not.
  virtual tResultCode setBusy(int busy) = 0;
  virtual tResultCode isBusy() = 0;
};

class IChannel2 : public IUnknown {
 public:
  // Lets the channel compress the large packs it sends (zlib level 1);
  // allowed only when the codec could be had. Always 0.
  virtual tResultCode allowCompression() = 0;
  // 0 (yes) when the peer began with "GET ": the channel then reads one
  // HTTP request head and writes its answer's bytes as they are; 1 (no)
  // for a channel of packs.
  virtual tResultCode isHTTP() = 0;
};

#endif  // I_CHANNEL_H
