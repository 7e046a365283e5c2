// CDataStreamClient: an IDataStream whose bytes live in a stream of
// another process, served there by a CDataStreamServer
// (DataStreamServer.h), whose answers come back through the stream's
// CConnector (DataStreamConnector.h).
//
// Reads go block by block through one buffer. A block comes from the
// five-entry cache of answered reads, else from the local file (read mode
// only), else from the server; each block fetched from the server starts
// asynchronous reads of the next three (at most three reads in flight).
// The local file is an anonymous temporary file (unlinked as soon as it is
// open) that keeps every block read: in stream order while blocks are read
// in order, else in arrival order through a block map. Writes (write mode
// only) are buffered and sent a block at a time without waiting, with at
// most five unacknowledged; a write updates the cached blocks it covers
// and drops the reads in flight that it overlaps. With compression on
// (this host's setting) block data travels through zlib, level 9 for
// writes.
//
// An error answer to a read or a write stays with the stream: every later
// wait for that kind of answer fails with the server's error (2000 when it
// sent none). Once the target is gone (a failed send, the peer's going)
// whatever needs the server fails with error 95; blocks in the cache or
// the local file still read.
//
// Threads: every IDataStream operation holds the stream's own lock, so one
// stream may be used from several threads (the fast copy touches neither
// position nor buffer and needs none); answers are handled on the thread
// that handles the connector's events, the waiting thread itself when the
// connection manager has no I/O thread. Lock order: stream, pending reads,
// cache; stream, writes. Waits release the pending-read or write lock.

#ifndef ASSET_STORE_MGR_DATA_STREAM_CLIENT_H
#define ASSET_STORE_MGR_DATA_STREAM_CLIENT_H

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "IPack.h"
#include "ITarget.h"

class CConnector;
class IProgress;

// What the tests look at: the block sizes and the local file's
// bookkeeping (read under the stream's lock), and the reads in flight, the
// writes not yet acknowledged and the target (read without it, also while
// another thread waits inside a stream operation).
struct tDataStreamClientState {
  u32 readBlockSize;
  u32 writeBlockSize;
  int sequential;
  u32 sequentialBlocks;
  size_t mappedBlocks;
  int hasLocalFile;
};
struct tDataStreamTransfers {
  int pendingReads;
  int usedSlots;
  int unacknowledgedWrites;
  int hasTarget;
};

