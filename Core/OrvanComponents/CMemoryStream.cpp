// The memory stream (CMemoryStream.h). While a read or write copies, the
// handle is locked so that its block cannot move.

#include "CMemoryStream.h"

#include <cstring>

#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Keeps a stream's bytes in one resizable handle, which reads and writes copy from and to at a
// common position that they then advance. Every change of size goes through setSize, also when a
// write runs past the end.
constexpr u64 kMaxSize = 0xFFFFFFFFu;

}  // namespace

CMemoryStream::~CMemoryStream() { ommDisposeHdl(m_handle); }

int CMemoryStream::getSize(u64* size) {
  *size = m_size;
  return 1;
}

int CMemoryStream::setSize(u64 size) {
  if (size > kMaxSize) return uerNoError(kcomsErrInvalidArgument);
  if (size == m_size) return 1;
  // Handles end below 4 GB; beyond that no memory routine is asked.
  if (size > kommMaxHandleSize) return uerNoError(kcomsErrCannotCreate);
  // A later size of 0 resizes the handle and keeps it.
  const int sized = m_handle ? ommResizeHdl(m_handle, u32(size)) : ommNewHdl(u32(size), 0, &m_handle);
  if (!sized) return uerNoError(kcomsErrCannotCreate);
  m_size = size;
  if (m_position > size) m_position = size;
  return 1;
}

int CMemoryStream::getPos(u64* position) {
  *position = m_position;
  return 1;
}

int CMemoryStream::setPos(u64 position) {
  if (position > m_size) return uerNoError(kcomsErrInvalidArgument);
  m_position = position;
  return 1;
}

// From position 10, a distance of -4 wraps round to 6, while -11 gives 2^64 - 1, which setPos
// refuses.
int CMemoryStream::movePos(int64 distance) { return setPos(m_position + u64(distance)); }

int CMemoryStream::read(void* buffer, u64 count) {
  // The subtraction cannot wrap, as the position never passes the size; position + count could.
  if (count > m_size - m_position) return uerNoError(kcomsErrInvalidArgument);
  // Must come before the lock, since an empty stream may have no handle.
  if (count == 0) return 1;
  CommHdlLock lock(m_handle);
  std::memcpy(buffer, lock.data() + m_position, size_t(count));
  m_position += count;
  return 1;
}

int CMemoryStream::write(const void* buffer, u64 count) {
  if (count > kMaxSize - m_position) return uerNoError(kcomsErrInvalidArgument);
  const u64 end = m_position + count;
  if (end > m_size && !setSize(end)) return 0;
  if (count == 0) return 1;
  CommHdlLock lock(m_handle);
  std::memcpy(lock.data() + m_position, buffer, size_t(count));
  m_position += count;
  return 1;
}

int CMemoryStream::flush() { return 1; }
