// IQXPDocument: a QuarkXPress document as an object that answers for its
// layouts, pages, page renderings and information pack (the pack's keys
// are listed in QXPUtils.h). Layouts and pages are counted from 1.
//
// This platform opens no document files: CQXPDocument::createQXPDocument
// of the QuarkXPress filter makes no object, and a document reaches a
// filter only through the page accesses of a store that offers
// IQXPAssetAccess.
//
// The slot order is the contract with plug-ins built apart. Results are
// the system's result codes (IUnknown.h).

#ifndef I_QXP_DOCUMENT_H
#define I_QXP_DOCUMENT_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CXString;
class IAssetAccess;
class IPack;
class osFileSpec;

// {AA073151-C7AF-11D5-B5C5-0050BAEBA6C7}
inline constexpr _GUID IID_IQXPDocument = {0xAA073151, 0xC7AF, 0x11D5, {0xB5, 0xC5, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IQXPDocument : public IUnknown {
 public:
  virtual tResultCode getNumLayouts(unsigned* count) = 0;
  virtual tResultCode getLayoutName(unsigned layout, CXString* name) = 0;
  virtual tResultCode getNumPages(unsigned layout, unsigned* count) = 0;
  virtual tResultCode deletePage(unsigned layout, unsigned page) = 0;
  // Shows the page in the QuarkXPress application.
  virtual tResultCode showPage(unsigned layout, unsigned page) = 0;
  // Saves the page as a document file of its own.
  virtual tResultCode savePage(unsigned layout, unsigned page, const osFileSpec& path) = 0;
  // The asset the document came from, with one reference.
  virtual tResultCode getHostAsset(IAssetAccess** asset) = 0;
  // The asset of the document file itself, with one reference.
  virtual tResultCode getFileAsset(IAssetAccess** asset) = 0;
  virtual tResultCode getFileSpec(osFileSpec* path) = 0;
  // Saves the page as EPS, its preview picture in the file's resource fork.
  virtual tResultCode savePageEPS(unsigned layout, unsigned page, const osFileSpec& path) = 0;
  // The information pack of the whole document; `textLimit` 0 takes the
  // whole text.
  virtual tResultCode getInformation(int addText, unsigned textLimit, IPack** pack) = 0;
  virtual tResultCode getPageInformation(unsigned layout, unsigned page, int addText, unsigned textLimit,
                                         IPack** pack) = 0;

 protected:
  ~IQXPDocument() = default;
};

#endif  // I_QXP_DOCUMENT_H
