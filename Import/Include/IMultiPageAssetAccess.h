// IMultiPageAssetAccess: one page of a multi-page document as an asset of
// its own, answered by the page accesses of the stores that build on the
// asset-store base classes (CBaseAssetAccess.h); page-layout filters read a
// page's text, size, picture, links and fonts through it.
//
// The interface ID was assigned by this system when the interface was
// introduced here; no earlier identifier exists for it.
//
// The slot order is the contract with plug-ins built apart. Result codes
// and texts as in IAssetAccess.h; the multi-valued texts are one text whose
// items are separated by carriage returns (0x0D).

#ifndef I_MULTI_PAGE_ASSET_ACCESS_H
#define I_MULTI_PAGE_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IPixmap;

// {3186780F-9F13-4F62-8461-08F9B0FC9C6C}
inline constexpr _GUID IID_IMultiPageAssetAccess = {
    0x3186780F, 0x9F13, 0x4F62, {0x84, 0x61, 0x08, 0xF9, 0xB0, 0xFC, 0x9C, 0x6C}};

class IMultiPageAssetAccess : public IUnknown {
 public:
  // The page's index in its document (the stores number pages from 1).
  virtual tResultCode getPageIndex(unsigned* index) = 0;
  // The page's text, stored by callers as g_fidDocumentText.
  virtual tResultCode getDocumentText(unsigned short** text) = 0;
  // The page's size and resolution (g_fidWidth, g_fidHeight,
  // g_fidHorizontalResolution, g_fidVerticalResolution) and its colour mode
  // (the enumeration g_fidColorMode).
  virtual tResultCode getImageInformation(double* width, double* height, double* xResolution, double* yResolution,
                                          int* colourMode) = 0;
  // A picture of the page: kind 0 is the page's preview, at most `size`
  // wide and high.
  virtual tResultCode getPixmap(int kind, int size, IPixmap** pixmap) = 0;
  // The files the page places, as the text list of g_fidContainedAssets.
  virtual tResultCode getImageLinks(unsigned short** links) = 0;
  // The fonts the page uses (g_fidFontNames).
  virtual tResultCode getFontNames(unsigned short** fonts) = 0;

 protected:
  ~IMultiPageAssetAccess() = default;
};

#endif  // I_MULTI_PAGE_ASSET_ACCESS_H
