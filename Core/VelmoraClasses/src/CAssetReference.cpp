// Asset references (CAssetReference.h): not built yet, so they answer
// nothing.

#include "CAssetReference.h"

#include "uerErrors.h"

CAssetReference::CAssetReference() : CObjectHeap("AssetReference") {}

int CAssetReference::getAsset(int, int, int, CAsset**) { return uerNoError(int(kcomNotImplemented)); }
