// IVideoAssetRef: what the stored reference to a shot of a video answers
// besides IAssetRef (IAssetRef.h): the shot's part of a streaming address
// and the name of the video that holds it. Made by the video store
// (IVideoAssetStore.h).
//
// The slot order is the contract with plug-ins built apart. Texts are new
// UTF-16 texts freed with uStringDispose (uStringUtils.h); results 0 or
// 0x80000008.

#ifndef I_VIDEO_ASSET_REF_H
#define I_VIDEO_ASSET_REF_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {8D2A83A6-B5DC-4637-9D9F-AF0C5494A1C7}
inline constexpr _GUID IID_IVideoAssetRef = {
    0x8D2A83A6, 0xB5DC, 0x4637, {0x9D, 0x9F, 0xAF, 0x0C, 0x54, 0x94, 0xA1, 0xC7}};

class IVideoAssetRef : public IUnknown {
 public:
  // "?start=<time>&end=<time>&duration=<time>" of the shot.
  virtual tResultCode getShotString(unsigned short** query) = 0;
  // The name of the video in its container.
  virtual tResultCode getHostName(unsigned short** name) = 0;

 protected:
  ~IVideoAssetRef() = default;
};

#endif  // I_VIDEO_ASSET_REF_H
