// The asset-handling set list (CAssetHandlingSets.h): not built yet, so it
// answers nothing.

#include "CAssetHandlingSets.h"

#include "uerErrors.h"

CAssetHandlingSets::CAssetHandlingSets() : CObjectHeap("AssetHandlingSets") {}

int CAssetHandlingSets::getSet(const CXString&, CAssetHandlingSet**) { return uerNoError(int(kcomNotImplemented)); }
