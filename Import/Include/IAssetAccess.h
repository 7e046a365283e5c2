// IAssetAccess: an asset as an asset store serves it (a file, a folder, an
// entry of a container), as far as the base library uses it. The asset
// stores implement it; the full interface belongs to the asset-store
// subsystem, which extends this declaration behind the operations below
// without changing their slots.

#ifndef I_ASSET_ACCESS_H
#define I_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IDataStream;

// The relation of a folder or container to the assets inside it.
// {7C41D1B0-4650-11D2-8F00-0000C0E166DC}
inline constexpr _GUID ID_AssetRelationContains = {
    0x7C41D1B0, 0x4650, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IAssetAccess : public IUnknown {
 public:
  // Non-zero or 0. The file stores answer non-zero for folders.
  virtual int hasDataStream() = 0;
  // The file-name extension as a new UTF-16 text in *out, freed by the
  // caller with uStringDispose (uStringUtils.h).
  virtual tResultCode getFileNameExtension(unsigned short** out) = 0;
  // The asset related by `relation` with the NUL-terminated UTF-16 `name`
  // (with ID_AssetRelationContains: the child of a folder or container),
  // with one reference for the caller; a failure result when there is none.
  // `hint` may be null.
  virtual tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** out) = 0;
  // The asset's data stream with one reference for the caller; a failure
  // result when the asset has none.
  virtual tResultCode getDataStream(int flags, IDataStream** out) = 0;

 protected:
  ~IAssetAccess() = default;
};

#endif  // I_ASSET_ACCESS_H
