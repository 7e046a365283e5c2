// The file stream (CUnixFileStream.h). Reads and writes loop until the whole
// count is through: a short transfer goes on with the rest, and a resource
// that is temporarily unavailable is asked again at once, up to 10000
// times for one piece.
//
// Growing asks the file system for the blocks (fallocate), which costs
// nothing like writing them: a catalog's redo files are tens of megabytes.
// The blocks are really allocated, so a full disk fails the growth then,
// not a later write into the grown range.

#include "CUnixFileStream.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "CXString.h"
#include "comsHandOut.h"
#include "ommMemory.h"

namespace {

constexpr u64 kMaxPiece = SSIZE_MAX;
constexpr int kMaxCallsPerPiece = 10000;
constexpr u64 kZeroBlockSize = 32768;

// Calls `transfer(bytes, count)` (read or write) until `count` bytes went
// through; on failure records `error` with the system's error number.
template <class Byte, class Transfer>
int transferAll(Byte* bytes, u64 count, int error, Transfer transfer) {
  while (count != 0) {
    const size_t piece = size_t(std::min(count, kMaxPiece));
    errno = 0;
    ssize_t done = transfer(bytes, piece);
    for (int calls = 1; done == -1 && errno == EAGAIN && calls < kMaxCallsPerPiece; ++calls) {
      done = transfer(bytes, piece);
    }
    // 0 is the end of the file, with errno still 0.
    if (done <= 0) return uerNoErrorNative(error, errno);
    bytes += done;
    count -= u64(done);
  }
  return 1;
}

// The base library's open mode for openFileStream's `writable`.
int openMode(int writable) {
  if (writable == CUnixFileStream::kOwnFile) return kofiOwnReadWrite;
  return writable ? kofiReadWrite : kofiRead;
}

// Whether fallocate's failure means only that this file cannot have blocks
// reserved (its file system or its kind of file), so that writing zeros
// still grows it.
bool reservingUnsupported(int error) { return error == EOPNOTSUPP || error == ENOSYS || error == ENODEV; }

}  // namespace

CUnixFileStream::~CUnixFileStream() {
  if (m_fd < 0) return;
  ofiClose(m_fd);
  if (m_deleteOnClose) unlink(m_path);
}

int CUnixFileStream::open(const CXString& path, int writable, int deleteOnClose, IDataStream** out) {
  *out = nullptr;
  CUnixFileStream* const stream = new (std::nothrow) CUnixFileStream;
  if (!stream) return uerNoError(kcomsErrCannotCreate);
  if (!stream->openFileStream(path, writable, deleteOnClose)) {
    stream->ExternalRelease();
    return 0;
  }
  return comsHandOut(stream, IID_IDataStream, out);
}

int CUnixFileStream::openFileStream(const char* path, int writable, int deleteOnClose) {
  CXString text(path);
  int fd = -1;
  if (std::strlen(path) >= sizeof m_path || !ofiOpenFile(text, openMode(writable), &fd)) {
    return uerNoErrorParam(kcomsErrCannotOpen, &text);
  }
  if (m_fd >= 0) ofiClose(m_fd);
  m_fd = fd;
  m_position = 0;
  // Pipes and terminals have no positions: they are read and written in
  // order, and seeking them fails, as the system's seek would.
  m_sequential = lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE;
  m_writable = writable;
  m_deleteOnClose = deleteOnClose;
  std::strcpy(m_path, path);
  return 1;
}

int CUnixFileStream::openFileStream(const CXString& path, int writable, int deleteOnClose) {
  const char* const utf8 = path.getCharBuf();
  return utf8 && openFileStream(utf8, writable, deleteOnClose);
}

int CUnixFileStream::findEnd(u64* end) {
  // The descriptor's own offset is never read: only this tells the end.
  const off_t at = lseek(m_fd, 0, SEEK_END);
  if (at < 0) return uerNoError(kcomsErrSeekFailed);
  *end = u64(at);
  return 1;
}

