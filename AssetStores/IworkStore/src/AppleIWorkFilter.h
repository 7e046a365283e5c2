// CAppleIWork_Filter: the filter of the IworkStore plug-in. It takes
// Keynote, Pages and Numbers documents (format indexes 0 to 2, told apart
// by the package reader, IWorkPackageReader.h) and the slides and sheets
// that the page store hands out (indexes 3 and 4, page accesses), and
// fills a record with the metadata, page count and size, texts and notes
// as the settings ask (AppleIWorkFilterSettings.h), fonts, version and a
// thumbnail: the package's saved PDF preview (through the PDF filter
// CLSID_PDFFilter, PdfFilterClassID.h; one page of it for a slide), else
// the page's saved thumbnail file, else the package's saved JPEG thumbnail.
//
// ZIP packages are read through the ZIP store's archive interface, asked
// of the asset-store manager behind the host once and kept under a lock;
// everything else is per call, so several cataloging threads may share one
// filter.

#ifndef IWORK_STORE_APPLE_IWORK_FILTER_H
#define IWORK_STORE_APPLE_IWORK_FILTER_H

#include <mutex>
#include <vector>

#include "AppleIWorkFilterSettings.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"
#include "IArchiveAssetStore.h"
#include "PdfFilterClassID.h"

class CiWorkProperties;
class IFilter1;
class IPixmap;

class CAppleIWork_Filter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CAppleIWork_Filter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {D6A3C020-F665-4551-968A-5FE8DEE5B0D8}
  static constexpr _GUID guid = {0xD6A3C020, 0xF665, 0x4551, {0x96, 0x8A, 0x5F, 0xE8, 0xDE, 0xE5, 0xB0, 0xD8}};

  CAppleIWork_Filter();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;
  // 1: there are settings but no dialog (0x80000001).
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // The field values; 0, or 0x80000008 when the asset is not of the format
  // or its properties cannot be read (fields may be written all the same).
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001): the saved preview or thumbnail, or
  // 0x80000008 when there is none or the asset is not of the format.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is of the format of row `formatIndex`. 1/0.
  int quickFormatTest(IAssetAccess* asset, unsigned formatIndex);

 protected:
  ~CAppleIWork_Filter() override = default;
  // Drops the cached archive interface, then the base's.
  void OnFinalRelease() override;

 private:
  int getArchiveAssetStore(IArchiveAssetStore** out);
  CInterfacePtr<IArchiveAssetStore> archive();
  int getFilter(const _GUID& classID, IFilter1** out);
  // The properties of the asset for its row: a page's own set, else the
  // document's, with the text when asked.
  int readProperties(IAssetAccess* asset, unsigned formatIndex, unsigned collectText, CiWorkProperties* props);
  // The saved preview of the document, or of the page's own page of it.
  int getPreviewPicture(IAssetAccess* asset, unsigned formatIndex, IPixmap** out);
  int getPixmapFromJPEG(IAssetAccess* jpeg, IPixmap** out);
  int getPixmapFromSavedPreview(IAssetAccess* package, IPixmap** out);
  int getPixmapFromSavedThumbnail(IAssetAccess* asset, const CiWorkProperties& props, IPixmap** out);
  int setThumbnail(IAssetAccess* asset, const CiWorkProperties& props, unsigned formatIndex, IAssetInformation* info);
  void setValues(IAssetAccess* asset, unsigned formatIndex, const CiWorkProperties& props, u32 word,
                 IAssetInformation* info);
  void setStringField(IAssetInformation* info, const _GUID& field, const CXString& text);
  void setStringFieldFromList(IAssetInformation* info, const _GUID& field, const std::vector<CXString>& list);

  std::mutex m_archiveLock;  // guards m_archive
  CInterfacePtr<IArchiveAssetStore> m_archive;
};

#endif  // IWORK_STORE_APPLE_IWORK_FILTER_H
