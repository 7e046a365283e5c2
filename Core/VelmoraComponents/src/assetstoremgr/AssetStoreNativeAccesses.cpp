// Accesses that the asset-store manager has its stores make: native file
// accesses of the POSIX file store and temporary copies (AssetStoreMgr.h).

#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "common/ComponentCalls.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

// Sets `path` on a new access of the POSIX file store.
tResultCode setPath(IAssetAccess* access, const osFileSpec& path) {
  // The multibyte form is tried first. An access that lacks this interface, or refuses the path
  // through it, gets a second chance with the wide form below.
  CInterfacePtr<IUnixFileAssetAccess2> multibyte;
  if (interfaceOf(access, IID_IUnixFileAssetAccess2, &multibyte) &&
      !comFailed(multibyte->setPathname(const_cast<char*>(path.getCharBuf())))) {
    return kcomSuccess;
  }
  CInterfacePtr<IUnixFileAssetAccess> wide;
  if (!interfaceOf(access, IID_IUnixFileAssetAccess, &wide)) return kcomNoInterface;
  unsigned short* text = nullptr;
  if (!path.getNewUString(&text)) return kcomFailure;
  // The string made for this call belongs to this function, so the result is kept aside until the
  // string has been disposed of, whether or not the path was accepted.
  const tResultCode set = wide->setPathname(text);
  uStringDispose(text);
  return set;
}

}  // namespace

tResultCode CAssetStoreFilterMgr::createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) {
  CInterfacePtr<IPlugInModule> module;
  // Uses getModule and not getActiveModule, so the POSIX file store serves here even when it is
  // not active as an asset store.
  const tResultCode found = getModule(false, CLSID_PosixFileStore, &module);
  if (comFailed(found)) return found;
  CInterfacePtr<IAssetStore> store;
  if (!interfaceOf(module, IID_IAssetStore, &store)) return kcomNoInterface;
  CInterfacePtr<IAssetAccess> made;
  tResultCode result = store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &made);
  // The access is handed out only once it has its path; if setting it fails, made releases the
  // access and the caller's pointer stays as it was.
  if (!comFailed(result)) result = setPath(made, *path);
  if (!comFailed(result)) *access = made.detach();
  return result;
}

tResultCode CAssetStoreFilterMgr::createTempAssetAccessCopy(IAssetAccess* source, const _GUID& kind,
                                                            IAssetAccess** copy) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  CInterfacePtr<IAssetAccess> made;
  // Returning true goes on to the next store and false ends the walk. Stores that are inactive,
  // lack IAssetStore or cannot make an access of this kind are passed over.
  list->forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<IAssetStore> store;
    if (!desc.activeAsAssetStore || !interfaceOf(desc.module, IID_IAssetStore, &store) ||
        comFailed(store->createTempAssetAccess(source, kind, &made))) {
      return true;
    }
    // The first store that makes an access decides the outcome: if the copying then fails, no
    // other store is tried. The unfinished asset is deleted while the access still exists, and the
    // null pointer makes the call end with kgdbErrNoCandidate below.
    if (comFailed(made->copyFrom(source))) {
      made->deleteAsset();
      made = nullptr;
    }
    return false;
  });
  if (!made) {
    uerNoError(kgdbErrNoCandidate);
    return kcomFailure;
  }
  *copy = made.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::createNativeFileAssetAccess(osFileSpec* path,
                                                                               IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->createNativeFileAssetAccess(path, access);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::createNativeFileAssetAccess(tFileSpec* path,
                                                                                  IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  // This form checks its pointers and clears the result before any work, which the shared method
  // does not do itself.
  if (!path || !access) return comResultOf(uerNoError(kgdbErrInvalidArgument));
  *access = nullptr;
  // The file specification is read as a character string, from which the osFileSpec is built.
  osFileSpec file(reinterpret_cast<const char*>(path));
  return pThis->createNativeFileAssetAccess(&file, access);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::createTempAssetAccessCopy(IAssetAccess* source, const _GUID& kind,
                                                                             IAssetAccess** copy) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->createTempAssetAccessCopy(source, kind, copy);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::createTempAssetAccessCopy(IAssetAccess* source, _GUID kind,
                                                                                IAssetAccess** copy) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->createTempAssetAccessCopy(source, kind, copy);
}
