// ICDRAssetStore: the fixed members of a CorelDRAW package, as the ZIP
// store serves them to the CorelDRAW filter. The host is the package, an
// asset whose data stream holds the ZIP file; member names are matched
// exactly as stored. Every call reads the central directory anew.
//
// Every operation answers 0 with one reference for the caller, or
// 0x80000008 when the host is not a readable ZIP archive or the member is
// not there.

#ifndef I_CDR_ASSET_STORE_H
#define I_CDR_ASSET_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {122015D0-960A-47EE-A24D-E146651E3B06}
inline constexpr _GUID IID_ICDRAssetStore = {
    0x122015D0, 0x960A, 0x47EE, {0xA2, 0x4D, 0xE1, 0x46, 0x65, 0x1E, 0x3B, 0x06}};

class ICDRAssetStore : public IUnknown {
 public:
  // "content/riffData.cdr"
  virtual tResultCode getContentAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "metadata/thumbnails/thumbnail.bmp"
  virtual tResultCode getThumbnailAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "metadata/metadata.xml"
  virtual tResultCode getMetadataAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // The member whose stored path, read as UTF-8, equals `name`.
  virtual tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) = 0;

 protected:
  ~ICDRAssetStore() = default;
};

#endif  // I_CDR_ASSET_STORE_H
