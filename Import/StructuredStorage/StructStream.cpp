// A compound file's stream as an IDataStream (StructStream.h).

#include "StructStream.h"

#include <algorithm>
#include <new>

#include "AllocationTable.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// Passed to uerNoError when the stream object itself cannot be allocated.
constexpr u32 kOutOfMemory = 1000;

}  // namespace

// Queries for IID_IDataStream are answered with the embedded part m_xIDataStream, whose methods
// forward to the object's own.
ORVAN_BEGIN_INTERFACE_MAP(CStructStream, COrvanTarget)
ORVAN_INTERFACE_PART(CStructStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStructStream, IDataStream)

CStructStream::CStructStream() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the count raised in the constructor, so a stream whose initialize failed is counted out
// again as well.
CStructStream::~CStructStream() { decreaseModuleUsage(__FILE__, __LINE__); }

// The out pointer is cleared first, so a caller sees null after a failure. On success it receives
// the embedded interface part, and the object's first reference passes to the caller.
int CStructStream::createStream(IInternalStorage* storage, u32 start, u32 size, int mainTable, int writable,
                                int holdsStorage, IDataStream** stream) {
  *stream = nullptr;
  CStructStream* const object = new (std::nothrow) CStructStream();
  if (!object) return uerNoError(kOutOfMemory), 0;
  if (!object->initialize(storage, start, size, mainTable, writable, holdsStorage)) {
    // Gives up the first reference instead of deleting the object, so destruction takes the usual
    // counted route and also drops a storage already held.
    object->ExternalRelease();
    return 0;
  }
  *stream = &object->m_xIDataStream;
  return 1;
}

int CStructStream::initialize(IInternalStorage* storage, u32 start, u32 size, int mainTable, int writable,
                              int holdsStorage) {
  // With the flag off m_storage stays null, and the caller must see to it that the storage
  // outlives this stream, because m_table points into it.
  if (holdsStorage) m_storage = storage;
  m_size = size;
  m_writable = writable != 0;
  CBAT* table = nullptr;
  const tResultCode found = mainTable ? storage->getMainBat(&table) : storage->getBat(size, &table);
  if (found != kcomSuccess) return 0;
  m_table = table;
  // An empty stream succeeds with no blocks listed, whatever its start block says, and even when
  // the table found above is null.
  if (size == 0) return 1;
  // A small stream in a file without a mini stream has no table to be read
  // through.
  return m_table && m_table->getBlockIndicesOfStream(start, size, &m_blocks);
}

tResultCode CStructStream::getSize(u64* size) {
  *size = m_size;
  return kcomSuccess;
}

tResultCode CStructStream::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CStructStream::setPos(u64 position) {
  // The end itself is a valid position: with a size of 100, setPos(100) succeeds and 101 fails.
  // The check also makes the narrowing to 32 bits lossless.
  if (position > m_size) return kcomFailure;
  m_position = u32(position);
  return kcomSuccess;
}

tResultCode CStructStream::movePos(int64 distance) {
  // Computed signed, so that a step back past the start shows up as a negative target: from
  // position 10, a distance of -11 gives -1 and is refused.
  const int64 target = int64(m_position) + distance;
  if (target < 0 || u64(target) > m_size) return kcomFailure;
  m_position = u32(target);
  return kcomSuccess;
}

template <class Piece>
int CStructStream::forEachPiece(u64 count, Piece piece) const {
  // With blocks of 512 bytes, position 500 and a count of 600, the pieces are 12 bytes at offset
  // 500 of the first block, 512 of the second and 76 of the third. m_position is not changed here,
  // so two passes see the same pieces.
  const u32 blockSize = m_table->getBlockSize();
  u64 done = 0;
  while (done < count) {
    const u64 at = m_position + done;
    const u32 offset = u32(at % blockSize);
    const u32 take = u32(std::min<u64>(count - done, blockSize - offset));
    if (!piece(m_blocks[at / blockSize], offset, done, take)) return 0;
    done += take;
  }
  return 1;
}

tResultCode CStructStream::read(void* buffer, u64 count) {
  if (u64(m_position) + count > m_size) return kcomFailure;
  // An empty stream has no blocks and no table to find them in.
  if (count == 0) return kcomSuccess;
  const u32 blockSize = m_table->getBlockSize();
  u8* const out = static_cast<u8*>(buffer);
  // Blocks that follow one another in the data stream are read in one
  // piece: writers lay most streams down that way.
  for (u64 done = 0; done < count;) {
    const u64 at = m_position + done;
    const u64 index = at / blockSize;
    const u32 first = m_blocks[index];
    u64 take = std::min<u64>(count - done, blockSize - at % blockSize);
    u32 run = 1;
    // The bytes still wanted are tested first, which keeps the index inside m_blocks; the test
    // against 0 ends a run whose next block number would wrap. With blocks 7, 8, 9, 20 of 512
    // bytes, reading 2000 bytes from position 100 takes 1436 bytes as a run of three, then 564
    // from block 20.
    while (done + take < count && first + run != 0 && m_blocks[index + run] == first + run) {
      take += std::min<u64>(count - done - take, blockSize);
      ++run;
    }
    if (!m_table->getBlockData(first, run, u32(at % blockSize), out + done, u32(take))) return kcomFailure;
    done += take;
  }
  // Moved after the last run has succeeded. A failure part way may have filled some of the buffer,
  // but the position is unchanged.
  m_position += u32(count);
  return kcomSuccess;
}

tResultCode CStructStream::write(const void* data, u64 count) {
  // Tested before the zero count, so even an empty write to a read-only stream is refused.
  if (!m_writable || u64(m_position) + count > m_size) return kcomFailure;
  if (count == 0) return kcomSuccess;
  const u8* const in = static_cast<const u8*>(data);
  // Every piece is checked against the file's end before the first is
  // written, so a refused write changes nothing.
  const auto fits = [&](u32 block, u32 offset, u64, u32 take) { return m_table->fitsBlockData(block, offset, take); };
  const auto put = [&](u32 block, u32 offset, u64 done, u32 take) {
    return m_table->writeBlockData(block, offset, in + done, take);
  };
  // The order matters: the second pass starts after the first has accepted all pieces.
  if (!forEachPiece(count, fits) || !forEachPiece(count, put)) return kcomFailure;
  m_position += u32(count);
  return kcomSuccess;
}

// Holds no data back itself, so the answer just tells whether the stream is writable.
tResultCode CStructStream::flush() { return m_writable ? kcomSuccess : kcomFailure; }

int32 CStructStream::XIDataStream::getSize(u64* size) {
  // The prologue derives pThis, the enclosing CStructStream, from the address of this embedded
  // part; the other forwarding methods do the same.
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->getSize(size);
}

int32 CStructStream::XIDataStream::setSize(u64) { return kcomNotImplemented; }

int32 CStructStream::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->getPos(position);
}

int32 CStructStream::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->setPos(position);
}

int32 CStructStream::XIDataStream::movePos(int64 distance) {
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->movePos(distance);
}

int32 CStructStream::XIDataStream::read(void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->read(buffer, count);
}

int32 CStructStream::XIDataStream::write(const void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->write(buffer, count);
}

int32 CStructStream::XIDataStream::flush() {
  ORVAN_METHOD_PROLOGUE(CStructStream, IDataStream);
  return pThis->flush();
}
