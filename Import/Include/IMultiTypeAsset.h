// IMultiTypeAsset: an asset access that the filter manager hands to the
// filters in place of the asset itself. It answers the interfaces of the
// asset, of an original access behind it and of temporary copies that the
// asset-store manager makes for interfaces the asset's store lacks (a plain
// POSIX file, say); the copies live as long as the wrapper.
//
// The slot order is the interface's contract. Results are 0, or 0x80000008
// on failure; interfaces handed out carry one reference.

#ifndef I_MULTI_TYPE_ASSET_H
#define I_MULTI_TYPE_ASSET_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class osFileSpec;

// {83F70059-C604-47AB-9D93-E19669A7F225}
inline constexpr _GUID IID_IMultiTypeAsset = {
    0x83F70059, 0xC604, 0x47AB, {0x9D, 0x93, 0xE1, 0x96, 0x69, 0xA7, 0xF2, 0x25}};

class IMultiTypeAsset : public IUnknown {
 public:
  // The original access; fails when there is none.
  virtual tResultCode getOriginalAsset(IAssetAccess** original) = 0;
  // A file-system form of the asset and its POSIX path.
  virtual tResultCode getAsFileType(IAssetAccess** file, osFileSpec* path) = 0;
  // The asset as `iid`, from the asset, the original, or a temporary copy.
  virtual tResultCode getAsOtherType(const _GUID& iid, void** out) = 0;
  // Drops the data stream that the wrapper keeps open for its readers.
  virtual tResultCode closeCachedDataStream() = 0;

 protected:
  ~IMultiTypeAsset() = default;
};

#endif  // I_MULTI_TYPE_ASSET_H
