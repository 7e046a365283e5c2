// CChannel: one socket of the transport (IChannel.h), made by CLSID_Channel
// and then given its socket by init. It reads framed packs or HTTP
// requests through its frame reader (PackFrameReader.h), queues packs for
// writing and writes them in fragments of the preference
// "MessageFragmentSize" (half the send buffer when 0), compressing those
// that need several fragments or more than the send buffer once
// compression is allowed.
//
// Locks: the socket lock guards the socket's reads and its closing, the
// usage and busy counts; a blocking send holds only the write lock, so that
// a peer that reads slowly never holds up reading from it. Closing while a
// send is under way only shuts the socket down, which ends the send, and
// leaves the descriptor to the writer to close once it is done, so that no
// send ever reaches a descriptor closed (and perhaps reused) under it. The write lock
// serialises writePendingData, which takes the queue lock inside it (never
// the other way round); the queue lock guards the queue and the closing
// and write flags. One process-wide lock makes all readPack calls one at a
// time.

#ifndef CHANNEL_H
#define CHANNEL_H

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IAddress.h"
#include "IChannel.h"
#include "ICodec.h"
#include "IPack.h"
#include "transport/PackFrameReader.h"
#include "transport/TCP_Socket.h"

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

 private:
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
  // The body of writePendingData. REQUIRES: the write lock is held.
  int writePendingData_locked(int* done);
  // One fragment of the pack under way; `starting` for its first.
  int writeFrame(bool starting, int* done);
  int writeCompressedChunk(const unsigned char* bytes, u32 size, int* done);
  int writeRequestReply(int* done);
  int sendAll(const unsigned char* bytes, u32 length);
  // Takes the first queued pack as the pack under way, if there is none.
  void takeNextPack(int* done);
  int closeSocket();
  // 1 when the channel's type is `type`, else 0 after error 11.
  int requireType(tChannelType type) const;
  // Reads exactly `length` bytes that the socket holds.
  int receiveExactly(unsigned char* buffer, u32 length);
  // The zlib codec, made on first need; null after an error.
  ICodec* codec();

  CCthSimpleLock m_socketLock;
  std::atomic<int> m_accessible{1};  // read without the socket lock
  int m_busy = 0;
  tChannelType m_type = kChannelStream;
  std::atomic<int> m_socketClosed{0};
  // Set when the socket was closed while a send was under way: the writer
  // closes the descriptor.
  std::atomic<int> m_closeAfterWrite{0};
  CTCP_Socket m_socket;
  u32 m_usage = 0;
  CInterfacePtr<IAddress> m_address;

  CCthSimpleLock m_queueLock;
  std::deque<CInterfacePtr<IPack>> m_queue;
  int m_closing = 0;
  int m_somethingToWrite = 0;
  std::atomic<u32> m_writeStartTime{0};

  CCthSimpleLock m_writeLock;
  // Changed under both the write and the queue lock.
  CInterfacePtr<IPack> m_packUnderWay;
  u32 m_written = 0;
  bool m_sendingCompressed = false;
  std::vector<unsigned char> m_chunk;
  const u32 m_sendBufferSize;
  const u32 m_fragmentSize;

  CPackFrameReader m_reader;
  std::atomic<bool> m_http{false};
  std::atomic<u32> m_lastReadTime{0};
  const u32 m_creationTime;

  std::mutex m_codecLock;
  CInterfacePtr<ICodec> m_codec;
  std::atomic<bool> m_compressionAllowed{false};
};

#endif  // CHANNEL_H
