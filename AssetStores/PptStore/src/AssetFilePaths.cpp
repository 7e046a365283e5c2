// Assets as local file paths, and new temporary files (AssetFilePaths.h),
// through the file references of OrvanComponents and the file interfaces
// of the POSIX and multi-platform file stores.

#include "AssetFilePaths.h"

#include "CInterfacePtr.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

// Reaches files through interfaces only: a temporary file comes from a new file reference, a path
// from the POSIX access behind an asset. getPathFromAsset does the unwrapping, and
// getCXPathFromAsset calls it, copies the text and disposes the original. Interface pointers
// release what they hold on every early return.
int createTempFile(IFileRef** file, CXString* path) {
  CInterfacePtr<IFileRef> made;
  if (createFileRefInstance(&made) != kcomSuccess || !made || made->createAsTempFile(nullptr) != kcomSuccess) {
    return 0;
  }
  if (made->getNativePath(path) != kcomSuccess) {
    // The caller gets no reference on failure, so the file has to be removed here.
    made->deleteFile();
    return 0;
  }
  *file = made.detach();
  return 1;
}

tResultCode getPathFromAsset(IAssetAccess* asset, unsigned, unsigned short** path) {
  // An asset without the native interface serves as its own file access.
  CInterfacePtr<IAssetAccess> file(asset);
  CInterfacePtr<INativeFileAssetAccess> native;
  if (asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess) {
    CInterfacePtr<IAssetAccess> behind;
    const tResultCode result = native->getFileAssetAccess(&behind);
    if (comFailed(result)) return result;
    file = behind;
  }
  CInterfacePtr<IUnixFileAssetAccess> posix;
  const tResultCode result = file->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&posix));
  return comFailed(result) ? result : posix->getPathname(path);
}

tResultCode getCXPathFromAsset(IAssetAccess* asset, unsigned reserved, CXString* path) {
  unsigned short* units = nullptr;
  const tResultCode result = getPathFromAsset(asset, reserved, &units);
  // The caller's path stays as it was on failure.
  if (!comFailed(result) && units) *path = CXString(units);
  uStringDispose(units);
  return result;
}
