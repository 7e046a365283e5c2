// IUnixFileAssetAccess3: the Macintosh file ID of a file of the POSIX file
// store, beside IUnixFileAssetAccess and IUnixFileAssetAccess2
// (IAssetAccess.h). 0 or 0x80000008.

#ifndef I_UNIX_FILE_ASSET_ACCESS3_H
#define I_UNIX_FILE_ASSET_ACCESS3_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {F92E0F63-5B41-42BD-9976-3327E7C8623F}
inline constexpr _GUID IID_IUnixFileAssetAccess3 = {
    0xF92E0F63, 0x5B41, 0x42BD, {0x99, 0x76, 0x33, 0x27, 0xE7, 0xC8, 0x62, 0x3F}};

class IUnixFileAssetAccess3 : public IUnknown {
 public:
  virtual tResultCode getMacFileID(unsigned int* id) = 0;

 protected:
  ~IUnixFileAssetAccess3() = default;
};

#endif  // I_UNIX_FILE_ASSET_ACCESS3_H
