// IURLAssetFileInfo: how the URL store's own objects reach what an access
// knows of its remote file. The file information is an object of the URL
// stack that this plug-in compiles in, so the interface stays inside the
// plug-in: other modules see the access through IURLAssetAccess only.

#ifndef URL_STORE_I_URL_ASSET_FILE_INFO_H
#define URL_STORE_I_URL_ASSET_FILE_INFO_H

#include "CFileInfo.h"
#include "IUnknown.h"
#include "OrvanGUID.h"
#include "PtrReference.h"

// {98C1D495-06DE-4C9E-B0B6-FFD2275438BD}
inline constexpr _GUID IID_IURLAssetFileInfo = {
    0x98C1D495, 0x06DE, 0x4C9E, {0xB0, 0xB6, 0xFF, 0xD2, 0x27, 0x54, 0x38, 0xBD}};

class IURLAssetFileInfo : public IUnknown {
 public:
  // The access's file information (null while it has no URL); 0.
  virtual tResultCode getFileInfo(PtrReference<CFileInfo>& out) = 0;

 protected:
  ~IURLAssetFileInfo() = default;
};

#endif  // URL_STORE_I_URL_ASSET_FILE_INFO_H
