// IPDFDocumentAssetAccess: the PDF plug-in's own interface of the members
// of a PDF collection (PDFDocAssetAccess.h), through which two member
// accesses recognise each other. No other deliverable asks for it, so it
// lives with the plug-in.

#ifndef I_PDF_DOCUMENT_ASSET_ACCESS_H
#define I_PDF_DOCUMENT_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {97060936-96B0-422D-B457-0ABB141DFCAD}
inline constexpr _GUID IID_IPDFDocumentAssetAccess = {
    0x97060936, 0x96B0, 0x422D, {0xB4, 0x57, 0x0A, 0xBB, 0x14, 0x1D, 0xFC, 0xAD}};

class IPDFDocumentAssetAccess : public IUnknown {
 public:
  // The object ID of the member's embedded file stream: object number in
  // the upper 32 bits, generation in the lower. Always 0.
  virtual tResultCode getDocumentObjID(unsigned long long* id) = 0;

 protected:
  ~IPDFDocumentAssetAccess() = default;
};

#endif  // I_PDF_DOCUMENT_ASSET_ACCESS_H
