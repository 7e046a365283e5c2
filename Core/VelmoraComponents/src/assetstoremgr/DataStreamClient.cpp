// The client half of a remote data stream (DataStreamClient.h).

#include "assetstoremgr/DataStreamClient.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <new>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IFileRef.h"
#include "IOrvanErrorInfo.h"
#include "IProgress.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/DataStreamConnector.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

// Makes a stream held by a server usable like a local one, block by block. Reads are served from
// one buffer, refilled from a temporary local file, the cache or a request whose answer comes back
// through the connector to handleAnswer. Writes gather in the same buffer and are sent without
// waiting, so their errors surface in a later write or in flush. Reading and writing hold
// m_streamLock; under it m_pendingLock and then m_cacheLock may be taken, in that order, while
// m_writeLock guards the count of unanswered writes. A dropped target is not replaced, so later
// requests fail.
constexpr unsigned kReplyTimeoutMs = 300000;
// The longest sleep between two looks at the connection, so that a loss nobody announced is
// noticed after about 10 ms.
constexpr auto kAnswerStep = std::chrono::milliseconds(10);
// The client compresses what it writes as tightly as zlib can: a write is
// sent once and waited for only at the end.
constexpr int kWriteLevel = 9;

// A block size setting less the messages' overhead; a setting that leaves
// no room is taken as the default, one beyond what a server serves as
// that largest block.
u32 blockSizeSetting(const char* key) {
  const u32 setting = CPrefs().getPrefInteger(key, kdsDefaultBlockSetting);
  // Must come before the subtraction: the numbers are unsigned, so a setting below the overhead
  // would wrap to a huge size and end up as the largest block.
  if (setting <= kdsBlockOverhead) return kdsDefaultBlockSize;
  return std::min(setting - kdsBlockOverhead, kdsMaxRequestSize);
}

std::unique_ptr<unsigned char[]> newBlockBuffer(u32 size) {
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]);
}

bool overlaps(u64 start, u64 length, u64 otherStart, u64 otherLength) {
  // Half-open ranges: 500 bytes from 1000 and a block from 1500 only touch, since 1500 < 1500 is
  // false, and do not overlap.
  return start < otherStart + otherLength && otherStart < start + length;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CDataStreamClient, COrvanTarget)
ORVAN_INTERFACE_PART(CDataStreamClient, IID_IDataStream, IDataStream)
ORVAN_INTERFACE_PART(CDataStreamClient, IID_IDataStreamFastCopy, IDataStreamFastCopy)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDataStreamClient, IDataStream)
ORVAN_IMPLEMENT_IUNKNOWN(CDataStreamClient, IDataStreamFastCopy)

// ---- Making

int CDataStreamClient::newObject(unsigned code, ITarget* target, IPack* request, int write, IDataStream** stream) {
  *stream = nullptr;
  if (!target) return uerNoError(kgdbErrStreamNotConnected);
  CConnector* connector = nullptr;
  // Made before the request is sent, because the request carries its message sink to the other
  // side.
  if (!CConnector::newObject(&connector)) return 0;
  CInterfacePtr<IPack> reply;
  CInterfacePtr<ITarget> served;
  int handed = succeeded(target->sendAndWait(code, request, &connector->m_xIMessageSink, &reply, &served,
                                             kReplyTimeoutMs)) &&
               (served || uerNoError(kgdbErrNoTarget));
  CDataStreamClient* made = nullptr;
  if (handed) {
    made = new (std::nothrow) CDataStreamClient;
    handed = made || uerNoError(kgdbErrOutOfMemory);
  }
  if (made) {
    handed = made->initialize(write, served, reply, connector) &&
             succeeded(made->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(stream)));
    // Drops the reference from making the object. After a success the caller's interface keeps it;
    // otherwise the object ends here and OnFinalRelease undoes whatever initialize had set up.
    made->ExternalRelease();
  }
  // initialize took a reference of its own, so this one is released on every path after the
  // connector was made.
  connector->ExternalRelease();
  return handed;
}

CDataStreamClient* CDataStreamClient::objectOf(IDataStream* stream) {
  // Steps back from the interface part to the object around it. The stream must be the IDataStream
  // part of a CDataStreamClient; for any other stream the result points at nothing meaningful.
  ORVAN_OFFSETOF_BEGIN
  const size_t part = offsetof(CDataStreamClient, m_xIDataStream);
  ORVAN_OFFSETOF_END
  return reinterpret_cast<CDataStreamClient*>(reinterpret_cast<char*>(stream) - part);
}

