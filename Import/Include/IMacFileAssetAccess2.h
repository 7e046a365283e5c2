// IMacFileAssetAccess2: the Finder flags of an asset that carries Macintosh
// file information (a POSIX file with its companions, a MacBinary file).
// 0 or 0x80000008.

#ifndef I_MAC_FILE_ASSET_ACCESS2_H
#define I_MAC_FILE_ASSET_ACCESS2_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {B2A94D0B-67D9-4DFB-A033-BFCDF8F329C7}
inline constexpr _GUID IID_IMacFileAssetAccess2 = {
    0xB2A94D0B, 0x67D9, 0x4DFB, {0xA0, 0x33, 0xBF, 0xCD, 0xF8, 0xF3, 0x29, 0xC7}};

class IMacFileAssetAccess2 : public IUnknown {
 public:
  virtual tResultCode getFinderFlags(unsigned short* flags) = 0;

 protected:
  ~IMacFileAssetAccess2() = default;
};

#endif  // I_MAC_FILE_ASSET_ACCESS2_H
