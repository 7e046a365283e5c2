// The server's folders for catalog files that clients ask for
// (ServerFolders.h).

#include "serverroot/ServerFolders.h"

#include <filesystem>
#include <system_error>

#include "CXString.h"
#include "common/VelmoraComponentsErrors.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

namespace {

constexpr char kBackupsFolder[] = "backups";

namespace fs = std::filesystem;

// The path with what exists of it resolved; empty when it cannot be.
fs::path resolved(const fs::path& path) {
  std::error_code failed;
  fs::path absolute = fs::weakly_canonical(fs::absolute(path, failed), failed);
  return failed ? fs::path() : absolute.lexically_normal();
}

// Whether `path` lies strictly below `folder`, component by component.
bool isBelow(const fs::path& path, const fs::path& folder) {
  if (folder.empty() || path.empty()) return false;
  auto inner = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++inner) {
    // A trailing separator of the folder leaves an empty last component.
    if (part->empty() && std::next(part) == folder.end()) break;
    if (inner == path.end() || *inner != *part) return false;
  }
  return inner != path.end() && !inner->empty();
}

}  // namespace

int gdbIsWritableServerLocation(const CXString& location) {
  const fs::path target = resolved(fs::path(location.getUTF8String()));
  const fs::path folders[] = {resolved(ospGetCatalogsDir()), resolved(fs::path(getAppFolderPath()) / kBackupsFolder)};
  for (const fs::path& folder : folders) {
    if (isBelow(target, folder)) return 1;
  }
  CXString parameter(location);
  return uerNoErrorParam(kgdbErrCannotAllocate, &parameter);
}
