// CTiffImport: the TIFF filter (CLSID_TiffImport) of the TiffImport
// plug-in. It catalogs TIFF files, classic and BigTIFF in either byte
// order: the image fields of the first page with the page count, the
// TIFF text tags, the GeoTIFF tables, a thumbnail, and the XMP packet, an
// EXIF block and the IPTC record handed to the sub-filters, with the
// priority the JPEG filter gives them (XMP, then EXIF with the text tags,
// then IPTC: the first value a field gets is kept). Its previews are the
// file's pages (TiffPixmap.h), for the filter manager as for the filters
// that hold TIFF data (EPS previews, CAD and iWork thumbnails) through
// IFilter1 and ITIFFFilter alike.
//
// Writing back (TiffImportWrite.cpp) puts the record's IPTC, XMP and TIFF
// text fields into the file's first directory by appending
// (TiffDirectoryEdit.h), into a new file beside a file on disk that then
// replaces it (ReplacedFile.h); ITIFFFilter's EXIF-only flag writes the
// EXIF fields into a bare TIFF structure instead, for the JPEG filter's
// EXIF write-back.
//
// A camera raw file, most of which are TIFF files of the sensor's data,
// is left to the camera raw filter when one is installed (ICameraRawFilter.h):
// this filter neither reads it nor writes into it.
//
// The filter keeps no state between calls beyond what the base class holds;
// each call makes its own reader, so calls from several threads at once
// are safe.

#ifndef TIFF_IMPORT_TIFF_IMPORT_H
#define TIFF_IMPORT_TIFF_IMPORT_H

#include <memory>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ITIFFFilter.h"
#include "reader/TiffReader.h"

class CTiffImport : public CRasterFilterModule {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CTiffImport)
 public:
  CTiffImport();

  // 0x80000008, with no error, for a camera raw file or data that hold no
  // TIFF header, and with error 8000 (libtiff's text) when they hold no
  // page libtiff can read; else 0. A page whose pixels do not decode gets
  // no thumbnail and a read problem that names why (reportReadProblem,
  // AssetInformationText.h).
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The pages as one picture of pages (TiffPixmap.h): at full size for 0
  // and 0, else each reduced to cover `width` x `height`. 0x80000001 for
  // any interface but IID_IPixmap, 0x80000008 when the data cannot be read.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // The write-back without the EXIF-only flag.
  using CFilterModule::writeAssetInformation;
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;
  // ITIFFFilter::writeAssetInformation: with the EXIF-only flag, the EXIF
  // fields into the bare TIFF structure of an EXIF block (ExifAsset.h);
  // without it, the write-back, which answers 0x80000001 for a camera raw
  // file and writes nothing into it. 0, or 0x80000008 (error 8000 or 8001)
  // when the data are no TIFF the filter can write or a write fails,
  // leaving them as they were.
  tResultCode writeFlaggedInformation(IAssetInformation* info, unsigned formatIndex, unsigned flags,
                                      IAssetAccess* asset);

  ORVAN_BEGIN_INTERFACE_PART(ITIFFFilter, ITIFFFilter)
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, unsigned flags,
                                    IAssetAccess* asset) override;
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         int extraFlag, void** preview) override;
  ORVAN_END_INTERFACE_PART(ITIFFFilter)

 protected:
  ~CTiffImport() override = default;

 private:
  // Whether the camera raw filter the filter manager has loaded takes the
  // asset; 0 without one.
  int isCameraRaw(IAssetAccess* asset);
  // The reader of the asset's data, named after the asset in its log;
  // null, with the reader's error, when they hold no readable TIFF.
  static std::unique_ptr<CTiffReader> openReader(IAssetAccess* asset, IDataStream* stream);
  void setThumbnail(CTiffReader* reader, IAssetInformation* info);
  // The embedded metadata of the first directory, to the sub-filters and
  // the text fields, in their priority.
  void readMetadata(IAssetAccess* asset, CTiffReader* reader, IAssetInformation* info);

  // The write-back's steps (TiffImportWrite.cpp).
  tResultCode writeBack(IAssetInformation* info, IAssetAccess* asset);
  struct tWriteBack;
  void writeTextTags(tWriteBack& write, IAssetInformation* info);
  void writeIPTC(tWriteBack& write, IAssetInformation* info);
  void writeXMP(tWriteBack& write, IAssetInformation* info);
};

#endif  // TIFF_IMPORT_TIFF_IMPORT_H
