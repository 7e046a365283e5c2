// Files by descriptor: opening, closing, reading, writing, positioning and
// sizing, and the list of files opened here that tells whether a file is
// open. Descriptors are moved to 256 and above; every file opened here
// carries an open-file-description lock, so that a second open of the same
// file, in this process or another, can see it.

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_map>

#include "CCthSimpleLock.h"
#include "CXString.h"
#include "ofiFiles.h"
#include "ofiInternal.h"
#include "oslSystemLog.h"
#include "uerErrors.h"

namespace {

// The system log's event that carries a text of its own ("%s").
constexpr int kLogRefusedEvent = 284;

// The files opened here, by descriptor, to the name each was opened by.
// Every open and close of every thread passes here: the lock is held for
// one insertion or removal only.
std::unordered_map<int, std::string> g_OpenFiles;

CCthSimpleLock& openFilesLock() {
  static CCthSimpleLock lock;
  return lock;
}

constexpr int kFirstHighDescriptor = 256;
constexpr int kMaxRetries = 10000;
constexpr off_t kMaxFileSize = 0xFFFFFFFE;
constexpr unsigned kZeroBlockSize = 4096;

// Moves `fd` to 256 or above; keeps it where it is when that fails. The
// copy closes on exec, as every descriptor opened here does.
int moveAboveLowDescriptors(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, kFirstHighDescriptor);
  if (high < 0) return fd;
  close(fd);
  return high;
}

// An open-file-description lock on the whole file: it belongs to this
// descriptor, not to the process, so it conflicts with every other open of
// the file. Fails (ignored by the caller) on a descriptor without write access.
void lockWholeFile(int fd) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  fcntl(fd, F_OFD_SETLK, &whole);
}

bool wholeFileLockedElsewhere(int fd) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}

// A descriptor on which the locks of other programs can be seen: opened
// for writing where the file allows it; a file this process may only read
// (on read-only media, say) is tested through a read-only descriptor, since
// a lock test needs no access right. -1 when neither opens.
int openLockProbe(const char* path) {
  int probe = -1;
  for (const int mode : {O_WRONLY, O_RDONLY}) {
    if (ofiCallWithPath(path, [&](const char* name) { return (probe = ::open(name, mode | O_CLOEXEC)) >= 0; })) return probe;
    if (errno != EACCES && errno != EROFS && errno != EPERM) break;
  }
  return -1;
}

bool hasWriteBit(const char* path) {
  struct stat info;
  if (!ofiStatPath(path, &info)) return false;
  if ((info.st_mode & 0222) != 0) return true;
  errno = 0;  // reported with the caller's default
  return false;
}

// Whether the open file `fd` is one the process may keep for itself: a
// regular file of the process's user. errno is 0 when it is not.
bool isOwnRegularFile(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  if (S_ISREG(info.st_mode) && info.st_uid == geteuid()) return true;
  errno = 0;
  return false;
}

// Moves `count` bytes with `step(done, remaining)` (a read or a write that
// returns its byte count), repeating steps that the system asked to repeat.
// The end of the data before `count` bytes fails with errno 0.
template <class Step>
bool transferAll(int count, Step step) {
  int retries = 0;
  for (size_t done = 0; done < size_t(count);) {
    const ssize_t moved = step(done, size_t(count) - done);
    if (moved > 0) {
      done += size_t(moved);
    } else if (moved < 0 && (errno == EAGAIN || errno == EINTR) && ++retries <= kMaxRetries) {
      continue;
    } else {
      if (moved == 0) errno = 0;
      return false;
    }
  }
  return true;
}

bool writeZeros(int fd, off_t count) {
  static const char zeros[kZeroBlockSize] = {};
  while (count > 0) {
    const int block = int(count < off_t(kZeroBlockSize) ? count : off_t(kZeroBlockSize));
    if (!transferAll(block, [&](size_t done, size_t left) { return write(fd, zeros + done, left); })) return false;
    count -= block;
  }
  return true;
}

// Forces the entry of `file` in its folder to disk; errno tells why not.
bool syncFolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  const int failure = errno;
  close(fd);
  errno = failure;
  return synced;
}

// Gives the new file `fd` the access of the file it replaces: its owner and
// group where the process may set them (else the group alone, else
// neither), then its mode, which a change of owner may have cut.
void takeAccessOf(int fd, const struct stat& replaced) {
  const bool taken = fchown(fd, replaced.st_uid, replaced.st_gid) == 0 || fchown(fd, uid_t(-1), replaced.st_gid) == 0;
  (void)taken;  // keeping the writer's ownership is the fallback, not a failure
  fchmod(fd, replaced.st_mode & 07777);
}

// Whether the open `fd` is a log this process may append to: a regular file
// of its user, under one name, that nobody else may read or write.
bool isPrivateLog(int fd) {
  struct stat info;
  return isOwnRegularFile(fd) && fstat(fd, &info) == 0 && info.st_nlink == 1 && (info.st_mode & 077) == 0;
}

