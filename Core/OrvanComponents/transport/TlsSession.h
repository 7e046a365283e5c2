// CTlsSession: the TLS 1.3 record layer of one connection, over bytes
// rather than a socket. The channel hands it the bytes that arrived and
// sends the bytes it gives back, so that the channel's own socket calls,
// time-outs and locks stay what they are: a session never blocks and never
// touches the socket. Sessions are made on the process's contexts
// (TlsContexts.h), which hold the identity and the checks of either side.
//
// One lock guards the library's state, so that the reading and the writing
// thread of a channel may use one session at once; it is held for the
// library's work on bytes only. Bytes the session makes for the peer on its
// own (the hand-shake, a reply the peer asked for, an alert) wait in it
// until takeOutgoing or encrypt moves them out, in order. What arrives from
// the peer may be received straight into the session's own buffer
// (receiveRoom), which the library reads its records from.
//
// Operations return 1, or 0 with the error recorded: 89 for a hand-shake
// that failed (its reason as the parameter), 26 for records that are
// broken or that the peer ended with an alert.

#ifndef TLS_SESSION_H
#define TLS_SESSION_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OrvanTypes.h"

struct ssl_st;
struct ssl_ctx_st;
struct tOpenSSLCalls;

class CTlsSession {
 public:
  enum tRole { kClient, kServer };

  // A session of `role` on `context` (SSL_CTX, which the session holds a
  // reference on). A client names the server it expects (`serverName`, a
  // host name or a numeric address), which a context that verifies
  // certificates checks; empty for none. Null, with the error recorded,
  // when the library or memory fails.
  static std::unique_ptr<CTlsSession> newSession(ssl_ctx_st* context, tRole role, const std::string& serverName);
  ~CTlsSession();
  CTlsSession(const CTlsSession&) = delete;
  CTlsSession& operator=(const CTlsSession&) = delete;

  // Bytes that arrived from the peer, kept until the hand-shake or
  // decrypt consumes them.
  int receive(const unsigned char* bytes, u32 length);
  // Room for at least `least` bytes from the peer behind those kept: *room
  // bytes at *into, valid until the next call on the session's receiving
  // side. 1, or 0 after error 1000. Only the thread that reads the
  // connection receives.
  int receiveRoom(u32 least, unsigned char** into, u32* room);
  // `count` bytes written at what receiveRoom gave, kept as receive keeps
  // them. REQUIRES: count is at most the room given.
  void received(u32 count);
  // Takes the hand-shake as far as the bytes received allow; *done once it
  // is complete on this side.
  int handshake(bool* done);
  bool established();
  // Appends to *plain every byte of plain text that the records received
  // so far hold; *closed set (when not null) once the peer said it closes.
  int decrypt(std::vector<unsigned char>* plain, bool* closed);
  // Receives at most `room` bytes from the peer at `into`: *got of them (0
  // when none wait); 1, or 0 with the error recorded.
  using tReceive = std::function<int(unsigned char* into, u32 room, u32* got)>;
  // Decrypts at most `room` bytes of that plain text into `buffer`: *got
  // of them, 0 when the records received hold none. Once the bytes kept
  // are used up, `receive` (when given) is called once for more, straight
  // into the library's record buffer, which saves their copy through the
  // session's; its failure fails the call. The peer's close is left for
  // decrypt to tell.
  int decryptInto(unsigned char* buffer, u32 room, u32* got, const tReceive* receive = nullptr);
  // Encrypts `length` bytes into records appended to *cipher, after the
  // bytes the session had waiting for the peer. REQUIRES: established().
  int encrypt(const unsigned char* bytes, u32 length, std::vector<unsigned char>* cipher);
  // Appends the bytes waiting for the peer to *cipher.
  int takeOutgoing(std::vector<unsigned char>* cipher);
  // Whether bytes wait for the peer.
  bool hasOutgoing();

  // The SHA-256 digest of the peer's certificate as 64 lower-case
  // hexadecimal digits; empty when the peer showed none.
  std::string peerFingerprint();
  // Whether the certificate chain the peer showed was verified, and the
  // reason when it was not (for a context that verifies).
  bool peerVerified(std::string* reason);

 private:
  CTlsSession(const tOpenSSLCalls* calls, ssl_st* ssl);
  // The library's reads of the peer's bytes (the input BIO's), under the
  // lock: at most `length` bytes into `into`, *read of them; false when
  // none are kept.
  bool readInput(char* into, size_t length, size_t* read);
  // The receive decryptInto was given, called at most once; false when it
  // gives nothing or fails (then m_receiveFailed).
  bool receiveDirect(char* into, size_t length, size_t* read);
  int decryptInto_locked(unsigned char* buffer, u32 room, u32* got);
  size_t inputKept() const { return m_inputEnd - m_inputStart; }
  // Makes room for `least` bytes behind those kept. Under the lock.
  int makeInputRoom_locked(size_t least);
  // The library's writes of records for the peer (the BIO's), under the
  // lock: appended to m_sink; false when memory fails.
  bool writeOutput(const char* bytes, size_t length);
  friend struct tTlsRecords;
  // Moves the bytes waiting for the peer to *cipher. Under the lock.
  int drain_locked(std::vector<unsigned char>* cipher);
  // Records the library's reason for the failure of a call that answered
  // `result` as error `number`. Under the lock.
  int failed_locked(int result, int number);

  std::mutex m_lock;
  const tOpenSSLCalls* const m_calls;
  ssl_st* const m_ssl;
  // Records for the peer: those the library made on its own wait in
  // m_outgoing; while encrypt runs they go straight to its caller's bytes.
  std::vector<unsigned char> m_outgoing;
  std::vector<unsigned char>* m_sink = &m_outgoing;
  bool m_sinkFull = false;  // a write to m_sink found no memory
  // The receive of the decryptInto call under way, until it was used.
  const tReceive* m_receive = nullptr;
  bool m_receiveFailed = false;
  // The peer's bytes kept, [m_inputStart, m_inputEnd) of m_input, which
  // holds m_inputSize bytes; never written by the library.
  std::unique_ptr<unsigned char[]> m_input;
  size_t m_inputSize = 0;
  size_t m_inputStart = 0;
  size_t m_inputEnd = 0;
};

// The library's reason for its last failure on this thread (its error
// queue, emptied), for messages; `fallback` when it gives none.
std::string tlsLibraryReason(const tOpenSSLCalls* calls, const char* fallback);

#endif  // TLS_SESSION_H