class CDataStreamClient : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The stream that `target` opens for `code` with `request` (send and
  // wait, the stream's connector offered as the caller's target), for
  // writing when `write`. Error 1000 when an object cannot be made; 0 when
  // the open or the stream's initialisation fails.
  static int newObject(unsigned code, ITarget* target, IPack* request, int write, IDataStream** stream);
  // The object behind a stream that newObject handed out.
  static CDataStreamClient* objectOf(IDataStream* stream);

  CDataStreamClient();
  ~CDataStreamClient() override;

  // Keeps the write flag, the server's target and the connector; sizes
  // and allocates the buffer, makes the codec when compression is on,
  // takes the size from the open reply (or asks with 'GSiz') and, in read
  // mode, makes the local file. 0 when the size cannot be had or the
  // local file cannot be made.
  int initialize(int write, ITarget* target, IPack* reply, CConnector* connector);

  int getSize(u64* size);
  int setSize(u64 size);
  int getPos(u64* position);
  int setPos(u64 position);
  int movePos(int64 distance);
  int read(void* buffer, u64 count);
  int write(const void* buffer, u64 count);
  int flush();
  int copyTo(IDataStream* destination, IProgress* progress);
  int copyTo(u64 start, u64 count, IDataStream* destination, IProgress* progress);

  // From the connector: a read answer or write acknowledgement, and the
  // peer's going.
  tResultCode handleAnswer(unsigned code, IPack* answer);
  void dropTarget();

  tDataStreamClientState state();
  tDataStreamTransfers transfers();

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

  ORVAN_BEGIN_INTERFACE_PART(IDataStreamFastCopy, IDataStreamFastCopy)
  int32 copyTo(IDataStream* destination, IProgress* progress) override;
  int32 copyTo(const unsigned long long& start, const unsigned long long& count, IDataStream* destination,
               IProgress* progress) override;
  ORVAN_END_INTERFACE_PART(IDataStreamFastCopy)

 protected:
  void OnFinalRelease() override;

 private:
  static constexpr int kCacheEntries = 5;
  static constexpr int kPendingSlots = 3;
  static constexpr int kReadAhead = 3;
  static constexpr int kMaxUnacknowledgedWrites = 5;

  struct tCacheEntry {
    std::unique_ptr<unsigned char[]> buffer;
    u32 stamp = 0;
    u64 position = 0;
    u32 length = 0;  // 0: holds no block
  };
  struct tPendingRead {
    int inUse = 0;
    u64 position = 0;
    u32 length = 0;
  };
  // An answer's error, kept for every later wait for that kind of answer.
  struct tAnswerError {
    int set = 0;
    int number = 0;  // raised when there is no pack: 2000, or 6 for a malformed answer
    CInterfacePtr<IPack> pack;
    void keep(IPack* answer, int numberWithoutPack);
    int raise() const;
  };

  int sizeBuffers();
  int makeLocalFile();
  int askSize(u64* size);
  CInterfacePtr<ITarget> target();
  // 1 when the target is there and connected, else error 95.
  int requireConnection();

  // Reading.
  int refill(u64 position);
  int readLocalBlock(u64 offset);
  void storeLocalBlock(u32 block);
  int fetchBlock(u64 position, u32 length);
  int takeCached(u64 position, u32 length, unsigned char* into);
  int requestRead(u64 position, u32 length);
  int awaitRead(u64 position);
  // Under the pending-read lock. A cached block's stamp is renewed.
  bool isCached(u64 position, u32 length);
  bool isPending(u64 position);
  void completeRead(unsigned code, IPack* answer);
  // The entry for a new block, its buffer allocated; null when none can be.
  tCacheEntry* freeCacheEntry();

  // Writing.
  int sendBuffer();
  int writeBlock(u64 position, const unsigned char* bytes, u32 length);
  void dropOverlappedReads(u64 position, u32 length);
  void updateCache(u64 position, const unsigned char* bytes, u32 length);
  // A write counted as sent once fewer than five are unacknowledged.
  int awaitWriteSlot();
  int awaitAllAcknowledged();
  // Waits under the write lock while more than `most` writes are
  // unacknowledged; fails once an acknowledgement reported an error.
  int waitWhileUnacknowledged(std::unique_lock<std::mutex>& held, int most);
  void acknowledge(IPack* answer);

  // One step of a wait for an answer, under `held` (pending reads or
  // writes): lets the connector handle the next event without the lock,
  // or waits for `arrived` at most 10 ms. Error 95 without a connection.
  int waitForAnswer(std::unique_lock<std::mutex>& held, std::condition_variable& arrived);

  std::mutex m_streamLock;
  int m_write = 0;
  u64 m_position = 0;
  u64 m_size = 0;
  std::unique_ptr<unsigned char[]> m_buffer;
  u32 m_bufferSize = 0;
  u32 m_fill = 0;
  u64 m_bufferStart = 0;
  int m_dirty = 0;
  u32 m_readBlockSize = 0;
  u32 m_writeBlockSize = 0;
  CInterfacePtr<IDataStream> m_localFile;
  int m_sequential = 1;
  u32 m_sequentialBlocks = 0;
  std::map<u32, u32> m_blockMap;
  CInterfacePtr<ICodec> m_codec;

  CConnector* m_connector = nullptr;

  std::mutex m_targetLock;
  CInterfacePtr<ITarget> m_target;

  std::mutex m_cacheLock;
  u32 m_useCounter = 0;
  tCacheEntry m_cache[kCacheEntries];

  std::mutex m_pendingLock;
  std::condition_variable m_readAnswered;
  tPendingRead m_pending[kPendingSlots];
  int m_pendingCount = 0;
  tAnswerError m_readError;

  std::mutex m_writeLock;
  std::condition_variable m_writeAnswered;
  int m_unacknowledged = 0;
  tAnswerError m_writeError;
};

#endif  // ASSET_STORE_MGR_DATA_STREAM_CLIENT_H
