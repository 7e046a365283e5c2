// COfficeOpenXMLPageAssetAccess: one sheet of a workbook, slide of a
// presentation or page of an XPS document as an asset inside the document.
// It keeps the page view of the document's properties
// (COpenXMLProperties::loadPageProps), which the filter reads through
// IOfficeOpenXMLPageAssetAccess, and is named by its index in the
// document ("0" for the first page).
//
// Only a slide has data of its own: a presentation holding that slide
// alone, with its layout, master and media, cut out of a copy of the
// document by the presentation builder (OpenXMLWorker.h) on first request
// and kept; every request reads it from position 0 of a stream of its
// own. A failed cut is remembered and answers 0x80000001 from then on.
//
// The page id is the page record's id read as a decimal number (slide id,
// sheet id). XPS pages carry no id: theirs is their index + 1, and their
// references find them by index.
//
// Operations answer 0, or 0x80000008 on failure; what a page cannot do
// (delete, copy, move, parse) answers 0x80000001. An access belongs to one
// caller at a time.

#ifndef OOXML_STORE_OFFICE_OPEN_XML_PAGE_ASSET_ACCESS_H
#define OOXML_STORE_OFFICE_OPEN_XML_PAGE_ASSET_ACCESS_H

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "OfficeOpenXMLProperties.h"

// On the asset-store base classes' page: the document is its host, and it
// answers IMultiPageAssetAccess with its index, its text and its fonts.
class COfficeOpenXMLPageAssetAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  void OnFinalRelease() override;

  // A new access to page `index` of `document`, whose properties were
  // read whole, handed out as IAssetAccess. 1, or 0 when the document has
  // no such page, no IAssetAccess, or memory runs short (error 1000).
  static int createInstance(IAssetStoreMgr* manager, IAssetAccess* document, unsigned index,
                            const COpenXMLProperties& properties, IAssetAccess** access);

  // The index in decimal.
  tResultCode getNameInContainer(unsigned short** name) override;
  // "xlsx", "pptx" or "xps" by the page's kind.
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode getContainer(IAssetAccess** container) override;
  tResultCode getDataStream(int resourceFork, IDataStream** stream) override;
  // The document's created and modified dates (0 when it has none).
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override;
  // Asks the presentation application to show the slide; a document that
  // is no file is shown from a temporary copy, deleted afterwards.
  tResultCode showInContainer() override;
  // Pages of one page id are the same when their documents are;
  // 0x80000008 for an `other` that is no page.
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  // The page's text and its fonts, each item ended by a carriage return.
  tResultCode getDocumentText(unsigned short** text) override;
  tResultCode getFontNames(unsigned short** fonts) override;

  // "Slide n of D" or "Page n of D" (the module's strings 162 and 161).
  tResultCode getAssetOriginalName(unsigned short** name);
  tResultCode getIndex(unsigned* index);
  tResultCode getPageId(unsigned* id);
  tResultCode getProperties(COpenXMLProperties* properties);
  tResultCode getFormat(int* format);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IOfficeOpenXMLPageAssetAccess, IOfficeOpenXMLPageAssetAccess)
  tResultCode getIndex(unsigned* index) override;
  tResultCode getPageId(unsigned* id) override;
  tResultCode getProperties(COpenXMLProperties* properties) override;
  tResultCode getFormat(int* format) override;
  ORVAN_END_INTERFACE_PART(IOfficeOpenXMLPageAssetAccess)

 private:
  int initializePage(IAssetStoreMgr* manager, IAssetAccess* document, unsigned index,
                 const COpenXMLProperties& properties);
  // Cuts the one-slide presentation out of the document into m_slideData.
  int makeSlideData();
  // Shows the slide of the file asset: 0 or 0x80000008.
  tResultCode showSlideOf(IAssetAccess* file);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  unsigned m_pageId = 0;
  COpenXMLProperties m_page;
  CInterfacePtr<IDataStream> m_slideData;
  int m_noData = 1;
};

#endif  // OOXML_STORE_OFFICE_OPEN_XML_PAGE_ASSET_ACCESS_H
