// The files of one version of an asset: "<8 digits>.data", ".rsrc" and
// ".info" in the asset folder, and the folder "<8 digits>" of a container
// asset's version (VaultFunctionsU.h).

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "VaultErrors.h"
#include "VaultFunctionsU.h"
#include "ofiFiles.h"

namespace {

// Indexed by tAssetFileType, so the order must follow that enumeration; vfDeleteAssetVersion walks
// the same list.
constexpr const char* kExtensions[] = {".data", ".rsrc", ".info"};
constexpr size_t kMaxPathBytes = 1023;

const char* extensionOf(tAssetFileType kind) {
  // The cast turns a negative kind into a large number, so one comparison covers both ends. A kind
  // outside the list gives no extension, which is the name of the version's folder.
  return unsigned(kind) < 3 ? kExtensions[unsigned(kind)] : "";
}

// "<folder>/<8 digits><extension>", or false when it exceeds the path limit.
bool versionPath(const osFileSpec& folder, unsigned int version, const char* extension, osFileSpec* out) {
  char tail[32];
  // Version 7 with ".data" gives "/00000007.data". Eight digits are a minimum: the largest version
  // has ten, and still fits the buffer with its extension.
  std::snprintf(tail, sizeof tail, "/%.8u%s", version, extension);
  const std::string path = folder.getUTF8String() + tail;
  if (path.size() > kMaxPathBytes) return false;
  out->setChars(path.c_str());
  return true;
}

bool exists(const CXString& path, struct stat* info) {
  CXString disk;
  return getDecomposedPath(path, &disk) && ::stat(disk.getCharBuf(), info) == 0;
}

// Reads or writes exactly `size` bytes, across short transfers.
bool readAll(int fd, char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t done = ::read(fd, buffer, size);
    // A result of 0 is the end of the file, so a source shorter than expected fails here and does
    // not loop forever.
    if (done <= 0) return false;
    buffer += done;
    size -= size_t(done);
  }
  return true;
}

bool writeAll(int fd, const char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, buffer, size);
    if (done <= 0) return false;
    buffer += done;
    size -= size_t(done);
  }
  return true;
}

bool copyContent(int from, int to) {
  struct stat info;
  if (::fstat(from, &info) != 0) return false;
  char block[4096];
  // The size is taken once at the start: 10000 bytes go as 4096, 4096 and 1808, and bytes appended
  // meanwhile are not copied. An empty source copies nothing and succeeds.
  for (off_t left = info.st_size; left > 0;) {
    const size_t count = left < off_t(sizeof block) ? size_t(left) : sizeof block;
    if (!readAll(from, block, count) || !writeAll(to, block, count)) return false;
    left -= off_t(count);
  }
  return true;
}

}  // namespace

int vfGetAssetVersionFile(const osFileSpec& folder, unsigned int version, tAssetFileType kind, int create,
                          osFileSpec* out) {
  osFileSpec path;
  if (!versionPath(folder, version, extensionOf(kind), &path)) return 0;
  struct stat info;
  if (exists(path, &info)) {
    *out = path;
    return 1;
  }
  // A missing file is an ordinary answer when not creating, so no error is recorded for it.
  if (!create) return 0;
  // Without O_TRUNC, a file that appeared since the check above keeps its content.
  const int fd = ::open(path.getCharBuf(), O_WRONLY | O_CREAT | O_CLOEXEC, kvFileMode);
  if (fd < 0) return vaultSystemError(kvErrCannotCreateFile, nullptr, errno);
  ::close(fd);
  *out = path;
  return 1;
}

// Results are ignored, since a version need not have all three files and only a container asset
// has the folder.
void vfDeleteAssetVersion(const osFileSpec& folder, unsigned int version) {
  for (const char* extension : kExtensions) {
    osFileSpec file;
    if (versionPath(folder, version, extension, &file)) vfDeleteAssetVersionFile(file);
  }
  osFileSpec versionFolder;
  if (versionPath(folder, version, "", &versionFolder) && vfFolderExists(versionFolder)) {
    ofiDeleteFolder(CXString(vfDiskPath(versionFolder).c_str()));
  }
}

int vfDeleteAssetVersionFile(const osFileSpec& file) { return ::unlink(vfDiskPath(file).c_str()) == 0; }

int vfCopyFile(const osFileSpec& source, const osFileSpec& target, int deleteSource) {
  const std::string sourcePath = vfDiskPath(source);
  const int from = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return 0;
  const int to = ::open(vfDiskPath(target).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kvFileMode);
  if (to < 0) {
    ::close(from);
    return 0;
  }
  const bool copied = copyContent(from, to);
  // A write error can first show when the file is closed, so the close counts as part of the copy.
  // The source is deleted only after both succeeded; a failed copy may leave a partial target.
  const bool closed = ::close(to) == 0;
  ::close(from);
  if (!copied || !closed) return 0;
  if (deleteSource) ::unlink(sourcePath.c_str());
  return 1;
}