CDataStreamClient::CDataStreamClient() { increaseModuleUsage(__FILE__, __LINE__); }

CDataStreamClient::~CDataStreamClient() { decreaseModuleUsage(__FILE__, __LINE__); }

int CDataStreamClient::initialize(int write, ITarget* target, IPack* reply, CConnector* connector) {
  m_write = write;
  {
    std::lock_guard<std::mutex> guard(m_targetLock);
    m_target = target;
  }
  m_connector = connector;
  m_connector->ExternalAddRef();
  m_connector->useManagerOf(target);
  m_connector->setStream(this);
  if (!sizeBuffers()) return 0;
  // From here on a codec that is present means compressed messages: requestRead and writeBlock
  // choose their codes by it.
  if (CPrefs().getPrefBool(kprefRemoteStreamCompressionKey, 0) && !dsNewCodec(kWriteLevel, &m_codec)) return 0;
  int hasSize = 0;
  {
    // A reply without a size is an ordinary case, so the test for it must not leave an error
    // behind; the size is then asked for separately.
    CuerSilentScope silent;
    if (!reply || !succeeded(reply->hasKey(kdsSizeKey, &hasSize))) hasSize = 0;
  }
  u64 size = 0;
  if (!(hasSize ? dsGetOffset(reply, kdsSizeKey, &size) : askSize(&size))) return 0;
  m_size = size;
  // Only a stream that is not written gets the local file. Writes are carried over into the buffer
  // and the cache but not into that file, which would go on serving old bytes.
  return m_write || makeLocalFile();
}

int CDataStreamClient::sizeBuffers() {
  m_readBlockSize = blockSizeSetting(kprefRemoteReadBlockSizeKey);
  m_writeBlockSize = m_write ? blockSizeSetting(kprefRemoteWriteBlockSizeKey) : m_readBlockSize;
  m_bufferSize = std::max(m_readBlockSize, m_writeBlockSize);
  m_buffer = newBlockBuffer(m_bufferSize);
  if (m_buffer) return 1;
  // If the configured size cannot be allocated, the default is tried once. The block sizes change
  // together with the buffer, because no block may be larger than m_bufferSize.
  m_readBlockSize = m_writeBlockSize = m_bufferSize = kdsDefaultBlockSize;
  m_buffer = newBlockBuffer(m_bufferSize);
  return m_buffer ? 1 : uerNoError(kgdbErrOutOfMemory);
}

// The file is deleted only after m_localFile has been opened on it, since from then on all access
// goes through that stream.
int CDataStreamClient::makeLocalFile() {
  CInterfacePtr<IFileRef> file;
  return succeeded(createFileRefInstance(&file)) && succeeded(file->createAsTempFile(nullptr)) &&
         succeeded(file->openFile(kFileAccessWrite, &m_localFile)) && succeeded(file->deleteFile());
}

int CDataStreamClient::askSize(u64* size) {
  const CInterfacePtr<ITarget> server = target();
  if (!server) return uerNoError(kgdbErrStreamNotConnected);
  CInterfacePtr<IPack> reply;
  if (!succeeded(server->sendAndWait(kdsGetSizeCode, nullptr, nullptr, &reply, nullptr, kReplyTimeoutMs))) {
    // A failed exchange counts as the end of the connection, not only of this request.
    dropTarget();
    return 0;
  }
  return dsGetOffset(reply, kdsSizeKey, size);
}

void CDataStreamClient::OnFinalRelease() {
  // The flush comes first because it still needs the connector and the target to wait for its
  // answers. Its errors are lost here, so a caller who must know whether the data arrived has to
  // call flush before the last release.
  if (m_write) {
    CuerSilentScope silent;
    flush();
  }
  if (m_connector) {
    // The connector may outlive this object, so it has to forget the stream before the members
    // that its answers use are torn down.
    m_connector->setStream(nullptr);
    m_connector->ExternalRelease();
    m_connector = nullptr;
  }
  dropTarget();
  m_localFile = nullptr;
  m_codec = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Returns a counted copy, so that a send in progress keeps its target alive while another thread
// calls dropTarget.
CInterfacePtr<ITarget> CDataStreamClient::target() {
  std::lock_guard<std::mutex> guard(m_targetLock);
  return m_target;
}

void CDataStreamClient::dropTarget() {
  // Declared outside the locked block so that the reference is given up after m_targetLock is
  // free; the target's release then never runs under that lock.
  CInterfacePtr<ITarget> dropped;
  {
    std::lock_guard<std::mutex> guard(m_targetLock);
    dropped = m_target;
    m_target = nullptr;
  }
  // Waiters look at the connection again at once.
  m_readAnswered.notify_all();
  m_writeAnswered.notify_all();
}

int CDataStreamClient::requireConnection() {
  const CInterfacePtr<ITarget> server = target();
  int connected = 0;
  if (m_connector && server && succeeded(server->isConnected(&connected)) && connected) return 1;
  return uerNoError(kgdbErrStreamNotConnected);
}

// ---- Stream operations

int CDataStreamClient::getSize(u64* size) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  *size = m_size;
  return 1;
}

