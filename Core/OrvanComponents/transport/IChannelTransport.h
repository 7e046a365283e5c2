// IChannelTransport: what the transport of this module asks of its own
// stream channels (Channel.h) beyond IChannel: the encryption of the
// connection (Core/OrvanComponents/doc/secure_channel.md), the bound on
// what a peer may send before its user has logged in, and writing on the
// calling thread without waiting for the socket.
//
// Operations answer 0 or kcomFailure with the error recorded; the yes/no
// operations 0 for yes and 1 for no.

#ifndef I_CHANNEL_TRANSPORT_H
#define I_CHANNEL_TRANSPORT_H

#include <string>

#include "IUnknown.h"
#include "OrvanGUID.h"

// {D5D184A4-3314-44C1-BE26-FACC0A74B489}
inline constexpr _GUID IID_IChannelTransport = {
    0xD5D184A4, 0x3314, 0x44C1, {0xBE, 0x26, 0xFA, 0xCC, 0x0A, 0x74, 0xB4, 0x89}};

class IChannelTransport : public IUnknown {
 public:
  // The server's end of a connection that must be encrypted: its first
  // bytes must begin a TLS hand-shake, which the channel's reads then
  // answer, or an HTTP request ("GET "), answered in the clear. Anything
  // else fails the read (error 93). Before the first read only.
  virtual tResultCode expectEncryption() = 0;
  // The client's end: runs the TLS hand-shake on the calling thread,
  // waiting at most `ms` for the server. `serverName` is the name or
  // address the client connects to, which a client context that verifies
  // certificates checks (TlsContexts.h). Errors 89, 90, and 76 (parameter:
  // the channel's address) when the server does not answer within `ms`.
  // Before any pack is queued only.
  virtual tResultCode encryptAsClient(const std::string& serverName, unsigned ms) = 0;
  // 0 (yes) once the hand-shake is complete on this side.
  virtual tResultCode isEncrypted() = 0;
  // The SHA-256 fingerprint of the certificate the peer showed
  // (hexadecimal), empty without one; and whether its chain was verified.
  virtual tResultCode getPeerCertificate(std::string* fingerprint, int* verified, std::string* reason) = 0;

  // The server's end of a connection whose peer has not logged in yet:
  // frames longer than `largest` fail the read (error 25), and the bytes of
  // partly received frames count in the server's budget of them
  // (FrameBudget.h, error 92), from now on. Before the first read only.
  virtual tResultCode limitUntilLogin(unsigned largest) = 0;
  // The peer's user has logged in: LargestPackSize bounds its frames from
  // the next one on; their bytes still count in the budget.
  virtual tResultCode setLoggedIn() = 0;
  // 0 (yes) for the server's end of a connection whose peer has not
  // logged in yet.
  virtual tResultCode isBeforeLogin() = 0;

  // 0 (yes) when bytes the channel took from its socket wait for the next
  // readPack (they may hold a whole pack).
  virtual tResultCode hasBytesToRead() = 0;

  // Writes what is queued on the calling thread while the socket takes it
  // without waiting, unless another thread is writing (which then writes
  // it); *everythingLeft tells whether nothing is left for the write thread
  // (also when the other thread writes it).
  virtual tResultCode writeWithoutWaiting(int* everythingLeft) = 0;
  // Writes everything queued, waiting for the socket at most `ms` in all;
  // fails (error 84) when it cannot.
  virtual tResultCode writeAll(unsigned ms) = 0;

 protected:
  ~IChannelTransport() = default;
};

#endif  // I_CHANNEL_TRANSPORT_H
