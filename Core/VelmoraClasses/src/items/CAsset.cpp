// Assets (CAsset.h): not built yet, so they answer nothing.

#include "CAsset.h"

#include "uerErrors.h"

CAsset::CAsset() : CObjectHeap("Asset") {}

int CAsset::checkConsistency(CVelmoraSession**, IAssetAccess**) { return uerNoError(int(kcomNotImplemented)); }

int CAsset::deleteAsset() { return uerNoError(int(kcomNotImplemented)); }