int CDataStreamClient::getPos(u64* position) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  *position = m_position;
  return 1;
}

int CDataStreamClient::setSize(u64 size) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  if (size != m_size) {
    const CInterfacePtr<ITarget> server = target();
    CInterfacePtr<IPack> request;
    if (!server) return uerNoError(kgdbErrStreamNotConnected);
    if (!succeeded(createRecPackInstance(&request)) || !dsPutOffset(request, kdsSizeKey, size)) return 0;
    // The server is asked before anything changes here, so a refused size leaves m_size, the
    // position and the buffer untouched.
    if (!succeeded(server->sendAndWait(kdsSetSizeCode, request, nullptr, nullptr, nullptr, kReplyTimeoutMs))) {
      dropTarget();
      return 0;
    }
  }
  m_size = size;
  m_position = std::min(m_position, size);
  // Cuts the buffer to the new end. With the buffer at 2000 holding 1000 bytes, a size of 2400
  // leaves 400 of them and a size of 1500 leaves none.
  if (m_bufferStart >= size) {
    m_bufferStart = 0;
    m_fill = 0;
  } else if (m_bufferStart + m_fill > size) {
    m_fill = u32(size - m_bufferStart);
  }
  return 1;
}

int CDataStreamClient::setPos(u64 position) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  // The end itself is a valid position, where a write appends.
  if (position > m_size) return uerNoError(kgdbErrInvalidArgument);
  m_position = position;
  return 1;
}

int CDataStreamClient::movePos(int64 distance) {
  u64 position = 0;
  getPos(&position);
  // Works backwards through unsigned wrap-around: from 10, a distance of -3 gives 7, while -20
  // gives a huge number that setPos refuses. getPos and setPos each take m_streamLock, so it must
  // not be held here.
  return setPos(position + u64(distance));
}

int CDataStreamClient::read(void* buffer, u64 count) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  // Comparing with what is left avoids the overflow that m_position + count could have. A read
  // beyond the end fails as a whole and delivers no part.
  if (m_position > m_size || count > m_size - m_position) return uerNoError(kgdbErrInvalidArgument);
  unsigned char* into = static_cast<unsigned char*>(buffer);
  while (count) {
    if (m_position < m_bufferStart || m_position >= m_bufferStart + m_fill) {
      if (!refill(m_position)) return 0;
    }
    const u64 offset = m_position - m_bufferStart;
    const u64 taken = std::min<u64>(count, m_fill - offset);
    std::memcpy(into, m_buffer.get() + offset, size_t(taken));
    into += taken;
    count -= taken;
    m_position += taken;
  }
  return 1;
}

int CDataStreamClient::write(const void* buffer, u64 count) {
  std::lock_guard<std::mutex> guard(m_streamLock);
  if (!m_write) return uerNoError(kgdbErrInvalidArgument);
  const unsigned char* from = static_cast<const unsigned char*>(buffer);
  while (count) {
    // A position past the buffer's bytes restarts it too, so that no gap
    // of bytes never read or written is sent.
    if (m_position < m_bufferStart || m_position > m_bufferStart + m_fill ||
        m_position >= m_bufferStart + m_writeBlockSize) {
      // The bytes gathered so far must go out before the buffer is given a new start, or they
      // would be lost.
      if (!sendBuffer()) return 0;
      m_bufferStart = m_position;
      m_fill = 0;
    }
    // With blocks of 1000, a buffer at 0 holding 300 bytes and 400 bytes written at 200, offset is
    // 200, all 400 fit and m_fill grows to 600. An overwrite inside the buffer leaves m_fill as it
    // is.
    const u64 offset = m_position - m_bufferStart;
    const u64 copied = std::min<u64>(count, m_writeBlockSize - offset);
    std::memcpy(m_buffer.get() + offset, from, size_t(copied));
    m_fill = u32(std::max<u64>(m_fill, offset + copied));
    m_dirty = 1;
    from += copied;
    count -= copied;
    m_position += copied;
  }
  m_size = std::max(m_size, m_position);
  return 1;
}

