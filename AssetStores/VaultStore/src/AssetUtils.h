// CAssetUtils: copying a container asset (an asset without a data stream
// of its own: a folder, a container of sub-assets) with all it holds into
// another container, through the asset-store contract alone, so that it
// works between any two stores.

#ifndef VAULT_STORE_ASSET_UTILS_H
#define VAULT_STORE_ASSET_UTILS_H

#include "OrvanTypes.h"

class IAssetAccess;

// Bit of the copy flags: members keep their names, and a member of the
// same name in the target is reused and overwritten.
constexpr u64 kAssetCopyKeepNames = 2;

class CAssetUtils {
 public:
  CAssetUtils() = delete;

  // Copies every member of `source` that it contains, recursively and in
  // the order its parser lists them, into `target`; `copyFlags` are also
  // handed to every member's copy. Answers 1 when all was copied; 0 when
  // the source has a data stream, its parser cannot be opened or a step
  // fails (what was copied before stays).
  static int copyContainerAssetInContainer(int relationFlags, IAssetAccess* target, IAssetAccess* source,
                                           const u64& copyFlags);
};

#endif  // VAULT_STORE_ASSET_UTILS_H
