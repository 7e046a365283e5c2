// The folder walk of the POSIX file store (UnixFileAssetParser.h).

#include "UnixFileAssetParser.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "ModuleIdentity.h"
#include "UnixFileAssetAccess.h"
#include "UnixFilePathText.h"
#include "orSystemCalls.h"

namespace {

// Entry paths are cut to this many bytes; a cut one then fails as missing.
constexpr size_t kMostEntryPathBytes = kofiPathBufferSize - 2;
// The base library's error of a failed allocation.
constexpr int kEntryOutOfMemory = 1000;

// Whether `folder` is `target` or lies below it.
bool isAtOrBelow(const char* folder, const char* target) {
  // Comparing the prefix alone is not enough: /a/bc starts with /a/b but lies beside it. The
  // character after the prefix must end the path or be a slash. A target that itself ends in a
  // slash, such as the root, needs no further one.
  const size_t length = std::strlen(target);
  if (std::strncmp(folder, target, length) != 0) return false;
  return folder[length] == '\0' || folder[length] == '/' || (length != 0 && target[length - 1] == '/');
}

// The path with symbolic links resolved; itself when it does not resolve.
std::string resolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return or_realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUnixFileAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CUnixFileAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetParser, IAssetParser)

CUnixFileAssetParser::CUnixFileAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CUnixFileAssetParser::~CUnixFileAssetParser() {
  // The handle is null when the parser was made for a file or when opendir failed.
  if (m_folder) closedir(m_folder);
  decreaseModuleUsage(__FILE__, __LINE__);
}

tResultCode CUnixFileAssetParser::initialize(IOptions* options, const char* path, int isFile, CFileSharingInfo* sharing,
                                             const std::vector<std::string>& above) {
  int resolve = 0;
  m_resolveLinks = options && options->getOptionIntegerValue(oidResolveLinks, &resolve) == kcomSuccess && resolve;
  m_options = options;
  m_sharing = sharing;
  const size_t length = std::min(std::strlen(path), sizeof m_path - 1);
  std::memcpy(m_path, path, length);
  m_path[length] = '\0';
  m_folders = above;
  // Stored resolved because linkRefusal compares these paths as text with resolved link targets.
  // The first element is the folder where the walk began, the last is this one.
  m_folders.push_back(resolvedPath(m_path));
  if (isFile) {
    // A file contains nothing, so its parser starts out finished and getNextRelatedAsset reports
    // the end at once.
    m_done = 1;
    return kcomSuccess;
  }
  m_folder = opendir(m_path);
  if (!m_folder) return unixModuleError(kUnixFileErrorNotFound, m_path);
  return kcomSuccess;
}

// Decides whether the walk may follow a link: returns 0 and sets `target`, or returns the error to
// refuse it with and leaves `target` alone.
int CUnixFileAssetParser::linkRefusal(const char* path, std::string* target) const {
  char resolved[PATH_MAX];
  struct stat status;
  if (!or_realpath(path, resolved)) {
    // A chain of links that comes back to itself resolves to nothing too.
    return stat(path, &status) != 0 && errno == ELOOP ? kUnixFileErrorLinkLoop : kUnixFileErrorDanglingLink;
  }
  if (stat(resolved, &status) != 0) return kUnixFileErrorDanglingLink;
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return kUnixFileErrorNotAFile;
  // A target that holds a folder being walked would lead the walk back into it. While /a and /a/b
  // are walked, a link to /a is a loop, but one to /a/c is not. This applies even when the option
  // to resolve links is on.
  for (const std::string& folder : m_folders)
    if (isAtOrBelow(folder.c_str(), resolved)) return kUnixFileErrorLinkLoop;
  // Without that option a link must stay under the folder where the walk began: from /a, a link to
  // /x/file is refused.
  if (!m_resolveLinks && !isAtOrBelow(resolved, m_folders.front().c_str())) return kUnixFileErrorLinkOutside;
  *target = resolved;
  return 0;
}

tResultCode CUnixFileAssetParser::entryAccess(const std::string& path, IAssetAccess** access) const {
  *access = nullptr;
  struct stat status;
  // An entry that vanished since it was read is no error. Success with a null access tells
  // getNextRelatedAsset to skip it.
  if (lstat(path.c_str(), &status) != 0) return kcomSuccess;
  std::string target = path;
  int refusal = 0;
  if (S_ISLNK(status.st_mode)) {
    refusal = linkRefusal(path.c_str(), &target);
  } else if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    refusal = kUnixFileErrorNotAFile;
  }
  CUnixFileAssetAccess* const made = new (std::nothrow) CUnixFileAssetAccess(m_options, 0, m_sharing);
  if (!made) return unixBaseError(kEntryOutOfMemory);
  tResultCode result = kcomSuccess;
  if (refusal) {
    // A refused entry still gets an access, under its own path and not the link's target, so one
    // bad link does not end the walk.
    made->refuse(refusal, path.c_str());
  } else {
    result = made->setPathname(target.c_str());
  }
  // Hands on the chain of folders, so that a parser opened from this access can detect loops
  // through all levels above it.
  made->setWalkFolders(m_folders);
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access));
  made->ExternalRelease();
  return result;
}

// Returns 1 at the end of the folder, and again on each later call. An entry's error is returned
// without marking the walk as done, so the next call goes on with the following entry.
tResultCode CUnixFileAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  *access = nullptr;
  if (m_done || !m_folder) return 1;
  for (;;) {
    m_lastEntry = or_readdir(m_folder, &m_entryBuffer);
    if (!m_lastEntry) {
      m_done = 1;
      return 1;
    }
    // Skips hidden entries and also . and .., which would lead the walk back to this folder and
    // its parent.
    if (m_lastEntry->d_name[0] == '.') continue;
    std::string path = std::string(m_path) + "/" + m_lastEntry->d_name;
    if (path.size() > kMostEntryPathBytes) path.resize(kMostEntryPathBytes);
    const tResultCode result = entryAccess(path, access);
    if (result != kcomSuccess) return result;
    if (!*access) continue;
    *relation = ID_AssetRelationContains;
    return kcomSuccess;
  }
}

tResultCode CUnixFileAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