int CDataStreamClient::flush() {
  std::lock_guard<std::mutex> guard(m_streamLock);
  if (!m_write) return uerNoError(kgdbErrInvalidArgument);
  // Sending is not enough: the writes are known to have succeeded only when each has been
  // answered.
  return sendBuffer() && awaitAllAcknowledged();
}

// ---- Reading

int CDataStreamClient::refill(u64 position) {
  // Reading and writing share the buffer, so unsent bytes leave before it is filled with another
  // block.
  if (!sendBuffer()) return 0;
  // Blocks are aligned to the read block size. With blocks of 1000 and a size of 2600, position
  // 2500 lies in block 2, which starts at 2000 and holds 600 bytes.
  const u32 block = u32(position / m_readBlockSize);
  m_bufferStart = u64(block) * m_readBlockSize;
  m_fill = u32(std::min<u64>(m_readBlockSize, m_size - m_bufferStart));
  if (m_localFile) {
    const auto mapped = m_blockMap.find(block);
    // As long as blocks were stored in order, block k lies in slot k, so its offset in the stream
    // is also its offset in the file and no map is needed. If a local read fails, the block is
    // fetched as if it had never been stored.
    if (m_sequential && block < m_sequentialBlocks && readLocalBlock(m_bufferStart)) return 1;
    if (mapped != m_blockMap.end() && readLocalBlock(u64(mapped->second) * m_readBlockSize)) return 1;
  }
  if (!fetchBlock(m_bufferStart, m_fill)) {
    // The buffer already has its new start but not its bytes; an empty fill keeps read from taking
    // the old ones for them.
    m_fill = 0;
    return 0;
  }
  if (m_localFile) storeLocalBlock(block);
  return 1;
}

// Reads m_fill bytes, so refill must have set it for this block. A failure only means asking the
// server and is therefore kept silent.
int CDataStreamClient::readLocalBlock(u64 offset) {
  CuerSilentScope silent;
  return succeeded(m_localFile->setPos(offset)) && succeeded(m_localFile->read(m_buffer.get(), m_fill));
}

void CDataStreamClient::storeLocalBlock(u32 block) {
  u64 end = 0;
  bool stored = false;
  {
    CuerSilentScope silent;
    // Every slot is a whole block, so that slot k starts at k block sizes.
    stored = succeeded(m_localFile->getSize(&end)) && succeeded(m_localFile->setPos(end)) &&
             succeeded(m_localFile->write(m_buffer.get(), m_fill)) &&
             (m_fill == m_readBlockSize || succeeded(m_localFile->setSize(end + m_readBlockSize)));
  }
  const u32 slot = u32(end / m_readBlockSize);
  // The next block in order needs a count and no map entry.
  if (m_sequential && block == m_sequentialBlocks) {
    if (stored) ++m_sequentialBlocks;
    return;
  }
  if (m_sequential) {
    m_sequential = 0;
    if (!stored) return;
    // The first block out of order ends the run, and the stored ones move into the map. After
    // blocks 0 to 2, block 7 goes into slot 3, and the map holds 0, 1 and 2 under their own
    // numbers and 7 as 3.
    for (u32 k = 0; k < m_sequentialBlocks; ++k) m_blockMap[k] = k;
  }
  if (stored) m_blockMap[block] = slot;
}

int CDataStreamClient::fetchBlock(u64 position, u32 length) {
  // A cached block needs no server, also once the server has gone. A read
  // answered and then dropped by a write, or pushed out of the cache before
  // this thread took it, is asked for again.
  while (!takeCached(position, length, m_buffer.get())) {
    if (!target()) return uerNoError(kgdbErrStreamNotConnected);
    if (!requestRead(position, length) || !awaitRead(position)) return 0;
  }
  CuerSilentScope silent;
  // Asks ahead for the following blocks. The wanted block is already in m_buffer, so failures here
  // are ignored. With blocks of 1000 and a size of 4500, the block after 3000 is asked for with a
  // length of 500, and nothing starts at or beyond the end.
  for (int k = 1; k <= kReadAhead; ++k) {
    const u64 start = position + u64(k) * m_readBlockSize;
    if (start >= m_size) break;
    requestRead(start, u32(std::min<u64>(m_readBlockSize, m_size - start)));
  }
  return 1;
}

