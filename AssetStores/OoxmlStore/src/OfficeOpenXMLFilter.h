// COfficeOpenXML_Filter: the filter of the OoxmlStore plug-in for Office
// Open XML and XPS documents (formats 0 to 7 of OfficeOpenXMLFilterTables.h)
// and the sheets, slides and XPS pages the page store makes of them
// (formats 8 to 10). A document is opened as a ZIP package and read by the
// package reader; a page gives the page view its access keeps. The record
// gets the format, size, counts, document properties, dates, texts as the
// settings ask (OfficeOpenXMLFilterOptions.h), a thumbnail (the package's
// own, else the format's icon, a page's with its number) and the files the
// document links to as referenced assets. It writes nothing back.
//
// The ZIP store's archive interface is asked of the asset-store manager
// behind the host once, under a lock, and kept; everything else is per
// call, so reads may come from several threads at once.

#ifndef OFFICE_OPEN_XML_FILTER_H
#define OFFICE_OPEN_XML_FILTER_H

#include <functional>
#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "IArchiveAssetStore.h"
#include "IAssetStoreMgr.h"
#include "OfficeOpenXMLProperties.h"

class IPixmap;
struct tsOfficeOpenXMLOptions;

class COfficeOpenXML_Filter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(COfficeOpenXML_Filter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {5017440A-7D9A-44BD-AE0C-93CC9DD28529}
  static constexpr _GUID guid = {0x5017440A, 0x7D9A, 0x44BD, {0xAE, 0x0C, 0x93, 0xCC, 0x9D, 0xD2, 0x85, 0x29}};

  COfficeOpenXML_Filter();

  // The base's, then the asset-store manager behind `host` is kept: the
  // base's failure, that query's (0x80000008 without a host), or 0.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // Module string 101.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // 1 and 0x80000001: the settings are edited through the filter's option,
  // not in a dialog.
  tResultCode hasSetup(unsigned format) override;
  tResultCode showSetupDialog(unsigned format, int* changed) override;
  // The field values; 0, or 0x80000008 when the access does not hold the
  // format (a document format given a page, a page format given anything
  // else, a package of another kind) and the record is left untouched.
  tResultCode readAssetInformation(IAssetAccess* access, unsigned format, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001): the thumbnail of the document or
  // of the page's document, with a JPEG page's number; 0x80000008 for a
  // null access, one not of the format or one without thumbnail.
  tResultCode getPreview(IAssetAccess* access, unsigned format, _GUID kind, unsigned width, unsigned height,
                         void** preview) override;

  // The ZIP store's archive interface with one new reference, fetched on
  // first use; 0x80000008 when the store cannot be had.
  tResultCode getArchiveAssetStore(IArchiveAssetStore** store);

 protected:
  ~COfficeOpenXML_Filter() override = default;
  // Drops the kept interfaces, then the base's.
  void OnFinalRelease() override;

 private:
  // What a read found: the properties (a page view for page formats), the
  // page number (0 for documents), and the document's opened package or
  // the page access, whose container is the document.
  struct tRead {
    COpenXMLProperties properties;
    u32 pageNumber = 0;
    CInterfacePtr<IAssetAccess> package;
    CInterfacePtr<IAssetAccess> page;
  };
  // The properties of `access` in `format` with `budget()` characters of
  // text, asked only of a document whose package opened: 1, or 0 when the
  // access does not hold the format.
  using tBudget = std::function<int32()>;
  int readProperties(IAssetAccess* access, unsigned format, const tBudget& budget, tRead* read);
  int readDocument(IAssetAccess* access, unsigned format, const tBudget& budget, tRead* read);
  int readPage(IAssetAccess* access, unsigned format, tRead* read);
  // A document that names itself a package of the format and begins as a
  // ZIP archive, but cannot be read: its format and what went wrong, 0.
  // kcomFailure for anything else.
  tResultCode damagedPackage(IAssetAccess* access, unsigned format, IAssetInformation* info);
  // The field values of what was read.
  void setValues(IAssetAccess* access, unsigned format, const tRead& read, int32 budget, IAssetInformation* info);
  void setProperties(const COpenXMLProperties& properties, IAssetInformation* info);
  // The texts of the page records; the document text only with a budget
  // that is not 0.
  void setDocumentText(const CListOf<COpenXMLPageProperties>& pages, int32 budget, IAssetInformation* info);
  // The picture of what was read, when the record takes one.
  void setThumbnail(unsigned format, const tRead& read, IAssetInformation* info);
  // The package's thumbnail, else, when `iconAllowed`, the format's icon;
  // a picture with one reference in *pixmap, or 0.
  int getPixmap(unsigned format, const tRead& read, bool iconAllowed, IPixmap** pixmap);
  // The external resources of the media list as a collection handed to the
  // record's IReferencedAssets, when it has one and takes the field.
  void setReferencedAssets(IAssetAccess* access, const COpenXMLProperties& properties, IAssetInformation* info);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  std::mutex m_storeLock;  // guards m_archiveStore
  CInterfacePtr<IArchiveAssetStore> m_archiveStore;
};

#endif  // OFFICE_OPEN_XML_FILTER_H
