// Conversion of an asset through the asset-store manager's active
// processors, and of what a caller holds into assets through its active
// stores (AssetStoreMgr.h).

#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetStore.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "common/ComponentCalls.h"
#include "uStringUtils.h"

namespace {

// One processor's conversion of `asset` into *converted.
tResultCode convertWith(IAssetConvert* processor, IAssetAccess* asset, int mode, IAssetAccess** converted) {
  // Asks the processor for its parameters first and hands them to the conversion. The string is
  // disposed of on both paths, after the conversion has finished with it.
  unsigned short* parameters = nullptr;
  tResultCode result = processor->showConversionParameterDialog(asset, &parameters);
  // A failing dialog skips the conversion and its code is returned as is, so kcomNotImplemented
  // from either call makes convertAsset below pass over this processor.
  if (!comFailed(result)) result = processor->convertAsset(asset, mode, parameters, converted);
  uStringDispose(parameters);
  return result;
}

// The first active store of `list` that understands `object`, or null.
CInterfacePtr<IAssetStore> storeUnderstanding(const CAssetStoreList& list, IUnknown* object) {
  CInterfacePtr<IAssetStore> found;
  list.forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<IAssetStore> store;
    int can = 0;
    // A failing call counts the same as a store that answers no, and the search goes on.
    if (desc.activeAsAssetStore && interfaceOf(desc.module, IID_IAssetStore, &store) &&
        succeeded(store->canConvertToAssetAccessCollection(object, &can)) && can) {
      found = store;
    }
    // Ends the walk at the first match, so the order of the list decides between several stores
    // that understand the object.
    return !found;
  });
  return found;
}

}  // namespace

// That no store understands the object is a success with *can at 0; failure is returned only when
// the store list cannot be had, and *can is 0 then too.
tResultCode CAssetStoreFilterMgr::canConvertToAssetAccessCollection(IUnknown* object, int* can) {
  *can = 0;
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  *can = storeUnderstanding(*list, object) ? 1 : 0;
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  // The search is made anew, so a caller need not have called canConvertToAssetAccessCollection
  // first. If the store found fails to convert, no other store is tried.
  CInterfacePtr<IAssetStore> store = storeUnderstanding(*list, object);
  return comResultOf(store && succeeded(store->convertToAssetAccessCollection(object, assets)));
}

// Runs the asset through the active processors as a chain in list order, the result of one being
// the input of the next.
tResultCode CAssetStoreFilterMgr::convertAsset(IAssetAccess* access, int mode, IAssetAccess** converted) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  // Starting from the caller's access means that when no processor takes part, the call succeeds
  // with that same access as its result.
  CInterfacePtr<IAssetAccess> current(access);
  bool failed = false;
  list->forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<IAssetConvert> processor;
    if (!desc.activeAsAssetProcessor || !interfaceOf(desc.module, IID_IAssetConvert, &processor)) return true;
    CInterfacePtr<IAssetAccess> result;
    // This `converted` is a result code and hides the out parameter of the same name within the
    // lambda.
    const tResultCode converted = convertWith(processor, current, mode, &result);
    // A processor that does not implement the conversion leaves `current` alone. With three
    // processors of which the second answers this, the third receives the first one's result.
    if (converted == kcomNotImplemented) return true;
    failed = comFailed(converted);
    if (!failed) current = result;
    // Any other failure ends the chain; the results made so far are dropped and *converted is not
    // written.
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

// Both interfaces' collection conversions.
#define ASM_FORWARD_COLLECTION_CONVERSION(Part)                                                                \
  tResultCode CAssetStoreFilterMgr::X##Part::canConvertToAssetAccessCollection(IUnknown* object, int* can) {   \
    ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, Part);                                                         \
    return pThis->canConvertToAssetAccessCollection(object, can);                                              \
  }                                                                                                            \
  tResultCode CAssetStoreFilterMgr::X##Part::convertToAssetAccessCollection(IUnknown* object,                  \
                                                                            IAssetAccessCollection** assets) { \
    ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, Part);                                                         \
    return pThis->convertToAssetAccessCollection(object, assets);                                              \
  }
// Each expansion defines both methods for one interface part; the part's name supplies the nested
// class name and the prologue's argument.
ASM_FORWARD_COLLECTION_CONVERSION(IAssetStoreMgr)
ASM_FORWARD_COLLECTION_CONVERSION(IAssetStoreMgrSDK)
#undef ASM_FORWARD_COLLECTION_CONVERSION
