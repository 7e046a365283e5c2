// File identities and the file an asset is (FileIdentity.h), from the
// file's status and the file stores' interfaces.

#include "FileIdentity.h"

#include <sys/stat.h>

#include <utility>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Fills *identity only when the path names an existing regular file, and leaves it untouched
// otherwise. stat follows symbolic links, so a link yields the size and time of its target.
bool fileIdentityOf(const osFileSpec& path, tFileIdentity* identity) {
  std::string name = path.getUTF8String();
  struct stat status {};
  if (name.empty() || ::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  identity->path = std::move(name);
  identity->size = u64(status.st_size);
  // Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
  identity->modifiedNanoseconds = int64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return true;
}

bool unixFileOfAsset(IAssetAccess* asset, IUnixFileAssetAccess** file) {
  *file = nullptr;
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccess> local;
  if (asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess &&
      native && native->getFileAssetAccess(&local) == kcomSuccess && local) {
    // The query below goes to the local file asset when there is one, else to the asset itself;
    // `local` keeps its reference until the return.
    asset = local;
  }
  return asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(file)) == kcomSuccess && *file;
}

bool filePathOfAsset(IAssetAccess* asset, osFileSpec* path) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* pathname = nullptr;
  // The null test must come first, because unixFileOfAsset calls through `asset` unchecked.
  if (!asset || !unixFileOfAsset(asset, &file) || file->getPathname(&pathname) != kcomSuccess || !pathname) {
    return false;
  }
  *path = osFileSpec(CXString(pathname));
  // Disposed of only after the file spec has been built from it.
  uStringDispose(pathname);
  return true;
}

bool fileIdentityOfAsset(IAssetAccess* asset, tFileIdentity* identity) {
  CuerSilentScope notAFileIsNoError;
  osFileSpec path;
  return filePathOfAsset(asset, &path) && fileIdentityOf(path, identity);
}
