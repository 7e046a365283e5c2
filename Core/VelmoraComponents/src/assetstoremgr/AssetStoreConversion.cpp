// Conversion of an asset through the asset-store manager's active
// processors (AssetStoreMgr.h).

#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "common/ComponentCalls.h"
#include "uStringUtils.h"

namespace {

// One processor's conversion of `asset` into *converted.
tResultCode convertWith(IAssetConvert* processor, IAssetAccess* asset, int mode, IAssetAccess** converted) {
  unsigned short* parameters = nullptr;
  tResultCode result = processor->showConversionParameterDialog(asset, &parameters);
  if (!comFailed(result)) result = processor->convertAsset(asset, mode, parameters, converted);
  uStringDispose(parameters);
  return result;
}

}  // namespace

tResultCode CAssetStoreFilterMgr::convertAsset(IAssetAccess* access, int mode, IAssetAccess** converted) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  CInterfacePtr<IAssetAccess> current(access);
  bool failed = false;
  list->forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<IAssetConvert> processor;
    if (!desc.activeAsAssetProcessor || !interfaceOf(desc.module, IID_IAssetConvert, &processor)) return true;
    CInterfacePtr<IAssetAccess> result;
    const tResultCode converted = convertWith(processor, current, mode, &result);
    if (converted == kcomNotImplemented) return true;
    failed = comFailed(converted);
    if (!failed) current = result;
    return !failed;
  });
  if (failed) return kcomFailure;
  *converted = current.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::convertAsset(IAssetAccess* access, int mode,
                                                                IAssetAccess** converted) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->convertAsset(access, mode, converted);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::convertAsset(IAssetAccess* access, int mode,
                                                                   IAssetAccess** converted) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->convertAsset(access, mode, converted);
}
