// IOfficeOpenXMLMediaAssetAccess: what a picture, video or sound stored in
// an Office Open XML package answers beside IAssetAccess, so that its
// store and references tell it from the ZIP member that holds it. Every
// operation answers 0, or 0x80000008 for a null out-pointer.

#ifndef OOXML_STORE_I_OFFICE_OPEN_XML_MEDIA_ASSET_ACCESS_H
#define OOXML_STORE_I_OFFICE_OPEN_XML_MEDIA_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OfficeOpenXMLProperties.h"
#include "OrvanGUID.h"

// {489AE275-066F-435F-AA36-0D8FB7BFA690}
inline constexpr _GUID IID_IOfficeOpenXMLMediaAssetAccess = {
    0x489AE275, 0x066F, 0x435F, {0xAA, 0x36, 0x0D, 0x8F, 0xB7, 0xBF, 0xA6, 0x90}};

class IOfficeOpenXMLMediaAssetAccess : public IUnknown {
 public:
  // The media's position in its document's media list.
  virtual tResultCode getIndex(unsigned* index) = 0;
  virtual tResultCode getMediaType(tOXMLMediaType* type) = 0;
  // The kind of the document or page the media belongs to.
  virtual tResultCode getHostFormat(int* format) = 0;

 protected:
  ~IOfficeOpenXMLMediaAssetAccess() = default;
};

#endif  // OOXML_STORE_I_OFFICE_OPEN_XML_MEDIA_ASSET_ACCESS_H
