// Byte ranges of a data stream moved in place (StreamRanges.h), and the
// saved tail that undoes a failed edit.
//
// Relies on the components factory for the temporary file of a large tail.

#include "StreamRanges.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "IFileRef.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Largest piece moved at once; it bounds the buffer however long the range is.
constexpr u64 kChunk = 65536;
constexpr int kErrorOutOfMemory = 1000;

// Returns null instead of throwing when memory is short, after reporting the error. A size of 0
// still gets one byte, so null always means failure.
std::unique_ptr<u8[]> newBuffer(u64 size) {
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[size ? size : 1]);
  if (!buffer) uerNoError(kErrorOutOfMemory);
  return buffer;
}

bool readAt(IDataStream* stream, u64 offset, u8* buffer, u64 count) {
  return stream->setPos(offset) == kcomSuccess && stream->read(buffer, count) == kcomSuccess;
}

// A count of 0 never reaches write(), so `buffer` may be null then.
bool writeAt(IDataStream* stream, u64 offset, const void* buffer, u64 count) {
  return stream->setPos(offset) == kcomSuccess && (count == 0 || stream->write(buffer, count) == kcomSuccess);
}

// flush() stands first so that it runs even after a failed edit; the result is still false in that
// case.
bool flushed(IDataStream* stream, bool ok) { return stream->flush() == kcomSuccess && ok; }

bool sizeOf(IDataStream* stream, u64* size) { return stream->getSize(size) == kcomSuccess; }

// Copies `length` bytes from `source` at `from` to `destination` at `to`,
// front to back, in chunks.
bool copyForward(IDataStream* source, u64 from, IDataStream* destination, u64 to, u64 length, u8* buffer) {
  for (u64 done = 0; done < length;) {
    const u64 count = std::min(kChunk, length - done);
    if (!readAt(source, from + done, buffer, count) || !writeAt(destination, to + done, buffer, count)) return false;
    done += count;
  }
  return true;
}

}  // namespace

// Both ranges must lie inside the present size: the stream is never lengthened here, and a caller
// that needs room sets the size first. The ranges may overlap.
bool streamCopyBytes(IDataStream* stream, u64 from, u64 to, u64 length) {
  if (from == to) return true;
  u64 size = 0;
  if (!sizeOf(stream, &size) || from > size || to > size || length > size - from || length > size - to) return false;
  const std::unique_ptr<u8[]> buffer = newBuffer(std::min(length, kChunk));
  if (!buffer) return false;
  bool ok = true;
  // Moving towards the start, front to back is the order that reads each byte before it is
  // overwritten.
  if (from > to) {
    ok = copyForward(stream, from, stream, to, length, buffer.get());
  } else {
    // Towards the end: back to front, so that no byte is overwritten before
    // it is read.
    for (u64 left = length; ok && left > 0;) {
      const u64 count = std::min(kChunk, left);
      left -= count;
      ok = readAt(stream, from + left, buffer.get(), count) && writeAt(stream, to + left, buffer.get(), count);
    }
  }
  return flushed(stream, ok);
}

bool streamDeleteBytes(IDataStream* stream, u64 offset, u64 length) {
  u64 size = 0;
  if (!sizeOf(stream, &size) || offset > size) return false;
  // A range that reaches or passes the end leaves nothing to move, so cutting the stream is
  // enough.
  if (length >= size - offset) return flushed(stream, stream->setSize(offset) == kcomSuccess);
  // The tail is moved before the size shrinks, or its end would be lost. Deleting 30 bytes at 20
  // from a stream of 100 moves 50 bytes from 50 to 20 and leaves 70.
  const bool ok = streamCopyBytes(stream, offset + length, offset, size - offset - length) &&
                  stream->setSize(size - length) == kcomSuccess;
  return flushed(stream, ok);
}

