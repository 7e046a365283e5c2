// The Linux form of the catalog, fork and comment services
// (ufpCatalog.h), over statx, open and the extended attributes.

#include "ufpCatalog.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "CXString.h"

namespace {

// Both getxattr calls in ufpGetFinderComment must name the same attribute, since the first one
// sizes the buffer for the second.
constexpr char kCommentAttribute[] = "user.xdg.comment";
constexpr mode_t kNewForkMode = 0666;

}  // namespace

int ufpGetCatalogInfo(const char* path, tufpCatalogInfo* info) {
  struct statx status;
  if (statx(AT_FDCWD, path, 0, STATX_INO | STATX_MTIME | STATX_BTIME, &status) != 0) return 0;
  info->nodeID = u32(status.stx_ino);
  // statx succeeds even where the file system keeps no birth time, so the returned mask decides,
  // and the date is 0 without it.
  info->hasCreationDate = (status.stx_mask & STATX_BTIME) != 0;
  info->creationDate = info->hasCreationDate ? u32(status.stx_btime.tv_sec) : 0;
  info->modificationDate = u32(status.stx_mtime.tv_sec);
  return 1;
}

int ufpGetFinderInfo(const char*, tFInfo*) { return 0; }

int ufpGetFinderComment(const char* path, CXString* text) {
  // The attribute can change between asking for its size and reading it.
  for (;;) {
    const ssize_t size = getxattr(path, kCommentAttribute, nullptr, 0);
    // A missing attribute gives -1 and an empty one 0; both leave `text` as it was.
    if (size <= 0) return 0;
    const std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t(size)]);
    if (!bytes) return 0;
    const ssize_t read = getxattr(path, kCommentAttribute, bytes.get(), size_t(size));
    if (read < 0 && errno == ERANGE) continue;
    if (read <= 0) return 0;
    // The value may have shrunk since it was sized, so the length is what the second call read.
    text->setChars(bytes.get(), u32(read), nullptr);
    return 1;
  }
}

int ufpOpenFork(const char* path, int resourceFork, int write) {
  if (resourceFork) return -1;
  if (!write) return open(path, O_RDONLY | O_CLOEXEC);
  // Only a missing file leads on to O_CREAT; other errors return -1.
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  return open(path, O_RDWR | O_CREAT | O_CLOEXEC, kNewForkMode);
}
