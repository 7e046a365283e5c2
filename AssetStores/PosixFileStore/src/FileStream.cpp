// The fork stream (FileStream.h).

#include "FileStream.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <new>

#include "ModuleIdentity.h"
#include "platform/ufpCatalog.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

// Calls `transfer(bytes, count)` (read or write) until `count` bytes went
// through: 1, or 0 at the end of the file or on a failure other than an
// interruption.
template <class Byte, class Transfer>
int transferWhole(Byte* bytes, u32 count, Transfer transfer) {
  // A short transfer is continued, not failed: if 4 of 10 bytes went through, the next call gets
  // the pointer moved by 4 and a count of 6. A count of 0 makes no call and succeeds.
  while (count != 0) {
    const ssize_t done = transfer(bytes, count);
    // errno means something only after a negative result, so that is tested first; the same piece
    // is then tried again.
    if (done < 0 && errno == EINTR) continue;
    // Bytes moved before the failure stay moved, and the file position has advanced past them.
    if (done <= 0) return 0;
    bytes += done;
    count -= u32(done);
  }
  return 1;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CFileStream, COrvanTarget)
ORVAN_INTERFACE_PART(CFileStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFileStream, IDataStream)

CFileStream::CFileStream() { increaseModuleUsage(__FILE__, __LINE__); }

CFileStream::~CFileStream() {
  // -1 marks a stream whose fork was never opened, which has nothing to close.
  if (m_fd >= 0) ::close(m_fd);
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CFileStream::createStream(const char* path, int resourceFork, int write, IDataStream** out) {
  *out = nullptr;
  CFileStream* const stream = new (std::nothrow) CFileStream;
  if (!stream) return uerNoError(kOutOfMemory);
  const int opened = stream->openFileStream(path, resourceFork, write) &&
                     stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the creator's reference. After success the one taken by the query is left to the caller;
  // after a failed open or query this was the last one, and the stream goes, closing its
  // descriptor.
  stream->ExternalRelease();
  return opened;
}

int CFileStream::openFileStream(const char* path, int resourceFork, int write) {
  // Opening a second time would overwrite the first descriptor and leave it unclosed.
  assert(m_fd < 0);
  m_fd = ufpOpenFork(path, resourceFork, write);
  if (m_fd < 0) return 0;
  m_writable = write != 0;
  return 1;
}

int CFileStream::getSize(u64* size) {
  struct stat status;
  if (m_fd < 0 || fstat(m_fd, &status) != 0) return 0;
  *size = u64(status.st_size);
  return 1;
}

int CFileStream::setSize(u64 size) {
  // off_t is signed, so a size above INT64_MAX would turn negative in the cast below.
  if (m_fd < 0 || !m_writable || size > u64(INT64_MAX)) return 0;
  return ftruncate(m_fd, off_t(size)) == 0;
}

int CFileStream::getPos(u64* position) {
  if (m_fd < 0) return 0;
  // Moving by 0 from the current position reports it without changing it.
  const off_t reached = lseek(m_fd, 0, SEEK_CUR);
  if (reached < 0) return 0;
  *position = u64(reached);
  return 1;
}

int CFileStream::seek(int64 offset, int whence) { return m_fd >= 0 && lseek(m_fd, off_t(offset), whence) >= 0; }

// The range is tested before the cast, so a huge position fails instead of becoming a negative
// offset.
int CFileStream::setPos(u64 position) { return position <= u64(INT64_MAX) && seek(int64(position), SEEK_SET); }

int CFileStream::movePos(int64 distance) { return seek(distance, SEEK_CUR); }

int CFileStream::read(void* buffer, u64 count) {
  if (m_fd < 0) return 0;
  // 150000 bytes go as 65536, 65536 and 18928. When a later chunk fails, the earlier ones are
  // already in the buffer.
  for (u8* bytes = static_cast<u8*>(buffer); count != 0;) {
    const u32 chunk = u32(std::min<u64>(count, kChunkSize));
    if (!readChunk(bytes, chunk)) return 0;
    bytes += chunk;
    count -= chunk;
  }
  return 1;
}

int CFileStream::write(const void* buffer, u64 count) {
  if (m_fd < 0 || !m_writable) return 0;
  for (const u8* bytes = static_cast<const u8*>(buffer); count != 0;) {
    const u32 chunk = u32(std::min<u64>(count, kChunkSize));
    if (!writeChunk(bytes, chunk)) return 0;
    bytes += chunk;
    count -= chunk;
  }
  return 1;
}

// This class holds no bytes back, as write has already handed them to the system, so there is only
// the open state to answer.
int CFileStream::flush() { return m_fd >= 0; }

int CFileStream::readChunk(void* buffer, u32 count) {
  return transferWhole(static_cast<u8*>(buffer), count,
                       [this](u8* bytes, u32 rest) { return ::read(m_fd, bytes, rest); });
}

int CFileStream::writeChunk(const void* buffer, u32 count) {
  return transferWhole(static_cast<const u8*>(buffer), count,
                       [this](const u8* bytes, u32 rest) { return ::write(m_fd, bytes, rest); });
}

// Each forwarder finds the owning stream from its nested part, calls the class operation of the
// same name and turns its 1 or 0 into a result code. Parameters and arguments come in parentheses
// so that a list with commas stays one macro argument.
#define CFILE_STREAM_FORWARD(name, parameters, arguments) \
  int32 CFileStream::XIDataStream::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CFileStream, IDataStream);      \
    return comResultOf(pThis->name arguments);            \
  }
CFILE_STREAM_FORWARD(getSize, (u64 * size), (size))
CFILE_STREAM_FORWARD(setSize, (u64 size), (size))
CFILE_STREAM_FORWARD(getPos, (u64 * position), (position))
CFILE_STREAM_FORWARD(setPos, (u64 position), (position))
CFILE_STREAM_FORWARD(movePos, (int64 distance), (distance))
CFILE_STREAM_FORWARD(read, (void* buffer, u64 count), (buffer, count))
CFILE_STREAM_FORWARD(write, (const void* buffer, u64 count), (buffer, count))
CFILE_STREAM_FORWARD(flush, (), ())
#undef CFILE_STREAM_FORWARD
