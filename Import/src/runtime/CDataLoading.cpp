// The window buffer over a data stream (CDataLoading.h).

#include "CDataLoading.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>

#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoRoom = 1000;         // larger than the buffer, or no memory
constexpr int kErrorNotEnoughData = 2016;  // the data ends before

// The smallest buffer beyond the reserve that a stream is read with.
constexpr unsigned kMinimumBufferBeyondReserve = 5;

}  // namespace

CDataLoading::~CDataLoading() { CDataLoading::closeStream(); }

// After this the destructor's own call finds m_open false and returns at once.
void CDataLoading::OnFinalRelease() {
  closeStream();
  COrvanTarget::OnFinalRelease();
}

// ---- Opening and closing

int CDataLoading::openStream(IAssetAccess* access, unsigned char** cursor, unsigned reserve, unsigned bufferSize) {
  closeStream();
  CInterfacePtr<IDataStream> stream;
  if (!access || comFailed(access->getDataStream(0, &stream)) || !stream) return 0;
  if (!setStream(stream, cursor, reserve, bufferSize)) return 0;
  // Set last, because setStream clears the asset.
  m_assetAccess = access;
  return 1;
}

// The buffer must exceed the reserve by at least 5 bytes, and 0ull widens that sum so that it
// cannot wrap. Members and *cursor are set only after the first read succeeded, so a failure
// leaves the loader closed.
int CDataLoading::setStream(IDataStream* stream, unsigned char** cursor, unsigned reserve, unsigned bufferSize) {
  closeStream();
  u64 total = 0;
  CInterfacePtr<IDataStream> window;
  if (!stream || bufferSize < reserve + 0ull + kMinimumBufferBeyondReserve || comFailed(stream->getSize(&total)) ||
      comFailed(createSubStreamInstance(stream, 0, total, &window)) || comFailed(window->setPos(0))) {
    return 0;
  }
  // The buffer is never larger than the stream: 25 bytes read with a buffer of 10 leave
  // m_remaining at 15, while a stream of 8 gets a buffer of 8 and leaves 0.
  const unsigned size = unsigned(std::min<unsigned long long>(bufferSize, total));
  void* buffer = nullptr;
  if (!ommNewPtr(size, &buffer)) return 0;
  if (comFailed(window->read(buffer, size))) {
    ommDisposePtr(buffer);
    return 0;
  }
  // Reads go through the sub-stream; the original is kept for getOriginalDataStream and
  // getSubStream.
  m_stream = window;
  m_originalStream = stream;
  m_assetAccess = nullptr;
  m_totalSize = total;
  m_remaining = total - size;
  m_buffer = static_cast<unsigned char*>(buffer);
  m_bufferSize = size;
  m_reserve = reserve;
  m_ownsBuffer = true;
  m_open = true;
  *cursor = m_buffer;
  return 1;
}

// The whole block acts as a window with nothing remaining behind it, so no later step needs a
// stream. With ownsData set, closeStream releases the block with ommDisposePtr, so it must come
// from the matching allocator.
int CDataLoading::setData(unsigned char* data, unsigned size, unsigned char** cursor, int ownsData) {
  assert(data || size == 0);
  closeStream();
  m_stream = nullptr;
  m_originalStream = nullptr;
  m_assetAccess = nullptr;
  m_totalSize = size;
  m_remaining = 0;
  m_buffer = data;
  m_bufferSize = size;
  m_reserve = 0;
  m_ownsBuffer = ownsData != 0;
  m_open = true;
  *cursor = data;
  return 1;
}

// m_open guards against a second release, so repeated calls do no harm and also return 1.
int CDataLoading::closeStream() {
  if (!m_open) return 1;
  if (m_ownsBuffer) ommDisposePtr(m_buffer);
  m_buffer = nullptr;
  m_ownsBuffer = false;
  m_stream = nullptr;
  m_assetAccess = nullptr;
  m_open = false;
  return 1;
}

// ---- The window

bool CDataLoading::offsetInBuffer(const unsigned char* cursor, unsigned long long* offset) const {
  // Compared as addresses: a cursor outside the buffer is no pointer into it.
  const uintptr_t at = reinterpret_cast<uintptr_t>(cursor);
  const uintptr_t start = reinterpret_cast<uintptr_t>(m_buffer);
  // An offset equal to m_bufferSize is accepted: it is the cursor after the last buffered byte has
  // been used.
  if (!m_open || !cursor || at < start || at - start > m_bufferSize) return false;
  *offset = at - start;
  return true;
}

