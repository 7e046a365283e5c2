// CSCORM_Filter: the filter of the ScormStore plug-in. It recognises four
// formats: a SCORM package (a folder bundle or a ZIP file with a manifest
// at its root), a resource inside a package, a pages group document and a
// page document (ScormReader.h). It fills the file format fields, the
// manifest's version, a thumbnail from the package's "preview.jpg" and,
// for everything but a package, the contained assets: the files a
// resource lists, the pages of a pages group or the files a page shows.
// The same "preview.jpg" is the package's preview picture.
//
// ZIP packages are opened through the ZIP store's archive interface, which
// the filter asks the asset-store manager behind its host for once and
// keeps; a lock guards that cache. Everything else is per call.

#ifndef SCORM_STORE_SCORM_FILTER_H
#define SCORM_STORE_SCORM_FILTER_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "IArchiveAssetStore.h"
#include "ScormInfo.h"

class IPixmap;

// The rows of the format table.
constexpr unsigned kScormFormatPackage = 0;
constexpr unsigned kScormFormatResource = 1;
constexpr unsigned kScormFormatPagesGroup = 2;
constexpr unsigned kScormFormatPage = 3;

class CSCORM_Filter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CSCORM_Filter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {9E62C451-22C0-4846-A735-DAD55953EB6D}
  static constexpr _GUID guid = {0x9E62C451, 0x22C0, 0x4846, {0xA7, 0x35, 0xDA, 0xD5, 0x59, 0x53, 0xEB, 0x6D}};

  CSCORM_Filter();

  // Module string 101.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // 1: no format has settings; there is no dialog (0x80000001).
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // 0 when the asset is of the format, whatever of its fields could be
  // filled; else 0x80000008.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap of a package only (else 0x80000001): its "preview.jpg", or
  // 0x80000008 when that is missing or does not decode.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is of the format of row `formatIndex`, its record in
  // *record (when given) if so; errors are silenced. 1/0.
  int quickTest(IAssetAccess* asset, unsigned formatIndex, CSCORMInfo* record);

 protected:
  ~CSCORM_Filter() override = default;
  // Drops the archive interface, then the base's.
  void OnFinalRelease() override;

 private:
  // The ZIP store's archive interface, fetched once; 0 while it cannot be
  // had.
  int getZIPArchiveAssetStore(IArchiveAssetStore** out);
  // The package's record, read from its folder or its ZIP.
  int readPackage(IAssetAccess* asset, CSCORMInfo* record);
  void setThumbnail(IAssetAccess* asset, const CSCORMInfo& record, IAssetInformation* info);
  // The record's resources as assets, handed to the record's referenced
  // assets.
  void setReferencedAssets(IAssetInformation* info, IAssetAccess* asset, const CSCORMInfo& record);

  CInterfacePtr<IArchiveAssetStore> m_archive;
  CCthSimpleLock m_archiveLock;  // guards m_archive
};

#endif  // SCORM_STORE_SCORM_FILTER_H
