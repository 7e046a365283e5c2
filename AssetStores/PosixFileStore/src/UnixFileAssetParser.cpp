// The folder walk of the POSIX file store (UnixFileAssetParser.h).

#include "UnixFileAssetParser.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ModuleIdentity.h"
#include "UnixFileAssetAccess.h"
#include "UnixFilePathText.h"
#include "orSystemCalls.h"

namespace {

// Entry paths are cut to this many bytes; a cut one then fails as missing.
constexpr size_t kMostEntryPathBytes = kofiPathBufferSize - 2;

// Whether `folder` is `target` or lies below it.
bool isAtOrBelow(const char* folder, const char* target) {
  const size_t length = std::strlen(target);
  if (std::strncmp(folder, target, length) != 0) return false;
  return folder[length] == '\0' || folder[length] == '/' || (length != 0 && target[length - 1] == '/');
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUnixFileAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CUnixFileAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CUnixFileAssetParser, IAssetParser)

CUnixFileAssetParser::CUnixFileAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CUnixFileAssetParser::~CUnixFileAssetParser() {
  if (m_folder) closedir(m_folder);
  decreaseModuleUsage(__FILE__, __LINE__);
}

tResultCode CUnixFileAssetParser::initialize(IOptions* options, const char* path, int isFile,
                                             CFileSharingInfo* sharing) {
  int resolve = 0;
  m_resolveLinks = options && options->getOptionIntegerValue(oidResolveLinks, &resolve) == kcomSuccess && resolve;
  m_options = options;
  m_sharing = sharing;
  const size_t length = std::min(std::strlen(path), sizeof m_path - 1);
  std::memcpy(m_path, path, length);
  m_path[length] = '\0';
  if (isFile) {
    m_done = 1;
    return kcomSuccess;
  }
  m_folder = opendir(m_path);
  if (!m_folder) return unixModuleError(kUnixFileErrorNotFound, m_path);
  return kcomSuccess;
}

bool CUnixFileAssetParser::skipsLink(const char* path) const {
  struct stat status;
  if (lstat(path, &status) != 0) return !m_resolveLinks;
  if (!S_ISLNK(status.st_mode)) return false;
  if (!m_resolveLinks) return true;
  char target[PATH_MAX];
  // A dangling link is handed on, for its access to fail as missing.
  return or_realpath(path, target) && isAtOrBelow(m_path, target);
}

tResultCode CUnixFileAssetParser::getNextRelatedAsset(IAssetAccess** access, _GUID* relation) {
  *access = nullptr;
  if (m_done || !m_folder) return 1;
  for (;;) {
    m_lastEntry = or_readdir(m_folder, &m_entryBuffer);
    if (!m_lastEntry) {
      m_done = 1;
      return 1;
    }
    if (m_lastEntry->d_name[0] == '.') continue;
    std::string path = std::string(m_path) + "/" + m_lastEntry->d_name;
    if (path.size() > kMostEntryPathBytes) path.resize(kMostEntryPathBytes);
    if (skipsLink(path.c_str())) continue;
    const tResultCode result = createAssetAccessFromPathname(m_options, path.c_str(), m_sharing, access);
    if (result != kcomSuccess) return result;
    *relation = ID_AssetRelationContains;
    return kcomSuccess;
  }
}

tResultCode CUnixFileAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CUnixFileAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
