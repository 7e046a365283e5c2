// The POSIX file access: its path, the names derived from it and the
// accesses it leads to (UnixFileAssetAccess.h).

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "CAssetUtils.h"
#include "CFileSharingInfo.h"
#include "CXString.h"
#include "UnixFileAssetAccess.h"
#include "UnixFilePathText.h"
#include "orSystemCalls.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

// Characters that file systems of clients refuse in a name.
constexpr char kCharactersReplacedInNames[] = "<>:\"\\/|?*";

bool copyResolved(const char* resolved, std::string* out) {
  if (std::strlen(resolved) >= kofiPathBufferSize) return false;
  *out = resolved;
  return true;
}

// The length of the longest prefix of `text` of at most `limit` bytes that
// does not end inside a UTF-8 sequence.
size_t cutAtCharacter(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t length = limit;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace

int CUnixFileAssetAccess::resolvePath(const char* path) {
  char resolved[PATH_MAX];
  m_path.clear();
  if (or_realpath(path, resolved)) return copyResolved(resolved, &m_path);
  // A file still to be made: its folder resolved, and its name behind it.
  std::string folder(path, size_t(unixNameOf(path) - path));
  if (folder.empty()) folder = ".";
  tUnixPath joined;
  if (or_realpath(folder.c_str(), resolved) && unixJoinPath(joined, resolved, unixNameOf(path))) {
    m_path = joined;
  } else {
    copyResolved(path, &m_path);
  }
  return 0;
}

tResultCode CUnixFileAssetAccess::createFile() {
  m_isFile = 1;
  if (m_flags & kUnixFileCreateExclusive) return kcomNotImplemented;
  const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) return unixModuleError(kUnixFileErrorCreate, m_path.c_str());
  close(fd);
  return kcomSuccess;
}

tResultCode CUnixFileAssetAccess::setPathname(const char* path) {
  const int resolved = resolvePath(path);
  if (m_flags & kUnixFileCreate) return createFile();
  struct stat status;
  if (stat(m_path.c_str(), &status) != 0) {
    return unixModuleError(kUnixFileErrorNotFound, m_path.empty() ? path : m_path.c_str());
  }
  m_isFile = !S_ISDIR(status.st_mode);
  if (!resolved) return unixModuleError(kUnixFileErrorNotFound, path);
  return kcomSuccess;
}

void CUnixFileAssetAccess::refuse(int error, const char* path) {
  m_refusal = error;
  copyResolved(path, &m_path);
  m_isFile = 1;
}

tResultCode CUnixFileAssetAccess::setPathname(const unsigned short* path) {
  std::string composed, decomposed;
  if (!path || !unixUTF8Of(path, &composed)) return unixModuleError(kUnixFileErrorNotFound);
  if (!unixDecomposedUTF8Of(path, &decomposed) || decomposed == composed) return setPathname(composed.c_str());
  {
    // The composed form is only the first guess.
    CuerSilentScope silent;
    if (setPathname(composed.c_str()) == kcomSuccess) return kcomSuccess;
  }
  return setPathname(decomposed.c_str());
}

tResultCode CUnixFileAssetAccess::getPathname(unsigned short** path) { return unixNewUTF16(m_path.c_str(), path); }

tResultCode CUnixFileAssetAccess::getPathname(char* buffer, unsigned size) {
  if (!buffer || m_path.size() + 1 > size) return kcomFailure;
  std::strcpy(buffer, m_path.c_str());
  return kcomSuccess;
}

tResultCode CUnixFileAssetAccess::getNameInContainer(unsigned short** name) {
  return unixNewUTF16(unixNameOf(m_path.c_str()), name);
}

tResultCode CUnixFileAssetAccess::getFileNameExtension(unsigned short** extension) {
  const char* const dot = unixExtensionDotOf(m_path.c_str());
  return unixNewUTF16(dot ? dot + 1 : "", extension);
}

namespace {

// The name clients see for the path: the share's or volume's own name at
// its root, the client's form of the name inside a Macintosh share.
bool clientName(CFileSharingInfo* sharing, const char* path, CXString* name) {
  if (!sharing) return false;
  CXString zone, server, volume, inside;
  if (sharing->mapFromUnixPath(path, &zone, &server, &volume, &inside) && inside.isEmpty() && !volume.isEmpty()) {
    *name = volume;
    return true;
  }
  return sharing->getUnicodeName(path, name) != 0;
}

}  // namespace

