// Files by reference: existence, comparison, the open test, times, free
// space, and opening, creating and deleting.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include <cassert>
#include <string>

#include "CXString.h"
#include "ofiFileRef.h"
#include "ofiInternal.h"
#include "uerErrors.h"

namespace {

constexpr unsigned long long kMaxReportedSpace = 0xFFFFFFFFull;

// The folder of `path`: the text before its last "/", "/" when nothing is
// left.
std::string folderOf(const char* path) {
  std::string folder = path;
  const size_t slash = folder.rfind('/');
  folder.resize(slash == std::string::npos ? 0 : slash);
  return folder.empty() ? "/" : folder;
}

}  // namespace

unsigned long long ofiAvailableBytes(const struct statvfs& volume) {
  // Block counts are in units of the fragment size; file systems that leave
  // it 0 count in their block size.
  const unsigned long long unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
  return (unsigned long long)volume.f_bavail * unit;
}

int ofiFileExists(unsigned char** ref) {
  const int savedErrno = errno;
  CuerSilentScope silent;
  char path[kofiPathBufferSize];
  const int exists = ofiResolveUnixFileRef(ref, sizeof path, path);
  errno = savedErrno;
  return exists;
}

int ofiFilesEqual(unsigned char** a, unsigned char** b) {
  char first[kofiPathBufferSize], second[kofiPathBufferSize];
  if (!ofiResolveUnixFileRef(a, sizeof first, first) || !ofiResolveUnixFileRef(b, sizeof second, second)) return 0;
  if (strcmp(first, second) == 0) return 1;
  struct stat one, other;
  return ofiStatPath(first, &one) && ofiStatPath(second, &other) && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

int ofiFileIsOpen(unsigned char** ref, char* isOpen) {
  char path[kofiPathBufferSize];
  return ofiResolveUnixFileRef(ref, sizeof path, path) && ofiPathIsOpen(path, isOpen);
}

int ofiGetFileInfo(unsigned char** ref, tOfiFileInfo* info) {
  assert(info);
  char path[kofiPathBufferSize];
  struct stat status;
  if (!ofiResolveUnixFileRef(ref, sizeof path, path)) return 0;
  if (!ofiStatPath(path, &status)) return noFileErr(0, kofiErrIO, path);
  info->modificationTime = u32(status.st_mtime);
  return 1;
}

int ofiSetFileInfo(unsigned char** ref, tOfiFileInfo* info) {
  assert(info);
  char path[kofiPathBufferSize];
  if (!ofiResolveUnixFileRef(ref, sizeof path, path)) return 0;
  struct utimbuf times;
  times.actime = times.modtime = time_t(info->modificationTime);
  return utime(path, &times) == 0 ? 1 : 0;
}

int ofiGetFileVolSpace(unsigned char** ref, int* freeBytes) {
  assert(freeBytes);
  char path[kofiPathBufferSize];
  if (!ofiGetPathFromUnixFileRef(ref, sizeof path, path)) return 0;
  const std::string folder = folderOf(path);
  struct statvfs volume;
  const bool ok = ofiCallWithPath(folder.c_str(), [&](const char* name) { return statvfs(name, &volume) == 0; });
  if (!ok) return noFileErr(0, kofiErrIO, folder.c_str());
  const unsigned long long space = ofiAvailableBytes(volume);
  *freeBytes = int(u32(space > kMaxReportedSpace ? kMaxReportedSpace : space));
  return 1;
}

int ofiOpen(unsigned char** ref, int mode, int* fd) {
  char path[kofiPathBufferSize];
  return ofiResolveUnixFileRef(ref, sizeof path, path) && ofiOpenFile(CXString(path), mode, fd);
}

int ofiCreate(unsigned char** ref) {
  char path[kofiPathBufferSize];
  if (!ofiGetPathFromUnixFileRef(ref, sizeof path, path)) return 0;
  struct stat info;
  if (lstat(path, &info) == 0) {
    CXString param(path);
    return uerNoErrorParam(kofiErrExists, &param);
  }
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return noFileErr(0, kofiErrPermission, path);
  close(fd);
  return ofiUpdateFileRef(&ref);
}

int ufiCreateNewFile(const CXString& path) {
  const char* name = path.getCharBuf();
  if (!name) return 0;
  unlink(name);
  unsigned char** ref = nullptr;
  if (!ofiMakeUnixFileRef(name, &ref)) return 0;
  const int created = ofiCreate(ref);
  ofiDisposeFileRef(ref);
  return created;
}

int ofiDelete(unsigned char** ref) {
  char path[kofiPathBufferSize];
  if (!ofiResolveUnixFileRef(ref, sizeof path, path)) return 0;
  const bool ok = ofiCallWithPath(path, [](const char* name) { return unlink(name) == 0; });
  return noFileErr(ok, kofiErrPermission, path);
}

int ofiCreateDir(unsigned char** ref) {
  char path[kofiPathBufferSize];
  if (!ofiGetPathFromUnixFileRef(ref, sizeof path, path)) return 0;
  // The folders made through references hold the system's own files
  // (options, collections): only its user reads them.
  if (mkdir(path, 0700) != 0) return noFileErr(0, kofiErrPermission, path);
  return ofiUpdateFileRef(&ref);
}