void reportRefusedLog(const char* path, bool link) {
  const std::string text =
      std::string(link ? "A symbolic link stands in the place of the log file " : "The log file ") + path +
      (link ? "; it is not written" : " is no private regular file of this user; it is not written");
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  CXString event(text.c_str());
  oslReportEvent(koslWarning, kLogRefusedEvent, &event, nullptr);
}

}  // namespace

int ofiOpenFile(const CXString& path, int mode, int* fd) {
  assert(fd);
  static const int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR | O_NOFOLLOW};
  if (mode < kofiRead || mode > kofiOwnReadWrite) return uerNoError(kofiErrBadArgument);
  const char* name = path.getCharBuf();
  if (!name) return 0;
  const bool own = mode == kofiOwnReadWrite;
  if (mode != kofiRead && !own && !hasWriteBit(name)) return noFileErr(0, kofiErrPermission, name);

  int opened = -1;
  std::string openedName;
  const bool ok = ofiCallWithPath(name, [&](const char* candidate) {
    opened = open(candidate, kFlags[mode] | O_CLOEXEC);
    openedName = candidate;
    return opened >= 0;
  });
  if (!ok && own && (errno == ELOOP || errno == EISDIR)) errno = 0;  // a symbolic link or a folder
  if (!ok) return noFileErr(0, own ? kofiErrNotOwnFile : kofiErrPermission, name);
  if (own && !isOwnRegularFile(opened)) {
    const int failure = errno;
    close(opened);
    errno = failure;
    return noFileErr(0, kofiErrNotOwnFile, name);
  }
  opened = moveAboveLowDescriptors(opened);
  lockWholeFile(opened);

  bool listed = false;
  openFilesLock().lock();
  try {
    g_OpenFiles.insert_or_assign(opened, std::move(openedName));
    listed = true;
  } catch (const std::bad_alloc&) {
  }
  openFilesLock().unlock();
  if (!listed) {
    close(opened);
    return uerNoError(1000);
  }
  *fd = opened;
  return 1;
}