int CDataStreamClient::takeCached(u64 position, u32 length, unsigned char* into) {
  std::lock_guard<std::mutex> guard(m_cacheLock);
  for (tCacheEntry& entry : m_cache) {
    if (entry.length && entry.position == position && entry.length >= length) {
      // The stamp marks the latest use, and freeCacheEntry gives up the entry with the lowest one.
      // The bytes are copied under the lock because an arriving answer may reuse the entry right
      // afterwards.
      entry.stamp = ++m_useCounter;
      std::memcpy(into, entry.buffer.get(), length);
      return 1;
    }
  }
  return 0;
}

int CDataStreamClient::requestRead(u64 position, u32 length) {
  {
    // The cache is asked under the pending-read lock, which a completing
    // read holds until its block is in the cache: a block is never both
    // out of the slots and not yet cached.
    std::unique_lock<std::mutex> held(m_pendingLock);
    for (;;) {
      if (isCached(position, length) || isPending(position)) return 1;
      // Once a read has failed no block is asked for again: its answer
      // could come before anyone waits for it.
      if (m_readError.set) return m_readError.raise();
      if (m_pendingCount < kPendingSlots) break;
      if (!waitForAnswer(held, m_readAnswered)) return 0;
    }
    // A free slot is certain to exist, because m_pendingCount is below kPendingSlots and is
    // changed together with the slots under this lock.
    tPendingRead* const slot =
        std::find_if(std::begin(m_pending), std::end(m_pending), [](const tPendingRead& read) { return !read.inUse; });
    *slot = tPendingRead{1, position, length};
    ++m_pendingCount;
  }
  // The slot is taken before the request is sent, since an answer that finds no slot is thrown
  // away. The sending itself happens with m_pendingLock free.
  CInterfacePtr<IPack> request;
  const CInterfacePtr<ITarget> server = target();
  if (!server) return uerNoError(kgdbErrStreamNotConnected);
  if (succeeded(createRecPackInstance(&request)) && dsPutOffset(request, kdsPositionKey, position) &&
      succeeded(request->putLong(kdsSizeKey, int(length))) &&
      succeeded(server->sendAndForget(m_codec ? kdsCompressedReadCode : kdsReadCode, request, nullptr)))
    return 1;
  // Without a target, requireConnection fails, so threads waiting for answers give up instead of
  // waiting on.
  dropTarget();
  return 0;
}

bool CDataStreamClient::isCached(u64 position, u32 length) {
  std::lock_guard<std::mutex> guard(m_cacheLock);
  for (tCacheEntry& entry : m_cache) {
    if (entry.length && entry.position == position && entry.length >= length) {
      entry.stamp = ++m_useCounter;
      return true;
    }
  }
  return false;
}

bool CDataStreamClient::isPending(u64 position) {
  return std::any_of(std::begin(m_pending), std::end(m_pending),
                     [position](const tPendingRead& read) { return read.inUse && read.position == position; });
}

int CDataStreamClient::awaitRead(u64 position) {
  std::unique_lock<std::mutex> held(m_pendingLock);
  // Leaving this loop does not prove that the block is cached, as a write may have dropped the
  // read; fetchBlock therefore looks in the cache again.
  while (isPending(position)) {
    if (m_readError.set) return m_readError.raise();
    if (!waitForAnswer(held, m_readAnswered)) return 0;
  }
  return 1;
}

int CDataStreamClient::waitForAnswer(std::unique_lock<std::mutex>& held, std::condition_variable& arrived) {
  if (!requireConnection()) return 0;
  // When this thread has to handle events itself, the answer may be processed inside
  // handleNextEvent, which takes the same lock, so it must be released first. In both branches the
  // lock is free for a while, and callers have to test their condition again.
  if (m_connector->drivesEvents()) {
    held.unlock();
    m_connector->handleNextEvent();
    held.lock();
  } else {
    arrived.wait_for(held, kAnswerStep);
  }
  return 1;
}

// Always reports success to the sender. A failed answer is kept and raised later, in the thread
// that waits for it or makes the next request. Other codes are ignored.
tResultCode CDataStreamClient::handleAnswer(unsigned code, IPack* answer) {
  if (code == kdsReadCode || code == kdsCompressedReadCode) completeRead(code, answer);
  if (code == kdsWriteCode || code == kdsCompressedWriteCode) acknowledge(answer);
  return kcomSuccess;
}

