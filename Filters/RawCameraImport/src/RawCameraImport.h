// CRawCameraImport: the camera raw filter (CLSID_CameraRawFilter) of the
// RawCameraImport plug-in. It catalogs the raw files of every camera
// LibRaw reads, told by their content (RawFormats.h): LibRaw's camera,
// exposure, lens, place and sensor values (RawFields.h), then, for the
// TIFF-based raws, the XMP packet, EXIF block and IPTC record of the first
// directory handed to the sub-filters as the TIFF filter hands them, whose
// values fill what LibRaw did not give. Its thumbnail and previews are the
// embedded preview when that is at least the size asked, else the picture
// LibRaw develops (half size when that is enough), else the embedded
// preview however small (RawPixmaps.h). What LibRaw found damaged becomes
// a read problem of the record.
//
// Its formats head the filter manager's list (priority 1), so that a TIFF
// raw is this filter's before the TIFF filter's, which leaves the files
// this filter takes to it (ICameraRawFilter). The ZIP filter hands it the
// raw image of an EIP package.
//
// Raw files are originals: nothing is ever written into one. A record's
// values go to the raw's XMP side-car instead (RawSideCar.h), made through
// the XMP side-car bridge when there is none yet.
//
// Each call opens its own LibRaw reading (RawDecoder.h): calls from
// several threads at once are safe.

#ifndef RAW_CAMERA_IMPORT_RAW_CAMERA_IMPORT_H
#define RAW_CAMERA_IMPORT_RAW_CAMERA_IMPORT_H

#include <memory>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ICameraRawFilter.h"
#include "IDataStream.h"
#include "raw/RawDecoder.h"
#include "raw/RawSignature.h"

class CRawCameraImport : public CRasterFilterModule {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CRawCameraImport)
 public:
  CRawCameraImport();

  // 0x80000008, with no error, when the data are no raw of the format;
  // with error 8000 (LibRaw's reason) when they look like one but LibRaw
  // cannot open them; else 0.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The raw's picture covering `width` x `height` (0 and 0: the full
  // developed picture), upright, as IID_IPixmap; 0x80000001 for any other
  // interface, 0x80000008 when the data are no raw of the format or no
  // picture can be made.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // Both write the information into the raw's XMP side-car: 0, or
  // 0x80000008 when the data are no raw of the format, or the side-car
  // cannot be had or written (error 8001), leaving it as it was.
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) override;
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;

  // ICameraRawFilter::isCameraRaw.
  int takesAsRaw(IAssetAccess* asset);

  ORVAN_BEGIN_INTERFACE_PART(ICameraRawFilter, ICameraRawFilter)
  tResultCode isCameraRaw(IAssetAccess* asset) override;
  ORVAN_END_INTERFACE_PART(ICameraRawFilter)

 protected:
  ~CRawCameraImport() override = default;

 private:
  // A raw opened for one call.
  struct tOpenedRaw {
    CInterfacePtr<IDataStream> stream;
    tRawSignature signature;
    std::unique_ptr<CRawDecoder> decoder;
    unsigned format = 0;
  };
  // Opens the asset's data when they may be a raw of `formatIndex` (any
  // row for kAnyFormat) and LibRaw opens them; 1, or 0 with the raw's
  // decoder, if any, left in `raw` for its reason.
  static constexpr unsigned kAnyFormat = ~0u;
  int openRaw(IAssetAccess* asset, unsigned formatIndex, tOpenedRaw* raw);
  void setFormatFields(const tOpenedRaw& raw, IAssetInformation* info);
  void setThumbnail(tOpenedRaw& raw, IAssetInformation* info);
  void readMetadata(IAssetAccess* asset, const tOpenedRaw& raw, IAssetInformation* info);
  tResultCode writeSideCar(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset);
  // The raw's picture of at least `width` x `height`, 0 and 0 for the
  // full developed picture; null when none can be made.
  static CInterfacePtr<IPixmap> pictureOf(CRawDecoder& decoder, u32 width, u32 height);
  CXString moduleString(unsigned id);
};

#endif  // RAW_CAMERA_IMPORT_RAW_CAMERA_IMPORT_H
