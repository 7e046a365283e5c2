// The version numbers that check-in and rollback read back from the store.

#ifndef VELMORA_CLASSES_ITEMS_VERSION_NUMBERS_H
#define VELMORA_CLASSES_ITEMS_VERSION_NUMBERS_H

#include "OrvanTypes.h"

class IAssetAccess;

// The number of the version that the store lists last: the one a check-in
// or rollback has just made. 142 for a store without versions.
int lastStoredVersionNumber(IAssetAccess* asset, u32* number);

#endif  // VELMORA_CLASSES_ITEMS_VERSION_NUMBERS_H
