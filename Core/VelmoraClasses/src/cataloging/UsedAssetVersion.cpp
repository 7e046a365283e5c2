// The version a worker command works on (UsedAssetVersion.h).

#include "cataloging/UsedAssetVersion.h"

#include "CCatalogerClient.h"

// Switches back only when use() got as far as setting m_asset; after a skipped or failed switch it
// stays null and the asset is left alone.
CUsedAssetVersion::~CUsedAssetVersion() {
  if (m_asset) m_asset->useVersion(m_kept, nullptr);
}

int CUsedAssetVersion::use(CAsset* asset, u32 version) {
  if (version == 0 || version == CCatalogerClient::kccCurrentVersion) return 1;
  int versioned = 0;
  if (!asset->supportsVersioning(&versioned)) return 0;
  if (!versioned) return 1;
  if (!asset->useVersion(version, &m_kept)) return 0;
  m_asset = asset;
  return 1;
}
