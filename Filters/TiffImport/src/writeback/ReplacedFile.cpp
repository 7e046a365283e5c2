// A new version of a file written beside it (ReplacedFile.h), on the POSIX
// calls: mkostemp in the file's own folder, so that the rename stays within
// one file system and is atomic, fsync of the new file before the rename
// and of the folder after it.

#include "writeback/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IMultiTypeAsset.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr size_t kCopyBuffer = size_t(1) << 20;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const u8* bytes, u64 count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, size_t(std::min<u64>(count, kCopyBuffer)));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= u64(written);
  }
  return true;
}

}  // namespace

CReplacedFile::~CReplacedFile() {
  if (m_old >= 0) ::close(m_old);
  if (m_new >= 0) ::close(m_new);
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
}

int CReplacedFile::fail(const char* step) {
  const int reason = errno;
  CXString text((m_path + ": " + step + ": " + strerror(reason)).c_str());
  uerNoErrorParam(kTiffErrorUnwritable, &text);
  return 0;
}

int CReplacedFile::begin() {
  char resolved[PATH_MAX];
  if (!realpath(m_path.c_str(), resolved)) return fail("resolve");
  m_target = resolved;
  m_old = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status = {};
  if (m_old < 0 || fstat(m_old, &status) != 0) return fail("open");
  std::string pattern = folderOf(m_target) + "/." + nameOf(m_target) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  m_new = mkostemp(name.data(), O_CLOEXEC);
  if (m_new < 0) return fail("create a temporary file");
  m_temporary = name.data();
  if (fchmod(m_new, status.st_mode & 07777) != 0) return fail("set the permissions");
  // Only a privileged process may give the file away; others keep theirs.
  if (fchown(m_new, status.st_uid, status.st_gid) != 0) errno = 0;
  return 1;
}

int CReplacedFile::copy(u64 offset, u64 count) {
  std::vector<u8> buffer(size_t(std::min<u64>(count, kCopyBuffer)));
  while (count > 0) {
    const ssize_t read = ::pread(m_old, buffer.data(), size_t(std::min<u64>(count, buffer.size())), off_t(offset));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) {
      if (read == 0) errno = EIO;
      return fail("read");
    }
    if (!writeAll(m_new, buffer.data(), u64(read))) return fail("write");
    offset += u64(read);
    count -= u64(read);
  }
  return 1;
}

int CReplacedFile::append(const void* bytes, u64 count) {
  if (!writeAll(m_new, static_cast<const u8*>(bytes), count)) return fail("write");
  return 1;
}

int CReplacedFile::writeAt(u64 offset, const void* bytes, u64 count) {
  if (::pwrite(m_new, bytes, size_t(count), off_t(offset)) != ssize_t(count)) return fail("write");
  return 1;
}

int CReplacedFile::commit() {
  if (fsync(m_new) != 0) return fail("write to disk");
  const int closed = ::close(m_new);
  m_new = -1;
  if (closed != 0) return fail("close");
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) return fail("replace");
  m_temporary.clear();
  const int folder = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
  return 1;
}

std::string CReplacedFile::pathOf(IAssetAccess* asset) {
  CInterfacePtr<IMultiTypeAsset> multiType;
  CInterfacePtr<IAssetAccess> original;
  if (asset->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multiType)) == kcomSuccess && multiType &&
      multiType->getOriginalAsset(&original) == kcomSuccess && original) {
    asset = original;
  }
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  std::string path;
  CuerSilentScope noFile;
  if (asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) == kcomSuccess && file &&
      file->getPathname(&units) == kcomSuccess && units) {
    path = CXString(units).getUTF8String();
  }
  uStringDispose(units);
  return path;
}
