// The version of an asset that a worker command works on for its
// duration.

#ifndef USED_ASSET_VERSION_H
#define USED_ASSET_VERSION_H

#include "CAsset.h"
#include "CInterfacePtr.h"
#include "OrvanTypes.h"

// Switches an asset that keeps versions to a version for the scope's
// life and back to the version it had, whether the work succeeded or not.
class CUsedAssetVersion {
 public:
  CUsedAssetVersion() = default;
  ~CUsedAssetVersion();
  CUsedAssetVersion(const CUsedAssetVersion&) = delete;
  CUsedAssetVersion& operator=(const CUsedAssetVersion&) = delete;

  // 0 and 0xFFFFFFFF name the current version, and an asset without
  // versions has only that one: nothing is switched then.
  int use(CAsset* asset, u32 version);

 private:
  CInterfacePtr<CAsset> m_asset;
  unsigned m_kept = 0;
};

#endif  // USED_ASSET_VERSION_H