void CDataStreamClient::completeRead(unsigned code, IPack* answer) {
  CuerSilentScope silent;
  std::lock_guard<std::mutex> guard(m_pendingLock);
  int failed = 0;
  if (!answer || !succeeded(answer->getBool(kdsErrorKey, &failed))) failed = 0;
  u64 position = 0;
  int length = 0;
  if (failed || !dsGetOffset(answer, kdsPositionKey, &position) || !succeeded(answer->getLong(kdsSizeKey, &length))) {
    // The first error stands: from now on requestRead refuses blocks that are neither cached nor
    // already pending, while cached ones can still be read.
    m_readError.keep(failed ? answer : nullptr, failed ? kgdbErrRemoteFailure : kgdbErrInvalidArgument);
    m_readAnswered.notify_all();
    return;
  }
  tPendingRead* const slot = std::find_if(std::begin(m_pending), std::end(m_pending), [position](const tPendingRead& read) {
    return read.inUse && read.position == position;
  });
  // Dropped by a write over it, or never asked: its bytes are not wanted.
  if (slot == std::end(m_pending)) return;
  int completed = 0;
  // The answer must have exactly the length asked for, and it must fit into a cache buffer.
  if (u32(length) == slot->length && slot->length <= m_bufferSize) {
    std::lock_guard<std::mutex> cacheGuard(m_cacheLock);
    tCacheEntry* const entry = freeCacheEntry();
    if (!entry) {
      m_readError.keep(nullptr, kgdbErrOutOfMemory);
    } else {
      // The entry counts as empty while its buffer is overwritten, so a block that cannot be
      // unpacked does not leave damaged bytes under the old position.
      entry->length = 0;
      completed = dsGetBlock(answer, code == kdsCompressedReadCode ? static_cast<ICodec*>(m_codec) : nullptr, entry->buffer.get(),
                             slot->length);
      if (completed) {
        entry->stamp = ++m_useCounter;
        entry->position = position;
        entry->length = slot->length;
      }
    }
  }
  if (!completed && !m_readError.set) m_readError.keep(nullptr, kgdbErrInvalidArgument);
  *slot = tPendingRead{};
  --m_pendingCount;
  m_readAnswered.notify_all();
}

// Buffers are allocated one at a time as they are needed; once all exist, the entry used longest
// ago is taken. Stamps of 7, 3 and 9 give up the second. The caller holds m_cacheLock.
CDataStreamClient::tCacheEntry* CDataStreamClient::freeCacheEntry() {
  tCacheEntry* chosen = nullptr;
  for (tCacheEntry& entry : m_cache) {
    if (!entry.buffer) {
      entry.buffer = newBlockBuffer(m_bufferSize);
      return entry.buffer ? &entry : nullptr;
    }
    if (!chosen || entry.stamp < chosen->stamp) chosen = &entry;
  }
  return chosen;
}

// ---- Writing

int CDataStreamClient::sendBuffer() {
  if (!m_dirty) return 1;
  // Cleared before sending, so a block that fails is not sent again by the next call. Its bytes
  // stay in the buffer for reading.
  m_dirty = 0;
  return writeBlock(m_bufferStart, m_buffer.get(), m_fill);
}

int CDataStreamClient::writeBlock(u64 position, const unsigned char* bytes, u32 length) {
  CInterfacePtr<IPack> request;
  if (!succeeded(createRecPackInstance(&request)) || !dsPutOffset(request, kdsPositionKey, position) ||
      !succeeded(request->putLong(kdsSizeKey, int(length))) || !dsPutBlock(request, m_codec, bytes, length))
    return 0;
  // Comes after the packing, so that a pack that cannot be made has no count to take back.
  if (!awaitWriteSlot()) return 0;
  const CInterfacePtr<ITarget> server = target();
  if (!server || !succeeded(server->sendAndForget(m_codec ? kdsCompressedWriteCode : kdsWriteCode, request, nullptr))) {
    {
      // No answer will come for a write that was not sent, so the count taken by awaitWriteSlot is
      // given back.
      std::lock_guard<std::mutex> guard(m_writeLock);
      --m_unacknowledged;
    }
    dropTarget();
    return server ? 0 : uerNoError(kgdbErrStreamNotConnected);
  }
  m_size = std::max(m_size, position + length);
  // Has to precede updateCache. An answer that arrived earlier is already cached and gets the new
  // bytes below; one that arrives later finds no slot. The other way round, old bytes could enter
  // the cache after the update.
  dropOverlappedReads(position, length);
  updateCache(position, bytes, length);
  return 1;
}

