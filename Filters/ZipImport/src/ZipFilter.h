// CZipFilter: the filter plug-in of ZIP archives and EIP packages
// (ZipImport). A plain ZIP archive ("zip") gets its format and its archive
// comment; an EIP package ("eip", a ZIP file holding a camera raw image and
// a manifest that names it, EipManifest.h) gets its format and comment,
// and the camera raw filter, found by class ID through the filter manager,
// reads the raw image inside for field values and previews.
//
// The archives are opened with the ZIP store's own archive code
// (ZipStoreUnits) under the services of the ZIP store module that the
// asset-store manager has loaded (IZipStore), so that the store's name
// encoding and key handling hold here too. Open Packaging Convention files
// ("_rels/.rels" inside) and OpenDocument packages ("META-INF/manifest.xml"
// beside "content.xml") are left to their own filters, and self-extracting
// archives are not taken.
//
// Takes no locks: the filter keeps no state beyond its base's, and each
// call opens its own archive.

#ifndef ZIP_FILTER_H
#define ZIP_FILTER_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "ICameraRawFilter.h"

class IArchive;
class IAssetAccess;
class IAssetInformation;
class IFilter1;

class CZipFilter : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CZipFilter)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {FC68E4BD-B8C3-4FDC-841F-CC49DE52EDD3}
  static constexpr _GUID guid = {0xFC68E4BD, 0xB8C3, 0x4FDC, {0x84, 0x1F, 0xCC, 0x49, 0xDE, 0x52, 0xED, 0xD3}};
  // The format indexes of the table.
  static constexpr unsigned kFormatZip = 0;
  static constexpr unsigned kFormatEip = 1;

  CZipFilter();

  // Module string 101.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // The format fields, then for "zip" the archive comment in g_fidComment
  // and for "eip" the comment in g_fidComments and whatever the camera raw
  // filter reads from the raw image under each of its formats, in order,
  // with the camera raw filter as the record's information source for
  // those calls (the former source is put back). 0, or 0x80000008 when the
  // asset fails the quick test for the format. A package whose raw image or
  // camera raw filter cannot be had keeps its format and comment.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // Only "eip" with IID_IPixmap (else 0x80000001): the first preview the
  // camera raw filter makes of the raw image, its formats tried in order;
  // 0, or 0x80000008 when the asset fails the quick test, the raw image or
  // the camera raw filter cannot be had, or no format gives a preview.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is in the format: a ZIP archive (not a
  // self-extracting one) whose name extension is "eip" (any case) exactly
  // when the format is "eip", which the ZIP store's archive code opens and
  // which, as "zip", holds no "_rels/.rels" and is no OpenDocument package.
  // 1 with the archive in
  // *archive (one reference), or 0.
  int quickTest(IAssetAccess* asset, unsigned formatIndex, IArchive** archive);

 protected:
  ~CZipFilter() override = default;

 private:
  // The archive object over `asset` made under the loaded ZIP store's
  // services: 1, or 0 without a host, ZIP store or readable directory.
  int openArchive(IAssetAccess* asset, IArchive** archive);
  // The camera raw filter the filter manager has loaded and its format
  // count: 1, or 0.
  int cameraRawFilter(IFilter1** filter, unsigned* formatCount);
  // The comment and the camera raw filter's fields of a package.
  void readPackageInformation(IArchive* archive, IAssetInformation* info);
  // The camera raw filter's reads of the raw image under each of its
  // formats, credited to it on the record.
  void readRawInformation(IAssetAccess* rawImage, IAssetInformation* info);
};

#endif  // ZIP_FILTER_H
