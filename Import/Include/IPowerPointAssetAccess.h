// IPowerPointAssetAccess: what an asset of the PowerPoint stores (a slide,
// or a presentation as a whole) answers beside IAssetAccess. The
// compound-document filter tells such assets from plain presentation files
// by this interface alone; the slide access implements it.

#ifndef I_POWER_POINT_ASSET_ACCESS_H
#define I_POWER_POINT_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CObjectHeap;
struct CSlide;

// {7F2209E1-CC87-4A48-B407-FBC211C46772}
inline constexpr _GUID IID_IPowerPointAssetAccess = {
    0x7F2209E1, 0xCC87, 0x4A48, {0xB4, 0x07, 0xFB, 0xC2, 0x11, 0xC4, 0x67, 0x72}};

class IPowerPointAssetAccess : public IUnknown {
 public:
  // The slide the asset stands for ({-1, -1}: the whole presentation).
  virtual tResultCode getSlide(CSlide* slide) = 0;
  // The presentation document (a CPowerPointDocument of the PowerPoint
  // plug-in) that hosts the asset, with one reference for the caller.
  virtual tResultCode getHostDocument(CObjectHeap** document) = 0;
  // The path of the slide written out as a file of its own, as a new UTF-16
  // text.
  virtual tResultCode getSlidePath(unsigned short** path) = 0;

 protected:
  ~IPowerPointAssetAccess() = default;
};

#endif  // I_POWER_POINT_ASSET_ACCESS_H
