// IAssetStoreMgr: the asset-store manager of a process, as far as the base
// library uses it. The manager belongs to the asset-store subsystem, which
// extends this declaration behind the operation below without changing its
// slot.
#ifndef I_ASSET_STORE_MGR_H
#define I_ASSET_STORE_MGR_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {597D6D14-5925-11D2-8F1A-0000C0E166DC}
inline constexpr _GUID IID_IAssetStoreMgr = {
    0x597D6D14, 0x5925, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IAssetStoreMgr : public IUnknown {
 public:
  // Copies `source` into a new temporary local file and hands out the access
  // to the copy, which answers `interfaceID` (such as
  // IID_IUnixFileAssetAccess), with one reference for the caller. The caller
  // removes the copy with IAssetAccess::deleteAsset.
  virtual tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& interfaceID,
                                                IAssetAccess** copy) = 0;

 protected:
  ~IAssetStoreMgr() = default;
};

#endif  // I_ASSET_STORE_MGR_H