int ofiOpenLogDescriptor(const char* path, int truncate, int reportRefusal) {
  // Not emptied by the open: a file that is refused below keeps what it
  // holds. A named pipe in the log's place fails the open rather than
  // waiting for a reader.
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  // ENXIO: a named pipe that nobody reads.
  if (fd < 0 && errno != ENXIO) {
    const int error = errno;
    if (error == ELOOP && reportRefusal) reportRefusedLog(path, true);
    errno = error;
    return -1;
  }
  if (fd < 0 || !isPrivateLog(fd)) {
    if (fd >= 0) close(fd);
    if (reportRefusal) reportRefusedLog(path, false);
    errno = EPERM;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if ((flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) || (truncate && ftruncate(fd, 0) != 0)) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

FILE* ofiOpenLogFile(const char* path, int truncate) {
  const int fd = ofiOpenLogDescriptor(path, truncate, 1);
  if (fd < 0) return nullptr;
  FILE* const file = fdopen(fd, "a");
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

int ofiClose(int fd) {
  if (close(fd) != 0) return noFileErr(0, kofiErrIO, nullptr);
  openFilesLock().lock();
  g_OpenFiles.erase(fd);
  openFilesLock().unlock();
  return 1;
}

int ofiPathIsOpen(const char* path, char* isOpen) {
  assert(isOpen);
  const int savedErrno = errno;
  struct stat target;
  if (!ofiStatPath(path, &target)) return noFileErr(0, kofiErrNotFound, path);

  bool open = false;
  openFilesLock().lock();
  for (auto file = g_OpenFiles.begin(); file != g_OpenFiles.end() && !open; ++file) {
    struct stat listed;
    open = stat(file->second.c_str(), &listed) == 0 && listed.st_dev == target.st_dev && listed.st_ino == target.st_ino;
  }
  int result = 1;
  if (!open) {
    const int probe = openLockProbe(path);
    if (probe >= 0) {
      open = wholeFileLockedElsewhere(probe);
      close(probe);
    } else {
      result = noFileErr(0, kofiErrPermission, path);
    }
  }
  openFilesLock().unlock();
  *isOpen = open ? 1 : 0;
  errno = savedErrno;
  return result;
}

int ofiRead(int fd, int count, void* buffer) {
  if (count < 0) return uerNoError(kofiErrBadArgument);
  assert(buffer || count == 0);
  char* bytes = static_cast<char*>(buffer);
  const bool ok = transferAll(count, [&](size_t done, size_t left) { return read(fd, bytes + done, left); });
  return noFileErr(ok, kofiErrReadWrite, nullptr);
}

int ofiWrite(int fd, int count, const void* data) {
  if (count < 0) return uerNoError(kofiErrBadArgument);
  assert(data || count == 0);
  const char* bytes = static_cast<const char*>(data);
  if (transferAll(count, [&](size_t done, size_t left) { return write(fd, bytes + done, left); })) return 1;
  printf("ofiWrite: %d\n", errno);
  return noFileErr(0, kofiErrReadWrite, nullptr);
}

int ofiReplaceFile(const CXString& path, const void* data, u32 size) {
  return ofiReplaceFileWith(path, data, size, tofiReplaceOptions{});
}

int ofiReplaceOwnFile(const CXString& path, const void* data, u32 size) {
  tofiReplaceOptions options;
  options.ownFile = true;
  return ofiReplaceFileWith(path, data, size, options);
}

int ofiReplaceFileWith(const CXString& path, const void* data, u32 size, const tofiReplaceOptions& options) {
  assert(data || size == 0);
  const char* const name = path.getCharBuf();
  if (!name) return 0;
  struct stat existing;
  if (options.ownFile && lstat(name, &existing) == 0 &&
      !(S_ISREG(existing.st_mode) && existing.st_uid == geteuid())) {
    errno = 0;
    return noFileErr(0, kofiErrNotOwnFile, name);
  }
  char resolved[PATH_MAX];
  const std::string target = !options.ownFile && realpath(name, resolved) ? resolved : name;
  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temporary = target.substr(0, nameStart) + "." + target.substr(nameStart) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return noFileErr(0, kofiErrPermission, name);
  fd = moveAboveLowDescriptors(fd);
  struct stat replaced;
  if (options.keepAccess && stat(target.c_str(), &replaced) == 0) takeAccessOf(fd, replaced);

  const char* const bytes = static_cast<const char*>(data);
  constexpr u64 kMaxPiece = u64(1) << 30;
  bool ok = true;
  for (u64 done = 0; ok && done < size; done += kMaxPiece) {
    const int piece = int(std::min(size - done, kMaxPiece));
    ok = transferAll(piece, [&](size_t offset, size_t left) { return write(fd, bytes + done + offset, left); });
  }
  ok = ok && (!options.forceToDisk || fsync(fd) == 0);
  int failure = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok) {
    if (rename(temporary.c_str(), target.c_str()) == 0) {
      // A failure leaves the new file in place: ignored.
      if (options.forceToDisk) syncFolderOf(target);
      return 1;
    }
    failure = errno;
  }
  unlink(temporary.c_str());
  errno = failure;
  return noFileErr(0, kofiErrReadWrite, name);
}

int ofiSetPos(int fd, unsigned pos) { return noFileErr(lseek(fd, off_t(pos), SEEK_SET) >= 0, kofiErrIO, nullptr); }

int ofiGetPos(int fd, int* pos) {
  const off_t current = lseek(fd, 0, SEEK_CUR);
  if (current < 0) return noFileErr(0, kofiErrIO, nullptr);
  if (current > kMaxFileSize) return uerNoError(kofiErrIO);
  *pos = int(u32(current));
  return 1;
}

int ofiGetEOF(int fd, unsigned* size) {
  const off_t current = lseek(fd, 0, SEEK_CUR);
  if (current < 0) return uerNoError(kofiErrIO);
  const off_t end = lseek(fd, 0, SEEK_END);
  const bool restored = lseek(fd, current, SEEK_SET) == current;
  if (end < 0 || end > kMaxFileSize || !restored) return uerNoError(kofiErrIO);
  *size = unsigned(end);
  return 1;
}

int ofiReduceFile(int* fd, unsigned size) { return noFileErr(ftruncate(*fd, off_t(size)) == 0, kofiErrIO, nullptr); }

int ofiEnlargeFile(int fd, unsigned size) {
  const off_t current = lseek(fd, 0, SEEK_CUR);
  if (current < 0) return noFileErr(0, kofiErrIO, nullptr);
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return noFileErr(0, kofiErrIO, nullptr);
  if (end > off_t(size)) {
    lseek(fd, current, SEEK_SET);
    return uerNoError(kofiErrBadArgument);
  }
  const bool ok = writeZeros(fd, off_t(size) - end);
  const int savedErrno = errno;
  lseek(fd, current, SEEK_SET);
  errno = savedErrno;
  return noFileErr(ok, kofiErrIO, nullptr);
}

int ofiGetString(int fd, int size, char* line) {
  assert(size >= 1 && line);
  int length = 0;
  bool any = false;
  char byte;
  while (length < size - 1 && read(fd, &byte, 1) == 1) {
    any = true;
    if (byte == '\r') {
      line[length++] = '\n';
      char next;
      if (read(fd, &next, 1) == 1 && next != '\n') lseek(fd, -1, SEEK_CUR);
      break;
    }
    line[length++] = byte;
    if (byte == '\n') break;
  }
  line[length] = '\0';
  return any ? 1 : 0;
}

int ofiSyncFolderOf(const CXString& path) {
  const char* name = path.getCharBuf();
  if (!name) return 0;
  return noFileErr(syncFolderOf(name), kofiErrIO, name);
}

int ofiFlushFile() { return 1; }

int ofiAdjustDateTime() { return 1; }

int ofiCreateMemMapping(int fd, unsigned, long* mapping) {
  *mapping = fd;
  return 1;
}

int ofiCloseMemMapping(long) { return 1; }

int ofiMemMap(long, unsigned, unsigned, void**) { return 0; }

int ofiMemUnmap(void*, unsigned) { return 0; }

int ofiSyncMapping(void*, unsigned) { return 0; }
