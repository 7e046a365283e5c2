// IPixelAssetConvert: the pixel converter's own interface. It writes a
// picture that the caller holds, or converts an asset, into an image file
// as a parameter string of Key=value items says. Pixmaps and streams
// handed to it stay the caller's; an asset it creates is handed out with
// one reference. Every operation returns 0 or kcomFailure (0x80000008).
// The slot order below is the interface's contract.

#ifndef I_PIXEL_ASSET_CONVERT_H
#define I_PIXEL_ASSET_CONVERT_H

#include "CXString.h"
#include "IUnknown.h"

class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IICCPixmap;

// {6244BF10-976D-11D3-9F4F-0080AD783050}: the pixel converter module.
inline constexpr _GUID CLSID_PixelRecast = {0x6244BF10, 0x976D, 0x11D3, {0x9F, 0x4F, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {BBD5ABA2-1D23-4A8B-ACBF-2BE1ED7E8236}
inline constexpr _GUID IID_IPixelAssetConvert = {
    0xBBD5ABA2, 0x1D23, 0x4A8B, {0xAC, 0xBF, 0x2B, 0xE1, 0xED, 0x7E, 0x82, 0x36}};

class IPixelAssetConvert : public IUnknown {
 public:
  // Opens the destination's data stream for writing and writes the picture
  // into it (writePixmapToStream). `information`, `iptc` and `xmp` may be
  // null; an IPTC stream holds four leading bytes and then the datasets,
  // an XMP stream one packet.
  virtual tResultCode writePixmapToAsset(IICCPixmap* pixmap, IAssetInformation* information, IDataStream* iptc,
                                         IDataStream* xmp, const CXString& parameters, IAssetAccess* destination) = 0;
  virtual tResultCode writePixmapToStream(IICCPixmap* pixmap, IAssetInformation* information, IDataStream* iptc,
                                          IDataStream* xmp, const CXString& parameters, IDataStream* destination) = 0;
  // The asset that a conversion of `source` with `parameters` would write,
  // made in `container` without data.
  virtual tResultCode createDestinationAsset(IAssetAccess* source, const CXString& parameters, IAssetAccess* container,
                                             IAssetAccess** out) = 0;

 protected:
  ~IPixelAssetConvert() = default;
};

#endif  // I_PIXEL_ASSET_CONVERT_H
