// IODFAssetStore: the fixed members of an OpenDocument package, as the ZIP
// store serves them to the OpenDocument filter and store. The host is the
// package, an asset whose data stream holds the ZIP file; member names are
// matched exactly as stored. Every call reads the central directory anew.
//
// Every operation answers 0 with one reference for the caller, or
// 0x80000008 when the host is not a readable ZIP archive or the member is
// not there.

#ifndef I_ODF_ASSET_STORE_H
#define I_ODF_ASSET_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetParser;

// {11E21255-3C58-4A3D-B76C-F9DCE709A441}
inline constexpr _GUID IID_IODFAssetStore = {
    0x11E21255, 0x3C58, 0x4A3D, {0xB7, 0x6C, 0xF9, 0xDC, 0xE7, 0x09, 0xA4, 0x41}};

class IODFAssetStore : public IUnknown {
 public:
  // "content.xml"
  virtual tResultCode getContentAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "styles.xml"
  virtual tResultCode getStylesAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "meta.xml"
  virtual tResultCode getMetaAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "META-INF/manifest.xml"
  virtual tResultCode getManifestAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // "Thumbnails/thumbnail.png"
  virtual tResultCode getThumbnailAsset(IAssetAccess* host, IAssetAccess** member) = 0;
  // The member whose stored path, read as UTF-8, equals `name`.
  virtual tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) = 0;
  // The parser of every entry, for a package holding the manifest,
  // "content.xml" and "meta.xml"; it does not decline packages.
  virtual tResultCode openAssetParser(IAssetAccess* host, IAssetParser** parser) = 0;

 protected:
  ~IODFAssetStore() = default;
};

#endif  // I_ODF_ASSET_STORE_H
