// CChannel: one socket of the transport (IChannel.h), made by CLSID_Channel
// and then given its socket by init. It reads framed packs or HTTP
// requests through its frame reader (PackFrameReader.h), queues packs for
// writing and writes them in fragments of the preference
// "MessageFragmentSize" (half the send buffer when 0), compressing those
// that need several fragments or more than the send buffer once
// compression is allowed. A channel the transport encrypts
// (IChannelTransport.h) runs a TLS session (TlsSession.h) below the
// frames: what arrives is decrypted before the frame reader sees it, and
// what leaves is encrypted after the frames and their compression are
// made.
//
// Reading and writing never wait for the socket: a read takes what the
// socket holds, a write what it takes, and the write thread finishes what
// a full socket left over once the socket can take more.
//
// Locks: the socket lock guards the socket's raw reads and its closing, the
// usage and busy counts; the write lock serialises the writers and guards
// what is under way (the pack, and the bytes made for the socket that have
// not left yet), and the queue lock, taken inside it (never the other way
// round), guards the queue and the closing and write flags. Closing while
// a write is under way only shuts the socket down, which ends the write,
// and leaves the descriptor to the writer to close once it is done, so
// that no write ever reaches a descriptor closed (and perhaps reused) under
// it. One process-wide lock makes all readPack calls one at a time; a read
// that has bytes for the peer (the TLS hand-shake) takes the write lock
// for them.

#ifndef CHANNEL_H
#define CHANNEL_H

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include <memory>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IAddress.h"
#include "IChannel.h"
#include "ICodec.h"
#include "IPack.h"
#include "transport/FastLock.h"
#include "transport/IChannelTransport.h"
#include "transport/PackFrameReader.h"
#include "transport/TCP_Socket.h"
#include "transport/TlsSession.h"