bool CDataLoading::readAt(unsigned long long pos, unsigned char* destination, unsigned long long count) {
  return !comFailed(m_stream->setPos(pos)) && !comFailed(m_stream->read(destination, count));
}

// Fills the whole buffer, so start may be at most the total size less the buffer size. With 100
// bytes in total, a buffer of 40 and start 50, 10 remain. m_remaining changes only after a good
// read, so after a failure windowStart() still names the old window.
bool CDataLoading::readWindow(unsigned long long start) {
  if (!readAt(start, m_buffer, m_bufferSize)) return false;
  m_remaining = m_totalSize - start - m_bufferSize;
  return true;
}

// Counts the bytes from an offset in the buffer to the end of the data, and stops at ULLONG_MAX
// instead of wrapping.
unsigned long long CDataLoading::bytesFrom(unsigned long long offset) const {
  const unsigned long long inBuffer = m_bufferSize - offset;
  return m_remaining > ULLONG_MAX - inBuffer ? ULLONG_MAX : inBuffer + m_remaining;
}

// A failed read may have left the buffer half overwritten. The old window is read again, and if
// that fails too the loader closes, so that no wrong bytes are handed out.
void CDataLoading::restoreWindow() {
  if (!readWindow(windowStart())) closeStream();
}

// ---- Position

int CDataLoading::getSize(unsigned long long* size) {
  if (!m_open) return 0;
  *size = m_totalSize;
  return 1;
}

// A closed loader or a cursor outside the buffer gives 0, the same as the start of the data.
unsigned long long CDataLoading::getPos(unsigned char** cursor) {
  unsigned long long offset = 0;
  return offsetInBuffer(*cursor, &offset) ? windowStart() + offset : 0;
}

int CDataLoading::setPos(const unsigned long long& pos, unsigned char** cursor) {
  if (!m_open) return 0;
  if (pos > m_totalSize) return uerNoError(kErrorNotEnoughData);
  const unsigned long long end = windowEnd();
  // A position inside the window is reused only if more than the reserve follows it there. The
  // test pos < end comes first and keeps end - pos from wrapping.
  const bool inWindow = pos >= windowStart() && pos < end && end - pos > m_reserve;
  if (!inWindow) {
    // Near the end the window is pulled back so that the buffer stays full: for position 90 of 100
    // and a buffer of 40 it starts at 60, with the cursor at offset 30. For data in memory this
    // always gives the present start, so the missing stream is never read.
    const unsigned long long start = std::min(pos, m_totalSize - m_bufferSize);
    if (start != windowStart() && !readWindow(start)) {
      restoreWindow();
      return 0;
    }
  }
  *cursor = m_buffer + (pos - windowStart());
  return 1;
}

int CDataLoading::skipBytes(unsigned char** cursor, const unsigned long long& count) {
  unsigned long long offset = 0;
  if (!offsetInBuffer(*cursor, &offset)) return 0;
  // Short skips go through the buffer; longer ones move the position without reading what lies
  // between.
  if (count < m_bufferSize) {
    if (!loadData(cursor, unsigned(count))) return 0;
    *cursor += count;
    return 1;
  }
  const unsigned long long pos = windowStart() + offset;
  // pos is at most the total size, so the difference does not wrap.
  if (count > m_totalSize - pos) return uerNoError(kErrorNotEnoughData);
  return setPos(pos + count, cursor);
}

int CDataLoading::hasEndReached(unsigned char** cursor) {
  // The end of the buffer is the end of the data only once the stream has nothing left to deliver.
  if (!m_open || m_remaining != 0) return 0;
  return reinterpret_cast<uintptr_t>(*cursor) >= reinterpret_cast<uintptr_t>(m_buffer) + m_bufferSize ? 1 : 0;
}

unsigned CDataLoading::getBytesInBuffer(unsigned char** cursor) {
  unsigned long long offset = 0;
  return offsetInBuffer(*cursor, &offset) ? unsigned(m_bufferSize - offset) : 0;
}

int CDataLoading::fillBuffer(unsigned char** cursor) {
  unsigned long long offset = 0;
  if (!offsetInBuffer(*cursor, &offset)) return 0;
  return loadData(cursor, unsigned(std::min<unsigned long long>(m_bufferSize, bytesFrom(offset))));
}

int CDataLoading::getBufferSize(unsigned* size) {
  *size = m_bufferSize;
  return 1;
}

// ---- Reading

