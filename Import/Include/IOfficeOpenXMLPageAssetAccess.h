// IOfficeOpenXMLPageAssetAccess: what a page of an Office Open XML document
// (a slide, a sheet, a document page) answers beside IAssetAccess. The
// PowerPoint filter previews such a page of a presentation as the slide of
// the same ID and position in its host. Every operation answers 0, or
// 0x80000008.

#ifndef I_OFFICE_OPEN_XML_PAGE_ASSET_ACCESS_H
#define I_OFFICE_OPEN_XML_PAGE_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class COpenXMLProperties;

// {C45F0C25-B62B-4DA6-BBC0-A28A54E62BC7}
inline constexpr _GUID IID_IOfficeOpenXMLPageAssetAccess = {
    0xC45F0C25, 0xB62B, 0x4DA6, {0xBB, 0xC0, 0xA2, 0x8A, 0x54, 0xE6, 0x2B, 0xC7}};

class IOfficeOpenXMLPageAssetAccess : public IUnknown {
 public:
  // The page's position in its document, 0 for the first.
  virtual tResultCode getIndex(unsigned* index) = 0;
  // The page's ID: for a slide its slide ID, for a sheet its sheet ID.
  // XPS pages carry none: theirs is their index + 1, and references find
  // them by index.
  virtual tResultCode getPageId(unsigned* id) = 0;
  // A copy of the page's view properties.
  virtual tResultCode getProperties(COpenXMLProperties* properties) = 0;
  // The page's kind: sheet, slide or XPS page.
  virtual tResultCode getFormat(int* format) = 0;

 protected:
  ~IOfficeOpenXMLPageAssetAccess() = default;
};

#endif  // I_OFFICE_OPEN_XML_PAGE_ASSET_ACCESS_H
