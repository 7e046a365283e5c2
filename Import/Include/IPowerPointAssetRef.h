// IPowerPointAssetRef: what a stored reference of the PowerPoint store
// answers beside IAssetRef, the slide it names; and the class ID of that
// store, which the asset-store manager and the module asset-type table
// know by value.

#ifndef I_POWER_POINT_ASSET_REF_H
#define I_POWER_POINT_ASSET_REF_H

#include "IUnknown.h"
#include "OrvanGUID.h"

struct CSlide;

// {CB9EF3E2-02A9-4D16-9584-7CAD3EED2EF9}
inline constexpr _GUID IID_IPowerPointAssetRef = {
    0xCB9EF3E2, 0x02A9, 0x4D16, {0x95, 0x84, 0x7C, 0xAD, 0x3E, 0xED, 0x2E, 0xF9}};

// {E8439E35-9910-42BD-9A36-29167F3D3906}: the PowerPoint store, which
// writes inside assets (it says so through IAssetStoreInAsset2; the
// asset-store manager also takes its word for it without).
inline constexpr _GUID CLSID_PptStore = {0xE8439E35, 0x9910, 0x42BD, {0x9A, 0x36, 0x29, 0x16, 0x7F, 0x3D, 0x39, 0x06}};

class IPowerPointAssetRef : public IUnknown {
 public:
  // The slide recorded ({-1, -1}: the whole presentation); fails when the
  // reference records none.
  virtual tResultCode getSlide(CSlide* slide) = 0;
  // Records `slide` in place of what the reference held.
  virtual tResultCode setSlide(CSlide slide) = 0;

 protected:
  ~IPowerPointAssetRef() = default;
};

#endif  // I_POWER_POINT_ASSET_REF_H