int CUnixFileStream::seek(int64 offset, int whence, u64* reached) {
  if (m_fd < 0 || m_sequential) return uerNoError(kcomsErrSeekFailed);
  u64 base = whence == SEEK_CUR ? m_position : 0;
  if (whence == SEEK_END && !findEnd(&base)) return 0;
  if (offset < 0 ? u64(-(offset + 1)) >= base : u64(offset) > u64(INT64_MAX) - base) {
    return uerNoError(kcomsErrSeekFailed);
  }
  m_position = base + u64(offset);
  if (reached) *reached = m_position;
  return 1;
}

int CUnixFileStream::getSize(u64* size) {
  u64 end = 0;
  if (m_fd < 0) return uerNoError(kcomsErrSeekFailed);
  if (!findEnd(&end)) return 0;
  if (size) *size = end;
  return 1;
}

int CUnixFileStream::setSize(u64 size) {
  if (m_fd < 0 || !m_writable) return uerNoError(kcomsErrWriteFailed);
  u64 current = 0;
  if (!getSize(&current)) return 0;
  if (current > size) {
    u64 position = 0;
    if (!getPos(&position) || (position > size && !setPos(size))) return 0;
    return ftruncate(m_fd, off_t(size)) == 0 ? 1 : uerNoError(kcomsErrSeekFailed);
  }
  if (current == size) return 1;
  int reserved;
  do {
    reserved = fallocate(m_fd, 0, off_t(current), off_t(size - current));
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0) return 1;
  if (!reservingUnsupported(errno)) return uerNoErrorNative(kcomsErrWriteFailed, errno);
  return growByWriting(current, size);
}

int CUnixFileStream::growByWriting(u64 current, u64 size) {
  const u64 blockSize = std::min(size - current, kZeroBlockSize);
  void* zeros = nullptr;
  if (!ommNewPtr(u32(blockSize), &zeros)) return 0;
  u64 position = 0;
  const int remembered = getPos(&position);
  int grown = remembered && setPos(current);
  while (grown && current < size) {
    const u64 piece = std::min(size - current, blockSize);
    grown = write(zeros, piece);
    current += piece;  // meaningful only while writes succeed
  }
  if (remembered) setPos(position);
  ommDisposePtr(zeros);
  return grown;
}

int CUnixFileStream::getPos(u64* position) { return seek(0, SEEK_CUR, position); }

int CUnixFileStream::setPos(u64 position) { return seek(int64(position), SEEK_SET, nullptr); }

int CUnixFileStream::movePos(int64 distance) { return seek(distance, SEEK_CUR, nullptr); }

int CUnixFileStream::read(void* buffer, u64 count) {
  if (m_fd < 0) return uerNoError(kcomsErrReadFailed);
  return transferAll(static_cast<unsigned char*>(buffer), count, kcomsErrReadFailed, [&](unsigned char* bytes, size_t piece) {
    const ssize_t done = m_sequential ? ::read(m_fd, bytes, piece) : ::pread(m_fd, bytes, piece, off_t(m_position));
    if (done > 0) m_position += u64(done);
    return done;
  });
}

int CUnixFileStream::write(const void* buffer, u64 count) {
  if (m_fd < 0 || !m_writable) return uerNoError(kcomsErrWriteFailed);
  return transferAll(static_cast<const unsigned char*>(buffer), count, kcomsErrWriteFailed,
                     [&](const unsigned char* bytes, size_t piece) {
                       const ssize_t done = m_sequential ? ::write(m_fd, bytes, piece)
                                                         : ::pwrite(m_fd, bytes, piece, off_t(m_position));
                       if (done > 0) m_position += u64(done);
                       return done;
                     });
}

int CUnixFileStream::flush() {
  if (m_fd < 0 || !m_writable) return uerNoError(kcomsErrWriteFailed);
  // A failed sync means the data may not be on the device: callers such as
  // the redo journal count on it, so it is reported. Files that cannot be
  // synchronised at all (pipes, some devices) have nothing to force.
  if (fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) return uerNoErrorNative(kcomsErrWriteFailed, errno);
  return 1;
}