class CChannel : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CChannel)
 public:
  CChannel();
  ~CChannel() override;

  ORVAN_BEGIN_INTERFACE_PART(IChannel, IChannel)
  tResultCode init(const CTCP_Socket& socket, tChannelType type, IAddress* address) override;
  tResultCode writeTo(const unsigned char* bytes, unsigned length, IAddress* destination) override;
  tResultCode write(const unsigned char* bytes, unsigned length) override;
  tResultCode read(unsigned char* buffer, unsigned* length) override;
  tResultCode readFrom(unsigned char* buffer, unsigned* length, IAddress** sender) override;
  tResultCode getAddress(IAddress** address) override;
  tResultCode getChannelType(tChannelType* type) override;
  tResultCode numBytesAvailable(unsigned* count) override;
  tResultCode readPack(IPack** pack, unsigned unused) override;
  tResultCode queuePackForWrite(IPack* pack, int last) override;
  tResultCode writePendingData(int* done) override;
  tResultCode readTimedOut(unsigned seconds) override;
  tResultCode writeTimedOut(unsigned seconds) override;
  tResultCode connectTimedOut(unsigned seconds) override;
  tResultCode lastWriteDone(unsigned seconds) override;
  tResultCode setInaccessible() override;
  tResultCode isAccessible() override;
  tResultCode getSocket(CTCP_Socket** socket) override;
  tResultCode hasSomethingToWrite() override;
  tResultCode increaseUsage() override;
  tResultCode decreaseUsage() override;
  tResultCode isUsed() override;
  tResultCode setBusy(int busy) override;
  tResultCode isBusy() override;
  ORVAN_END_INTERFACE_PART(IChannel)

  ORVAN_BEGIN_INTERFACE_PART(IChannel2, IChannel2)
  tResultCode allowCompression() override;
  tResultCode isHTTP() override;
  ORVAN_END_INTERFACE_PART(IChannel2)

  ORVAN_BEGIN_INTERFACE_PART(IChannelTransport, IChannelTransport)
  tResultCode expectEncryption() override;
  tResultCode encryptAsClient(const std::string& serverName, unsigned ms) override;
  tResultCode isEncrypted() override;
  tResultCode getPeerCertificate(std::string* fingerprint, int* verified, std::string* reason) override;
  tResultCode limitUntilLogin(unsigned largest) override;
  tResultCode setLoggedIn() override;
  tResultCode isBeforeLogin() override;
  tResultCode hasBytesToRead() override;
  tResultCode writeWithoutWaiting(int* everythingLeft) override;
  tResultCode writeAll(unsigned ms) override;
  ORVAN_END_INTERFACE_PART(IChannelTransport)

 private:
  // How the channel's bytes are protected.
  enum tSecurity {
    kPlain,         // in the clear (a channel nobody encrypts, or HTTP)
    kExpectingTls,  // a server's end before the peer's first bytes
    kEncrypted,     // through m_tls
  };

  // The methods of the operations return success flags.
  int writeTo(const unsigned char* bytes, unsigned length, IAddress* destination);
  int write(const unsigned char* bytes, unsigned length);
  int broadcast(const unsigned char* bytes, unsigned length);
  int read(unsigned char* buffer, unsigned* length);
  int readFrom(unsigned char* buffer, unsigned* length, IAddress** sender);
  int numBytesAvailable(unsigned* count);
  int readPack(IPack** pack);
  int queuePackForWrite(IPack* pack, int last);
  int writePendingData(int* done);
  int closeSocket();
  // 1 when the channel's type is `type`, else 0 after error 11.
  int requireType(tChannelType type) const;
  // The zlib codec, made on first need; null after an error.
  ICodec* codec();

  // ---- Reading (under the readPack lock)
  // Takes what the socket holds, at most `room` bytes, into `buffer`:
  // *got bytes; *ended when the peer closed its end.
  int receive(unsigned char* buffer, u32 room, u32* got, bool* ended);
  // Reads an encrypted channel's bytes into its session and decrypts them;
  // a pack they complete in *pack.
  int receiveEncrypted(IPack** pack);
  // Reads into the frame reader's body room (`room` bytes at `into`); a
  // pack the bytes complete in *pack.
  int receiveIntoBody(unsigned char* into, u32 room, IPack** pack);
  // The frame reader over `size` bytes, *taken of them consumed already; a
  // pack they complete in *pack.
  int readFrom(const unsigned char* bytes, size_t size, size_t* taken, IPack** pack);
  // The first bytes of a server's end (`length` at `bytes`, after those in
  // m_pending): a hand-shake begun, an HTTP request or frames read.
  int takeFirstBytes(const unsigned char* bytes, u32 length, IPack** pack);
  // A server's end decides from the first bytes (m_pending) whether they
  // begin a TLS hand-shake, an HTTP request or neither (error 93).
  int decideSecurity();
  // The frame reader over m_pending, what it took erased.
  int takePending(IPack** pack);
  // The peer's bytes through the session: the hand-shake, then plain text
  // into the body of the frame under way while it takes it, the rest
  // appended to m_pending; a pack the body completes in *pack.
  int decryptPending(const unsigned char* bytes, u32 length, IPack** pack);
  // Decrypts into the frame reader's body room while the reader has much
  // of a body to come, nothing waits before it in m_pending and no pack is
  // complete yet; the first decryption may call `receive` for more.
  int decryptIntoBody(IPack** pack, const CTlsSession::tReceive* receive);
  // The session receives from the socket itself and decrypts into the
  // body under way; the rest as decryptRest.
  int receiveDecryptedIntoBody(IPack** pack);
  // What the session holds beyond the body decrypted into m_pending, and
  // a pack read from it when none is complete yet.
  int decryptRest(IPack** pack);
  // The session's own bytes for the peer sent (or staged for the writer).
  int sendSessionOutput();

  // ---- Writing. REQUIRES: the write lock is held.
  int writePendingData_locked(int* done);
  // Sends the staged bytes while the socket takes them; *blocked when it
  // took not all.
  int sendStaged_locked(bool* blocked);
  // Stages `length` bytes for the socket, encrypted when the channel is.
  int stage_locked(const unsigned char* bytes, u32 length);
  // One fragment of the pack under way (the pack taken first when none
  // is), made or sent; *done as writePendingData says, *blocked when the
  // socket took not all it was offered.
  int writeStep_locked(int* done, bool* blocked);
  // One fragment of the pack under way, made or sent; *finished once its
  // last byte has been made.
  int writeFrame_locked(bool* finished, bool* blocked);
  // A plain fragment sent straight from the pack (header first).
  int sendPlainFragment_locked(const unsigned char* bytes, u32 size, bool* finished, bool* blocked);
  int stageCompressedChunk_locked(const unsigned char* bytes, u32 size, bool* finished);
  int stageRequestReply_locked(bool* finished);
  // Takes the first queued pack as the pack under way, if there is none.
  void takeNextPack(int* done);
  // Writes until the queue is empty or the socket full; *blocked then.
  int writeQueued_locked(bool* blocked);
  int writeWithoutWaiting(int* everythingLeft);
  int writeAll(u32 ms);
  bool somethingQueued();

  int encryptAsClient(const std::string& serverName, u32 ms);

  CFastLock m_socketLock;
  std::atomic<int> m_accessible{1};  // read without the socket lock
  int m_busy = 0;
  tChannelType m_type = kChannelStream;
  std::atomic<int> m_socketClosed{0};
  // Set when the socket was closed while a write was under way: the writer
  // closes the descriptor.
  std::atomic<int> m_closeAfterWrite{0};
  CTCP_Socket m_socket;
  u32 m_usage = 0;
  CInterfacePtr<IAddress> m_address;

  CFastLock m_queueLock;
  std::deque<CInterfacePtr<IPack>> m_queue;
  int m_closing = 0;
  int m_somethingToWrite = 0;
  std::atomic<u32> m_writeStartTime{0};

  CFastLock m_writeLock;
  // Changed under both the write and the queue lock.
  CInterfacePtr<IPack> m_packUnderWay;
  // Of the pack under way: whether its header went, the body bytes made or
  // sent so far, whether it is made whole, whether it is compressed.
  bool m_headerDone = false;
  u32 m_written = 0;
  bool m_packMade = false;  // its last bytes made, not all of them sent yet
  bool m_sendingCompressed = false;
  // Bytes made for the socket that have not left: a compressed chunk,
  // records, the session's own. Under the write lock; m_staging tells the
  // other threads that there are some.
  std::vector<unsigned char> m_staged;
  size_t m_stagedSent = 0;
  std::atomic<bool> m_staging{false};
  // A compressed chunk, or an encrypted pack's first fragment behind its
  // header, made before it is staged.
  std::vector<unsigned char> m_chunk;
  const u32 m_sendBufferSize;
  const u32 m_fragmentSize;

  CPackFrameReader m_reader;
  // Bytes received (or decrypted) that the frame reader has not taken yet.
  std::vector<unsigned char> m_pending;
  std::atomic<bool> m_http{false};
  std::atomic<u32> m_lastReadTime{0};
  const u32 m_creationTime;

  std::atomic<tSecurity> m_security{kPlain};
  // A server's end whose peer has not logged in yet.
  std::atomic<bool> m_beforeLogin{false};
  std::unique_ptr<CTlsSession> m_tls;

  std::mutex m_codecLock;
  CInterfacePtr<ICodec> m_codec;
  std::atomic<bool> m_compressionAllowed{false};
};

#endif  // CHANNEL_H