int CDataStreamClient::awaitWriteSlot() {
  std::unique_lock<std::mutex> held(m_writeLock);
  // Counted before it is sent, so that no more than five are ever out.
  if (!waitWhileUnacknowledged(held, kMaxUnacknowledgedWrites - 1)) return 0;
  ++m_unacknowledged;
  return 1;
}

int CDataStreamClient::awaitAllAcknowledged() {
  std::unique_lock<std::mutex> held(m_writeLock);
  return waitWhileUnacknowledged(held, 0);
}

// A kept write error fails this call even when nothing is outstanding, so one failed write makes
// the later writes and flush fail too.
int CDataStreamClient::waitWhileUnacknowledged(std::unique_lock<std::mutex>& held, int most) {
  while (m_unacknowledged > most) {
    if (m_writeError.set) return m_writeError.raise();
    if (!waitForAnswer(held, m_writeAnswered)) return 0;
  }
  return m_writeError.set ? m_writeError.raise() : 1;
}

void CDataStreamClient::acknowledge(IPack* answer) {
  CuerSilentScope silent;
  std::lock_guard<std::mutex> guard(m_writeLock);
  int failed = 0;
  if (answer && succeeded(answer->getBool(kdsErrorKey, &failed)) && failed)
    m_writeError.keep(answer, kgdbErrRemoteFailure);
  // A failed write is answered as well and counts down like any other. The test keeps a stray
  // answer from taking the count below zero.
  if (m_unacknowledged) --m_unacknowledged;
  m_writeAnswered.notify_all();
}

void CDataStreamClient::dropOverlappedReads(u64 position, u32 length) {
  std::lock_guard<std::mutex> guard(m_pendingLock);
  for (tPendingRead& read : m_pending) {
    if (!read.inUse || !overlaps(position, length, read.position, read.length)) continue;
    // Frees the slot, so the late answer is ignored. The wake-up below lets a thread waiting for
    // this block ask for it again.
    read = tPendingRead{};
    --m_pendingCount;
  }
  m_readAnswered.notify_all();
}

void CDataStreamClient::updateCache(u64 position, const unsigned char* bytes, u32 length) {
  std::lock_guard<std::mutex> guard(m_cacheLock);
  for (tCacheEntry& entry : m_cache) {
    if (!entry.length) continue;
    // The write starts at or before the entry. For an entry at 1000 with 600 bytes and a write of
    // 500 at 800, skipped is 200 and covered 300, so the entry's first 300 bytes are replaced. A
    // short entry may grow, up to the write block size, which fits its buffer.
    if (position <= entry.position) {
      const u64 skipped = entry.position - position;
      if (skipped >= length) continue;
      const u32 covered = u32(length - skipped);
      entry.length = std::max(entry.length, std::min(m_writeBlockSize, covered));
      std::memcpy(entry.buffer.get(), bytes + skipped, std::min(covered, entry.length));
    } else {
      const u64 offset = position - entry.position;
      // A write starting at or after the entry's end leaves it unchanged; it stays short, and a
      // request for more bytes goes to the server.
      if (offset >= entry.length) continue;
      // For an entry at 1000 with 600 bytes, a write of 500 at 1400 and blocks of 1000, offset is
      // 400, the length grows to 900 and all 500 bytes are copied.
      entry.length = std::max<u32>(entry.length, u32(std::min<u64>(m_writeBlockSize, length + offset)));
      std::memcpy(entry.buffer.get() + offset, bytes, size_t(std::min<u64>(length, entry.length - offset)));
    }
    entry.stamp = ++m_useCounter;
  }
}

// ---- Fast copy

int CDataStreamClient::copyTo(IDataStream* destination, IProgress* progress) {
  u64 size = 0;
  // The size is taken once, so bytes appended during the copy are not included. The lock is free
  // again before the copying starts.
  getSize(&size);
  return copyTo(0, size, destination, progress);
}

