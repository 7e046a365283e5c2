// What the protocol, server and selector tests share: the protocol made by
// its class ID from the built module, ports taken by plain sockets, the
// system's table of listening TCP sockets and the system log of a test.

#ifndef ORVANCOMPONENTS_TESTS_PROTOCOL_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_PROTOCOL_SUPPORT_H

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "FreeLoopbackPort.h"
#include "INetworkProtoTCP.h"
#include "IServer.h"
#include "transport/TlsSession.h"
#include "transport/TransportTestSupport.h"

typedef CInterfacePtr<INetworkProtoTCP> tProtocolRef;

// The tests' preferences with the protocol of the built module, not yet
// initialised.
class ProtocolTest : public TransportTest {
 protected:
  void SetUp() override;
  // The protocol, initialised.
  tProtocolRef initialisedProtocol();

  tProtocolRef protocol;
};

// A port held by a plain socket bound to 0.0.0.0 (TCP listening, or UDP)
// for the holder's life; held() tells whether the bind succeeded.
class tPortHolder {
 public:
  tPortHolder(u16 port, bool datagram = false);
  ~tPortHolder();
  tPortHolder(const tPortHolder&) = delete;
  tPortHolder& operator=(const tPortHolder&) = delete;
  bool held() const { return m_held; }

 private:
  int m_socket = -1;
  bool m_held = false;
};

// Whether /proc/net/tcp lists a socket listening on `port`.
bool listensOn(u16 port);

// Sends the events of the system log to a file of the test for its life.
class tEventLog {
 public:
  tEventLog();
  ~tEventLog();
  std::string text() const;

 private:
  std::string m_path;
};

// A connection made through `protocol` to `server`, which no manager
// serves: the client's end, encrypted, and the accepted end, whose side of
// the TLS hand-shake is read here while the client waits for it. Null ends
// when it cannot be made.
std::pair<tChannelRef, tChannelRef> connectAndAccept(INetworkProto* protocol, IServer* server, IAddress* address);
// A server's end of a connection over `socket`, with the peer's address
// `address`, which expects the peer's TLS hand-shake.
tChannelRef serverEndOver(const CTCP_Socket& socket, const char* address);
// A client's end of a connection over `socket`, with the peer's address
// `address`, encrypted: the hand-shake runs on a thread of its own while
// `serve` is called (with the server's IO thread, nothing needs to be
// done). Null when the hand-shake fails.
tChannelRef clientEndOver(const CTCP_Socket& socket, const char* address, const std::function<void()>& serve = nullptr);
// Reads `channel` until its TLS hand-shake is complete (at most 10 s);
// whether it is.
bool finishHandshake(IChannel* channel);

// A client of the test's own on a server's port, below the frames: the
// TLS session over a socket of its own, through which the test sends any
// bytes it likes (a frame cut short, a header that lies) and reads what
// comes back in plain text.
class tTlsClient {
 public:
  // Connects to 127.0.0.1:`port` (or `host`), from the address `from` when
  // given, and runs the hand-shake; connected() tells whether both worked.
  explicit tTlsClient(u16 port, const char* host = "127.0.0.1", const char* from = nullptr);
  ~tTlsClient() { m_socket.close(); }
  tTlsClient(const tTlsClient&) = delete;
  tTlsClient& operator=(const tTlsClient&) = delete;
  bool connected() const { return m_session != nullptr; }
  // Encrypts and sends the bytes; whether the socket took them all.
  bool send(const std::string& plain);
  // The plain text that comes within `ms`, at least `count` bytes of it
  // unless the server closes first (*closed) or the time runs out.
  std::string receive(size_t count, unsigned ms, bool* closed);
  // Whether the server closes the connection within `ms`, whatever it
  // sends before.
  bool closedByServer(unsigned ms);

 private:
  CTCP_Socket m_socket;
  std::unique_ptr<CTlsSession> m_session;
  std::string m_received;
};

// The frame of a pack (FrameFormat.h) in the clear: its header and its
// bytes in stream order.
std::string frameOf(IPack* pack);

// Waits until the channel holds at least `count` bytes (at most 10 s).
bool waitForChannelBytes(IChannel* channel, unsigned count);
// Writes the pack through `from` at once; false when writing fails.
bool writePackNow(IChannel* from, IPack* pack);
// Writes the pack through `from` and reads it from `to` (at most 10 s):
// the pack that arrived, or null.
tPackRef exchangePack(IChannel* from, IChannel* to, IPack* pack);

#endif  // ORVANCOMPONENTS_TESTS_PROTOCOL_SUPPORT_H
