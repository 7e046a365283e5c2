// IPowerPointAssetAccess: what an asset of the PowerPoint stores (a slide,
// or a presentation as a whole) answers beside IAssetAccess. The
// compound-document filter tells such assets from plain presentation files
// by this interface alone; its operations come with the slide access.

#ifndef I_POWER_POINT_ASSET_ACCESS_H
#define I_POWER_POINT_ASSET_ACCESS_H

#include "OrvanGUID.h"

// {7F2209E1-CC87-4A48-B407-FBC211C46772}
inline constexpr _GUID IID_IPowerPointAssetAccess = {
    0x7F2209E1, 0xCC87, 0x4A48, {0xB4, 0x07, 0xFB, 0xC2, 0x11, 0xC4, 0x67, 0x72}};

#endif  // I_POWER_POINT_ASSET_ACCESS_H
