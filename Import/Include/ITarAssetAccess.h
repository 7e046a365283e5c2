// ITarAssetAccess: what a file inside a TAR archive answers beside
// IAssetAccess, so that the TAR store's references and categories (and
// other deliverables) can read its path and size. Both operations answer 0,
// or 0x80000008.

#ifndef I_TAR_ASSET_ACCESS_H
#define I_TAR_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {033D246F-3019-4D1F-B344-22DBA7B6682F}
inline constexpr _GUID CLSID_TarStore = {0x033D246F, 0x3019, 0x4D1F, {0xB3, 0x44, 0x22, 0xDB, 0xA7, 0xB6, 0x68, 0x2F}};

// {213FEB00-C913-4899-A678-0D6E765D6B2A}
inline constexpr _GUID IID_ITarAssetAccess = {
    0x213FEB00, 0xC913, 0x4899, {0xA6, 0x78, 0x0D, 0x6E, 0x76, 0x5D, 0x6B, 0x2A}};

class ITarAssetAccess : public IUnknown {
 public:
  // The entry's path bytes within the archive (relative, "/" between
  // folders), NUL-ended in `buffer` of `size` bytes; 0x80000008 when the
  // buffer cannot hold it.
  virtual tResultCode getPathname(char* buffer, int size) = 0;
  // The entry's data size in bytes.
  virtual tResultCode getStreamSize(u64* size) = 0;

 protected:
  ~ITarAssetAccess() = default;
};

#endif  // I_TAR_ASSET_ACCESS_H
