// File assets of the built POSIX file store over files and folders of the
// tests: the asset a file is cataloged through, with its path, extension
// and data. The including test program defines POSIX_FILE_STORE_MODULE in
// its TestPaths.h.

#ifndef ORVANLIB_TESTS_POSIX_FILE_ASSET_H
#define ORVANLIB_TESTS_POSIX_FILE_ASSET_H

#include <string>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

// The POSIX file store of the built module, made once for the program;
// null when it cannot be made.
inline IAssetStore* posixStore() {
  static IAssetStore* const store = [] {
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    IAssetStore* made = nullptr;
    if (comregRegisterModule(&module) != 1 ||
        comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore, reinterpret_cast<void**>(&made)) !=
            kcomSuccess) {
      return static_cast<IAssetStore*>(nullptr);
    }
    return made;
  }();
  return store;
}

// The file at `path`; null when the store cannot make it.
inline CInterfacePtr<IAssetAccess> fileAsset(const std::string& path) {
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IUnixFileAssetAccess2> file;
  std::string bytes = path;
  if (!posixStore() || posixStore()->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access) != kcomSuccess ||
      access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->setPathname(bytes.data()) != kcomSuccess) {
    return CInterfacePtr<IAssetAccess>();
  }
  return access;
}

// An asset-store manager whose native file accesses are the POSIX file
// store's; every other operation answers 0x80000001. It lives on the
// test's stack: references are not counted.
class CPosixFileManager : public CAssetStoreMgrStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetStoreMgr ? static_cast<IAssetStoreMgr*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** out) override {
    *out = fileAsset(path->getUTF8String()).detach();
    return *out ? kcomSuccess : kcomFailure;
  }
};

#endif  // ORVANLIB_TESTS_POSIX_FILE_ASSET_H
