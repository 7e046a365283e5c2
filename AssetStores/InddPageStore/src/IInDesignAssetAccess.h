// IInDesignAssetAccess: the store's own interface of one page of an
// InDesign document (InDesignAssetAccess.h), by which the store and its
// references tell its pages from any other asset and reach the page's
// pack of the information pack. Answered only by accesses of this module.

#ifndef INDD_PAGE_STORE_I_IN_DESIGN_ASSET_ACCESS_H
#define INDD_PAGE_STORE_I_IN_DESIGN_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IPack;

// {AAA78E8B-0F4E-40F1-A681-B9B0C77C7399}
inline constexpr _GUID IID_IInDesignAssetAccess = {
    0xAAA78E8B, 0x0F4E, 0x40F1, {0xA6, 0x81, 0xB9, 0xB0, 0xC7, 0x7C, 0x73, 0x99}};

class IInDesignAssetAccess : public IUnknown {
 public:
  // The page pack with a new reference; 0x80000008 when there is none.
  virtual tResultCode getInfoPack(IPack** out) = 0;

 protected:
  ~IInDesignAssetAccess() = default;
};

#endif  // INDD_PAGE_STORE_I_IN_DESIGN_ASSET_ACCESS_H
