// IWinFileAssetRef: a reference that can name its file the way a Windows
// client reaches it, asked by the multi-platform file store for the display
// text of its 'Win ' part.
//
// The slot order is the contract with plug-ins built apart. Result codes
// as in IAssetAccess.h.

#ifndef I_WIN_FILE_ASSET_REF_H
#define I_WIN_FILE_ASSET_REF_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {BF843980-1E42-11D3-A025-0000C0E166DC}
inline constexpr _GUID IID_IWinFileAssetRef = {
    0xBF843980, 0x1E42, 0x11D3, {0xA0, 0x25, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IWinFileAssetRef : public IUnknown {
 public:
  // The file's UNC path as a new NUL-terminated UTF-16 text, freed by the
  // caller with uStringDispose (uStringUtils.h).
  virtual tResultCode getUNCPathname(unsigned short** path) = 0;

 protected:
  ~IWinFileAssetRef() = default;
};

#endif  // I_WIN_FILE_ASSET_REF_H
