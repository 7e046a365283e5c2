// IAssetMetadata2: answered by a metadata bridge that can also read, write
// and remove category information and remove the reference of a catalog
// record from an asset's metadata. The class library only asks whether a
// module answers it, so only its identifier is declared here; the asset
// stores declare its slots when they call them.

#ifndef I_ASSET_METADATA_H
#define I_ASSET_METADATA_H

#include "OrvanGUID.h"

// {A7DED4A2-20F2-11D4-BB8B-000502BBDBCD}
inline constexpr _GUID IID_IAssetMetadata2 = {
    0xA7DED4A2, 0x20F2, 0x11D4, {0xBB, 0x8B, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

#endif  // I_ASSET_METADATA_H
