// The client side of assets served by a catalog server: IRemoteModule5,
// answered by the asset-store manager of a remote session, hands out an
// access to an asset that the server resolves and whose data travels over
// the connection; such accesses answer IRemoteAssetAccess, which tells them
// apart from local ones.
//
// The slot order is the contract with the manager's remote module access.
// Result codes as in IAssetAccess.h; interfaces handed out carry one
// reference.

#ifndef I_REMOTE_ASSET_ACCESS_H
#define I_REMOTE_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IPack;

// {8742FDD0-935C-44EA-BE1C-A934EF1D0915}
inline constexpr _GUID IID_IRemoteModule5 = {
    0x8742FDD0, 0x935C, 0x44EA, {0xBE, 0x1C, 0xA9, 0x34, 0xEF, 0x1D, 0x09, 0x15}};
// {B6A75618-0934-4536-9C8B-3EFEF76ABA1A}
inline constexpr _GUID IID_IRemoteAssetAccess = {
    0xB6A75618, 0x0934, 0x4536, {0x9C, 0x8B, 0x3E, 0xFE, 0xF7, 0x6A, 0xBA, 0x1A}};

class IRemoteModule5 : public IUnknown {
 public:
  // The server's access to the asset of an asset reference's pack form.
  virtual tResultCode getRemoteAssetAccess(IPack* reference, IAssetAccess** access) = 0;

 protected:
  ~IRemoteModule5() = default;
};

class IRemoteAssetAccess : public IUnknown {
 public:
  // The server's preview of kind `previewID` of the asset.
  virtual tResultCode getRemotePreview(const _GUID& previewID, IUnknown** preview) = 0;

 protected:
  ~IRemoteAssetAccess() = default;
};

#endif  // I_REMOTE_ASSET_ACCESS_H