// With null `data` the gap is opened but not filled, and keeps whatever bytes were there;
// streamReplaceBytes uses this and writes the content itself.
bool streamInsertBytes(IDataStream* stream, u64 offset, const void* data, u64 length) {
  u64 size = 0;
  if (!sizeOf(stream, &size) || offset > size || length > UINT64_MAX - size) return false;
  bool ok = true;
  if (offset < size && length > 0) {
    // The stream grows first because streamCopyBytes refuses a target beyond the end. An insertion
    // at the very end skips this, and the write alone extends the stream.
    ok = stream->setSize(size + length) == kcomSuccess && streamCopyBytes(stream, offset, offset + length, size - offset);
  }
  if (ok && data) ok = writeAt(stream, offset, data, length);
  return flushed(stream, ok);
}

// Adjusts the end of the old range, then overwrites all of it. At offset 100, going from 10 bytes
// to 4 deletes the 6 bytes at 104; going from 4 to 10 opens 6 bytes there.
bool streamReplaceBytes(IDataStream* stream, u64 offset, u64 oldLength, const void* data, u64 newLength) {
  bool ok = true;
  if (newLength < oldLength) {
    ok = streamDeleteBytes(stream, offset + newLength, oldLength - newLength);
  } else if (newLength > oldLength) {
    ok = streamInsertBytes(stream, offset + oldLength, nullptr, newLength - oldLength);
  }
  if (ok) ok = writeAt(stream, offset, data, newLength);
  return flushed(stream, ok);
}

// ---- CStreamTailBackup

CStreamTailBackup::~CStreamTailBackup() { discard(); }

// Can be called repeatedly; save() starts with it. The spool stream is let go before its file is
// deleted.
void CStreamTailBackup::discard() {
  m_bytes.reset();
  m_spool = nullptr;
  if (m_file) m_file->deleteFile();
  m_file = nullptr;
  m_stream = nullptr;
}

// Must be called before the edit. Only bytes from `offset` on are kept, so restore() can't undo
// changes made before that point.
bool CStreamTailBackup::save(IDataStream* stream, u64 offset) {
  discard();
  u64 size = 0;
  if (!sizeOf(stream, &size) || offset > size) return false;
  // Set before the copy, since saveToFile reads the source and offset from these members.
  m_stream = stream;
  m_offset = offset;
  m_size = size;
  const u64 length = size - offset;
  const bool saved = length > m_memoryLimit ? saveToFile(length)
                                            : (m_bytes = newBuffer(length)) && readAt(stream, offset, m_bytes.get(), length);
  if (!saved) discard();
  return saved;
}

// Stops at the first step that fails and cleans up nothing itself; save() then calls discard().
bool CStreamTailBackup::saveToFile(u64 length) {
  const std::unique_ptr<u8[]> buffer = newBuffer(std::min(length, kChunk));
  return buffer && createFileRefInstance(&m_file) == kcomSuccess && m_file->createAsTempFile(nullptr) == kcomSuccess &&
         m_file->openFile(kFileAccessReadWrite, &m_spool) == kcomSuccess && m_spool &&
         copyForward(m_stream, m_offset, m_spool, 0, length, buffer.get());
}

// Needs a successful save() before it. The saved tail is not used up, so the call can be repeated
// until discard().
bool CStreamTailBackup::restore() {
  assert(m_stream);
  const u64 length = m_size - m_offset;
  bool ok = true;
  if (m_spool) {
    const std::unique_ptr<u8[]> buffer = newBuffer(std::min(length, kChunk));
    ok = buffer && copyForward(m_spool, 0, m_stream, m_offset, length, buffer.get());
  } else {
    ok = writeAt(m_stream, m_offset, m_bytes.get(), length);
  }
  // Cuts off what the edit added. With a tail saved at 100 from a stream of 160 that grew to 200,
  // 60 bytes are written back at 100 and the size returns to 160.
  ok = ok && m_stream->setSize(m_size) == kcomSuccess;
  return flushed(m_stream, ok);
}
