// Resolving an item's asset for the operations that take it elsewhere
// (ItemAssetSource.h).

#include "items/ItemAssetSource.h"

#include "CAsset.h"
#include "CAssetReference.h"
#include "CItem.h"
#include "CUserContext.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "assetrefs/AssetAccessSupport.h"
#include "updProductInfo.h"

int resolveItemAsset(CItem* item, int transfer, int convert, tItemAssetSource* source) {
  return item->getAssetReferenceValue(g_fidAssetReference, &source->reference) &&
         source->reference->getAsset(transfer, updGetProductHasUI(), convert, &source->asset) &&
         source->asset->checkConsistency(nullptr, &source->access);
}

// The resolution refuses a versioned asset to a user without the right
// already, except one reached through a URL; this covers that one too.
int mayTransferItemAsset(CItem* item, IAssetAccess* source) {
  return !answers(source, IID_IAssetAccessVersions) ||
         CUserContext::hasPermission(item, CXString("$TransferAssets"), kHasPermissionRecord, __FILE__, __LINE__);
}
