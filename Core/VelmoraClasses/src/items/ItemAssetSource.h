// What the item's asset operations (copy, move, conversion) resolve first:
// the asset that the item's reference names through the default set, and
// the right to take a versioned one elsewhere. Private to the items folder.

#ifndef VELMORA_CLASSES_ITEM_ASSET_SOURCE_H
#define VELMORA_CLASSES_ITEM_ASSET_SOURCE_H

#include "CInterfacePtr.h"

class CAsset;
class CAssetReference;
class CItem;
class IAssetAccess;

struct tItemAssetSource {
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> access;
};

// The item's asset reference resolved with the transfer and convert flags,
// interactive where the process has a user interface.
int resolveItemAsset(CItem* item, int transfer, int convert, tItemAssetSource* source);
// A versioned source needs "$TransferAssets" on the item (else 22); any
// other passes.
int mayTransferItemAsset(CItem* item, IAssetAccess* source);

#endif  // VELMORA_CLASSES_ITEM_ASSET_SOURCE_H
