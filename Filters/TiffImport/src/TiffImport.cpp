// TiffImport: the TIFF filter (CLSID_TiffImport). It renders previews of the
// TIFF data an asset holds (TiffPreview.h), for other filters through
// ITIFFFilter as for the filter manager, and writes the EXIF fields of an
// information into the TIFF structure through ITIFFFilter with the
// EXIF-only flag, for the JPEG filter's write-back of its EXIF block. It
// catalogs no TIFF files yet.

#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "ExifAsset.h"
#include "ExifFields.h"
#include "ITIFFFilter.h"
#include "OrvanModule.h"
#include "SubFilterClassIDs.h"
#include "TiffPreview.h"

namespace {

const tFilterFormatEntry kFormats[] = {
    {"tif", 200, "TIFF", "8BIM", "image/tiff"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

class CTiffImport : public CRasterFilterModule {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CTiffImport)
 public:
  CTiffImport() : CRasterFilterModule(1, 0, g_exfFieldEntryCount, g_exfFieldEntries, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess*, unsigned, IAssetInformation*) override { return kcomFailure; }
  // The size asked is not used: the preview has the image's own size.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
    return tiffGetPreview(asset, type, preview);
  }

  // ITIFFFilter::writeAssetInformation: only the EXIF fields are written
  // so far.
  tResultCode writeFlaggedInformation(IAssetInformation* info, unsigned formatIndex, unsigned flags,
                                      IAssetAccess* asset) {
    if (!(flags & kTIFFWriteExifOnly)) return kcomNotImplemented;
    if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
    return exfWriteAsset(info, tExifPrefix::kRefused, asset);
  }

  ORVAN_BEGIN_INTERFACE_PART(ITIFFFilter, ITIFFFilter)
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, unsigned flags,
                                    IAssetAccess* asset) override;
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         int extraFlag, void** preview) override;
  ORVAN_END_INTERFACE_PART(ITIFFFilter)
};

ORVAN_BEGIN_INTERFACE_MAP(CTiffImport, CRasterFilterModule)
ORVAN_INTERFACE_PART(CTiffImport, IID_ITIFFFilter, ITIFFFilter)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CTiffImport, ITIFFFilter)

tResultCode CTiffImport::XITIFFFilter::writeAssetInformation(IAssetInformation* info, unsigned formatIndex,
                                                             unsigned flags, IAssetAccess* asset) {
  ORVAN_METHOD_PROLOGUE(CTiffImport, ITIFFFilter);
  return pThis->writeFlaggedInformation(info, formatIndex, flags, asset);
}

// The extra flag has no meaning for this filter: it is accepted and not
// used.
tResultCode CTiffImport::XITIFFFilter::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type,
                                                  unsigned width, unsigned height, int, void** preview) {
  ORVAN_METHOD_PROLOGUE(CTiffImport, ITIFFFilter);
  return pThis->getPreview(asset, formatIndex, type, width, height, preview);
}

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CTiffImport, CLSID_TiffImport, "Orvan.Filter.TIFF.1", "Orvan TIFF Filter", 1,
                          kFilterCategories)
