// The metadata bridges' interfaces. IAssetMetadata2: answered by a bridge
// that can also read, write and remove category information and remove the
// reference of a catalog record from an asset's metadata; the class library
// only asks whether a module answers it, so only its identifier is declared
// here, and the asset stores declare its slots when they call them.
// IExternalMetadata: answered by a bridge that keeps an asset's metadata in
// a side-car asset beside it. Result codes and texts as in IAssetAccess.h.

#ifndef I_ASSET_METADATA_H
#define I_ASSET_METADATA_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {A7DED4A2-20F2-11D4-BB8B-000502BBDBCD}
inline constexpr _GUID IID_IAssetMetadata2 = {
    0xA7DED4A2, 0x20F2, 0x11D4, {0xBB, 0x8B, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};
// {52A6F0FD-BEA2-44B3-87E4-C3A3C2E2117A}
inline constexpr _GUID IID_IExternalMetadata = {
    0x52A6F0FD, 0xBEA2, 0x44B3, {0x87, 0xE4, 0xC3, 0xA3, 0xC2, 0xE2, 0x11, 0x7A}};

class IExternalMetadata : public IUnknown {
 public:
  // *is non-zero when `asset` is itself a side-car of this bridge.
  virtual tResultCode isExternalMetadata(IAssetAccess* asset, int* is) = 0;
  // The side-car of `asset`; `create` non-zero makes it when it is missing.
  virtual tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) = 0;

 protected:
  ~IExternalMetadata() = default;
};

#endif  // I_ASSET_METADATA_H