int CDataLoading::loadData(unsigned char** cursor, unsigned count) {
  unsigned long long offset = 0;
  if (!offsetInBuffer(*cursor, &offset)) return 0;
  // The bytes asked for and the reserve must fit into the buffer together, as both are to lie
  // behind the cursor. The reserve may fall short at the end of the data; the bytes asked for may
  // not.
  if (count + 0ull + m_reserve > m_bufferSize) return uerNoError(kErrorNoRoom);
  if (bytesFrom(offset) < count) return uerNoError(kErrorNotEnoughData);
  const unsigned long long have = m_bufferSize - offset;
  if (have >= count + 0ull + m_reserve) return 1;

  // The bytes before the cursor make room for the next ones of the stream.
  const unsigned long long step = std::min(offset, m_remaining);
  // Here the stream is used up: count bytes are present, as checked above, and only the reserve is
  // incomplete.
  if (step == 0) return 1;
  // With a buffer of 40, the cursor at 30 and 60 bytes remaining, step is 30: the 10 unread bytes
  // move to the front, 30 new ones follow, and the cursor returns to the start.
  if (step < m_remaining) {
    std::memmove(m_buffer, m_buffer + offset, have);
    if (!readAt(windowEnd(), m_buffer + have, step)) {
      restoreWindow();
      return 0;
    }
    m_remaining -= step;
    *cursor = m_buffer;
  } else {
    // The last bytes of the stream: the buffer ends with them.
    std::memmove(m_buffer, m_buffer + step, m_bufferSize - step);
    // With the cursor at 30 and only 12 bytes remaining, the contents move down by 12, the last 12
    // bytes fill the end, and the cursor drops to 18, still on the same byte.
    if (!readAt(m_totalSize - step, m_buffer + m_bufferSize - step, step)) {
      restoreWindow();
      return 0;
    }
    m_remaining = 0;
    *cursor -= step;
  }
  return 1;
}

int CDataLoading::read(unsigned char** cursor, void* data, const unsigned long long& length) {
  unsigned long long offset = 0;
  if (!offsetInBuffer(*cursor, &offset)) return 0;
  // The full length is checked before anything is copied, so a read past the end consumes nothing.
  if (length > bytesFrom(offset)) return uerNoError(kErrorNotEnoughData);
  // A buffer no larger than the reserve serves nothing: loading a piece of
  // one byte then reports it.
  const unsigned long long largestPiece = m_bufferSize > m_reserve ? m_bufferSize - m_reserve : 1;
  unsigned char* out = static_cast<unsigned char*>(data);
  for (unsigned long long done = 0; done < length;) {
    // With a buffer of 40 and a reserve of 8, a read of 100 bytes runs in pieces of 32, 32, 32 and
    // 4. If a later piece fails, the cursor and the output keep the earlier ones.
    const unsigned piece = unsigned(std::min(length - done, largestPiece));
    if (!loadData(cursor, piece)) return 0;
    std::memcpy(out + done, *cursor, piece);
    *cursor += piece;
    done += piece;
  }
  return 1;
}

int CDataLoading::loadByte(unsigned char** cursor, unsigned char* value) { return read(cursor, value, sizeof *value); }

// The bytes are copied as they lie in the data, without any swap.
int CDataLoading::loadUWord(unsigned char** cursor, unsigned short* value) {
  return read(cursor, value, sizeof *value);
}

int CDataLoading::loadULong(unsigned char** cursor, unsigned* value) { return read(cursor, value, sizeof *value); }

// ---- The source

int CDataLoading::getAssetAccess(IAssetAccess** out) {
  *out = m_open ? static_cast<IAssetAccess*>(m_assetAccess) : nullptr;
  // Only openStream records an asset, so a loader set up with setStream or setData returns 0 here.
  // The caller receives a reference of its own and must release it.
  if (!*out) return 0;
  (*out)->AddRef();
  return 1;
}

int CDataLoading::getOriginalDataStream(IDataStream** out) {
  *out = m_open && m_stream ? static_cast<IDataStream*>(m_originalStream) : nullptr;
  if (!*out) return 0;
  (*out)->AddRef();
  return 1;
}

int CDataLoading::getSubStream(const unsigned long long& offset, const unsigned long long& length, IDataStream** out) {
  *out = nullptr;
  if (!m_open || !m_stream) return 0;
  // Checking offset first keeps the subtraction from wrapping. A range of length 0 at the very end
  // passes.
  if (offset > m_totalSize || length > m_totalSize - offset) return uerNoError(kErrorNotEnoughData);
  return comFailed(createSubStreamInstance(m_originalStream, offset, length, out)) ? 0 : 1;
}
