// The folders a cataloging walk has entered (EnteredFolders.h), identified
// by the device and inode that stat reports through every link.

#include "EnteredFolders.h"

#include <sys/stat.h>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "uStringUtils.h"

namespace {

// The POSIX path of a file-system asset, also behind a native file access.
bool fileSystemPath(IAssetAccess* access, CXString* path) {
  CInterfacePtr<IAssetAccess> file(access);
  CInterfacePtr<INativeFileAssetAccess> native;
  if (!comFailed(access->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)))) {
    CInterfacePtr<IAssetAccess> behind;
    if (!comFailed(native->getFileAssetAccess(&behind)) && behind) file = behind;
  }
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  unsigned short* units = nullptr;
  if (comFailed(file->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&unixFile))) ||
      comFailed(unixFile->getPathname(&units)) || !units) {
    return false;
  }
  *path = CXString(units);
  uStringDispose(units);
  return true;
}

}  // namespace

int CEnteredFolders::enter(IAssetAccess* access) {
  CXString path;
  struct stat status = {};
  if (!access || !fileSystemPath(access, &path) || stat(path.getUTF8String().c_str(), &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return 1;
  }
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  // Not entering is the safe answer: a loop is worse than a missed folder.
  if (!guard.locked()) return 0;
  return m_entered.insert({status.st_dev, status.st_ino}).second ? 1 : 0;
}
