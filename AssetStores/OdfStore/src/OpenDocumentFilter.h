// COpenDocument_Filter: the filter of the OdfStore plug-in. It tells
// OpenDocument packages and the older office XML packages apart by the
// document type of their manifest (OpenDocumentUtils.h) and fills a
// record with the page size, statistics, document properties, font names,
// the document text as the settings ask (OpenDocumentOptions.h), a
// thumbnail (the package's own, else the built-in picture of its group)
// and the files the document links to, handed over as referenced assets.
//
// Packages are opened through the ZIP store's typed openers
// (IODFAssetStore), which the filter asks the asset-store manager behind
// its host for once and keeps; a lock guards that cache. Everything else
// is per call.

#ifndef OPEN_DOCUMENT_FILTER_H
#define OPEN_DOCUMENT_FILTER_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "IAssetStoreMgr.h"
#include "IODFAssetStore.h"

class IPixmap;
struct tsODFProperties;

class COpenDocument_Filter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(COpenDocument_Filter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {998B426A-1C66-40B4-9BB5-88C0F17B6BA2}
  static constexpr _GUID guid = {0x998B426A, 0x1C66, 0x40B4, {0x9B, 0xB5, 0x88, 0xC0, 0xF1, 0x7B, 0x6B, 0xA2}};

  COpenDocument_Filter();

  // The base's, then the asset-store manager behind `host` is kept; the
  // answer of that query (0x80000008 and nothing kept without one).
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // 1: every format has settings; there is no dialog (0x80000001).
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // The field values; 0, or 0x80000008 when the asset is not of the format
  // or its properties cannot be read.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001): the package's own thumbnail, or
  // 0x80000008 when it has none or is not of the format.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the package's document type is the one the format's row
  // requires; errors are silenced. 1/0.
  int quickTest(IAssetAccess* asset, unsigned formatIndex);

 protected:
  ~COpenDocument_Filter() override = default;
  // Drops the cached interfaces, then the base's.
  void OnFinalRelease() override;

 private:
  // The ZIP store's typed openers, fetched on first use; null when the
  // store cannot be had.
  CInterfacePtr<IODFAssetStore> odfStore();
  // The values of the properties, in the order the record expects them.
  // A file named as a package of the format that begins as a ZIP archive
  // but cannot be read (`typeRead`: its type was read as the format's):
  // its format and what went wrong, 0; kcomFailure for anything else.
  tResultCode damagedPackage(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info, bool typeRead);
  void setValues(IAssetAccess* asset, unsigned formatIndex, const tsODFProperties& props, IAssetInformation* info);
  // The package's thumbnail, else the built-in one of the format's group.
  void setThumbnail(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info);
  // The links as the record's referenced assets.
  void setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const CXString& links);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  std::mutex m_storeLock;  // guards m_odfStore
  CInterfacePtr<IODFAssetStore> m_odfStore;
};

#endif  // OPEN_DOCUMENT_FILTER_H