int CDataStreamClient::copyTo(u64 start, u64 count, IDataStream* destination, IProgress* progress) {
  const CInterfacePtr<ITarget> server = target();
  if (!server) return uerNoError(kgdbErrStreamNotConnected);
  if (!destination) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(destination->setSize(count)) || !succeeded(destination->setPos(0))) return 0;
  CInterfacePtr<IPack> request;
  if (!succeeded(createRecPackInstance(&request))) return 0;
  std::unique_ptr<unsigned char[]> block = newBlockBuffer(m_readBlockSize);
  if (!block) return uerNoError(kgdbErrOutOfMemory);
  // Each block is requested and awaited on its own, past the buffer, the cache and the stream's
  // position. Cancelling is noticed between blocks, and the destination then keeps its full size
  // with only the first blocks written.
  for (u64 done = 0; done < count;) {
    const u32 length = u32(std::min<u64>(m_readBlockSize, count - done));
    int canceled = 0;
    if (progress && succeeded(progress->getCanceled(&canceled)) && canceled) return uerNoError(kgdbErrUserCanceled);
    CInterfacePtr<IPack> reply;
    if (!dsPutOffset(request, kdsPositionKey, start + done) || !succeeded(request->putLong(kdsSizeKey, int(length))) ||
        !succeeded(server->sendAndWait(kdsReadNowCode, request, nullptr, &reply, nullptr, kReplyTimeoutMs)))
      return 0;
    int answered = 0;
    // A block of another length is an error and not a short read. No codec is passed, even when
    // the stream has one, because this message's bytes are taken as uncompressed.
    if (!reply || !succeeded(reply->getLong(kdsSizeKey, &answered)) || u32(answered) != length ||
        !dsGetBlock(reply, nullptr, block.get(), length))
      return uerNoError(kgdbErrInvalidArgument);
    if (!succeeded(destination->write(block.get(), length))) return 0;
    done += length;
    if (progress) {
      CuerSilentScope silent;
      progress->addValue(length);
    }
  }
  return 1;
}

// ---- What the tests look at

tDataStreamClientState CDataStreamClient::state() {
  std::lock_guard<std::mutex> guard(m_streamLock);
  return {m_readBlockSize, m_writeBlockSize, m_sequential, m_sequentialBlocks, m_blockMap.size(), m_localFile ? 1 : 0};
}

tDataStreamTransfers CDataStreamClient::transfers() {
  tDataStreamTransfers transfers = {0, 0, 0, target() ? 1 : 0};
  {
    // The two locks are taken one after the other, so the read and write numbers may stem from
    // slightly different moments.
    std::lock_guard<std::mutex> guard(m_pendingLock);
    transfers.pendingReads = m_pendingCount;
    transfers.usedSlots = int(std::count_if(std::begin(m_pending), std::end(m_pending),
                                            [](const tPendingRead& read) { return read.inUse; }));
  }
  std::lock_guard<std::mutex> guard(m_writeLock);
  transfers.unacknowledgedWrites = m_unacknowledged;
  return transfers;
}

// ---- Answer errors

void CDataStreamClient::tAnswerError::keep(IPack* answer, int numberWithoutPack) {
  // Keeps the first error only, as the later ones are often mere consequences of it.
  if (set) return;
  set = 1;
  number = numberWithoutPack;
  CuerSilentScope silent;
  if (answer) answer->getPack(kdsErrorPackKey, &pack);
}

int CDataStreamClient::tAnswerError::raise() const {
  CInterfacePtr<IOrvanErrorInfo> error;
  // Prefers the error that the server packed; without a pack, or if it cannot be rebuilt, the kept
  // number is raised. The error stays set, so each later call raises it again.
  if (pack && uerCreateErrorFromPack(pack, &error) && error) {
    uerSetErrorInfoAsError(error);
    return 0;
  }
  return uerNoError(number);
}

// ---- Interface parts

GDB_FORWARD_PART(CDataStreamClient, IDataStream, getSize, (u64 * size), (size))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, setSize, (u64 size), (size))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, getPos, (u64 * position), (position))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, setPos, (u64 position), (position))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, movePos, (int64 distance), (distance))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, read, (void* buffer, u64 count), (buffer, count))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, write, (const void* buffer, u64 count), (buffer, count))
GDB_FORWARD_PART(CDataStreamClient, IDataStream, flush, (), ())
GDB_FORWARD_PART(CDataStreamClient, IDataStreamFastCopy, copyTo, (IDataStream * destination, IProgress* progress),
                 (destination, progress))
GDB_FORWARD_PART(CDataStreamClient, IDataStreamFastCopy, copyTo,
                 (const unsigned long long& start, const unsigned long long& count, IDataStream* destination,
                  IProgress* progress),
                 (start, count, destination, progress))
