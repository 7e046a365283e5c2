// The accesses of the URL store (ftp and http resources): the kind that
// IAssetStore::createAssetAccess of the store makes, and IURLAssetAccess2,
// through which a new access is pointed at its URL. Result codes as in
// IAssetAccess.h.

#ifndef I_URL_ASSET_ACCESS_H
#define I_URL_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CXString;

// {AC9280A1-1DB5-11D3-A78B-0000C000CDD3}
inline constexpr _GUID IID_IURLAssetAccess = {
    0xAC9280A1, 0x1DB5, 0x11D3, {0xA7, 0x8B, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {869C7794-060C-4FDF-8DCB-3DE4401D186E}
inline constexpr _GUID IID_IURLAssetAccess2 = {
    0x869C7794, 0x060C, 0x4FDF, {0x8D, 0xCB, 0x3D, 0xE4, 0x40, 0x1D, 0x18, 0x6E}};

class IURLAssetAccess : public IUnknown {
 public:
  // The resource's URL, its password in the clear, without query and
  // fragment; 0 on success.
  virtual tResultCode getURL(CXString* url) = 0;

 protected:
  ~IURLAssetAccess() = default;
};

class IURLAssetAccess2 : public IUnknown {
 public:
  // Points the access at `url`; fails when the resource cannot be reached.
  virtual tResultCode setURL(const CXString& url) = 0;

 protected:
  ~IURLAssetAccess2() = default;
};

#endif  // I_URL_ASSET_ACCESS_H
