// IAssetAccess4: the further operations of an asset access that changes its
// asset in place: renaming, copying with options, setting its dates, and
// naming where side-car files of the asset live. Queried beside
// IAssetAccess (IAssetAccess.h), whose conventions it shares: 0 success,
// 0x80000001 not provided, other values with the top bit set failures.

#ifndef I_ASSET_ACCESS4_H
#define I_ASSET_ACCESS4_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// The copy option that reuses the same-named items of a target folder
// instead of making new numbered ones.
constexpr unsigned long long kAssetCopyReuseSameNamedItems = 2;

// {BA46B175-C5C2-4DF9-B358-00C227A272EA}
inline constexpr _GUID IID_IAssetAccess4 = {
    0xBA46B175, 0xC5C2, 0x4DF9, {0xB3, 0x58, 0x00, 0xC2, 0x27, 0xA2, 0x72, 0xEA}};

class IAssetAccess4 : public IUnknown {
 public:
  // Gives the asset the NUL-terminated `name` inside its container; with
  // `makeUnique` non-zero the store may choose a free name near it instead
  // of failing on a taken one.
  virtual tResultCode rename(unsigned short* name, int makeUnique) = 0;
  // IAssetAccess::copyFrom with copy options (kAssetCopy...).
  virtual tResultCode copyFrom(IAssetAccess* source, const unsigned long long& options) = 0;
  // Unix seconds; a 0 leaves that date as it is.
  virtual tResultCode setAssetDates(unsigned int created, unsigned int modified) = 0;
  // The container in which the asset's side-car files live, with one
  // reference for the caller.
  virtual tResultCode getExternalMetadataContainer(IAssetAccess** container) = 0;

 protected:
  ~IAssetAccess4() = default;
};

#endif  // I_ASSET_ACCESS4_H
