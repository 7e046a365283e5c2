// IPowerPointSlideAssetAccess: what a picture shown on a slide of a binary
// presentation answers beside IAssetAccess: which picture of the
// presentation it is, and the presentation file it comes from. The slide
// picture store of the PowerPoint plug-in makes and references such
// pictures.

#ifndef I_POWER_POINT_SLIDE_ASSET_ACCESS_H
#define I_POWER_POINT_SLIDE_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {11B68DF3-7285-4F2F-A2C3-356B3D4DF7BC}
inline constexpr _GUID IID_IPowerPointSlideAssetAccess = {
    0x11B68DF3, 0x7285, 0x4F2F, {0xA2, 0xC3, 0x35, 0x6B, 0x3D, 0x4D, 0xF7, 0xBC}};

class IPowerPointSlideAssetAccess : public IUnknown {
 public:
  // The picture's reference number in the presentation's picture store
  // (from 1) and the UID of its picture record; 0x80000008 for a null
  // pointer.
  virtual tResultCode getImageIDs(unsigned* number, _GUID* uid) = 0;
  // The presentation file the picture's slide lives in, with one reference
  // for the caller.
  virtual tResultCode getPresentationAsset(IAssetAccess** presentation) = 0;

 protected:
  ~IPowerPointSlideAssetAccess() = default;
};

#endif  // I_POWER_POINT_SLIDE_ASSET_ACCESS_H