tResultCode CUnixFileAssetAccess::getAssetOriginalName(unsigned short** name) {
  CXString shareName;
  {
    // Most paths lie in no share: that is no failure.
    CuerSilentScope silent;
    if (!clientName(m_sharing, m_path.c_str(), &shareName)) return getNameInContainer(name);
  }
  return shareName.getNewUString(name) ? kcomSuccess : unixBaseError(kOutOfMemory);
}

tResultCode CUnixFileAssetAccess::accessFor(const char* path, IAssetAccess** out) {
  return createAssetAccessFromPathname(m_options, path, m_sharing, out);
}

tResultCode CUnixFileAssetAccess::getContainer(IAssetAccess** container) {
  *container = nullptr;
  const size_t slash = m_path.rfind('/');
  if (slash == std::string::npos || m_path == "/") return 1;
  std::string folder = m_path.substr(0, slash);
  if (folder.empty()) folder = "/";
  return accessFor(folder.c_str(), container);
}

tResultCode CUnixFileAssetAccess::getExternalMetadataContainer(IAssetAccess** container) {
  return getContainer(container) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CUnixFileAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  if (!other) return kcomSuccess;
  CInterfacePtr<IAssetAccess> unwrapped(other);
  CInterfacePtr<INativeFileAssetAccess> native;
  if (other->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess) {
    const tResultCode result = native->getFileAssetAccess(&unwrapped);
    if (result != kcomSuccess) return result;
    if (!unwrapped) return kcomFailure;
  }
  CInterfacePtr<IUnixFileAssetAccess2> file;
  if (unwrapped->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess) {
    return kcomSuccess;
  }
  tUnixPath otherPath;
  const tResultCode result = file->getPathname(otherPath, kofiPathBufferSize - 1);
  if (result == kcomSuccess) *same = std::strcmp(otherPath, m_path.c_str()) == 0;
  return result;
}

tResultCode CUnixFileAssetAccess::findRelatedAssetByName(const _GUID& relation, const unsigned short* name,
                                                         IAssetAccess** out) {
  *out = nullptr;
  if (!(relation == ID_AssetRelationContains)) return kcomNotImplemented;
  std::string entry;
  if (!name || !unixUTF8Of(name, &entry)) return unixModuleError(kUnixFileErrorNotFound);
  // A name from an archive or a remote store must not reach outside the
  // folder, where an overwriting copy would then replace another file.
  if (entry.empty() || entry == "." || entry == ".." || entry.find('/') != std::string::npos) {
    return unixModuleError(kUnixFileErrorNotFound, entry.c_str());
  }
  tUnixPath path;
  if (m_path.size() + entry.size() > kofiPathBufferSize - 2 || !unixJoinPath(path, m_path.c_str(), entry.c_str())) {
    return unixModuleError(kUnixFileErrorNotFound, entry.c_str());
  }
  // Most names asked for are side files that are not there (a document's
  // metadata file, its layout file): one stat tells so, where the access
  // would first resolve the path and then its folder, this resolved one,
  // to answer the same error for the same joined path.
  struct stat status;
  if (stat(path, &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return unixModuleError(kUnixFileErrorNotFound, path);
  }
  return accessFor(path, out);
}

tResultCode createAssetAccessFromPathname(IOptions* options, const char* path, CFileSharingInfo* sharing,
                                          IAssetAccess** out) {
  *out = nullptr;
  CUnixFileAssetAccess* const access = new (std::nothrow) CUnixFileAssetAccess(options, 0, sharing);
  if (!access) return unixBaseError(kOutOfMemory);
  tResultCode result = access->setPathname(path);
  if (result == kcomSuccess) {
    result = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  }
  access->ExternalRelease();
  return result;
}

tResultCode getAssetName(IAssetAccess* access, char* buffer, unsigned size) {
  unsigned short* const name = CAssetUtils::getPreferredName(access);
  std::string text;
  const bool converted = name && unixUTF8Of(name, &text);
  uStringDispose(name);
  if (!converted || size == 0) return kcomFailure;
  text.resize(cutAtCharacter(text, size - 1));
  for (char& c : text) {
    if (std::strchr(kCharactersReplacedInNames, c) && c != '\0') c = '_';
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return kcomSuccess;
}
