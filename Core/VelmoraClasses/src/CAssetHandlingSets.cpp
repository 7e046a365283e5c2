// The asset-handling sets (CAssetHandlingSets.h): not built yet, so they
// answer nothing.

#include "CAssetHandlingSets.h"

#include "uerErrors.h"

CAssetHandlingSets::CAssetHandlingSets() : CObjectHeap("AssetHandlingSets") {}

int CAssetHandlingSets::getSet(const CXString&, CAssetHandlingSet**) { return uerNoError(int(kcomNotImplemented)); }

CAssetHandlingSet::CAssetHandlingSet() : CObjectHeap("AssetHandlingSet") {}

int CAssetHandlingSet::getModulePreferences(const CXString&, CModulePreferences**) {
  return uerNoError(int(kcomNotImplemented));
}
