// The TIFF filter (TiffImport.h): registration, field values, thumbnail,
// embedded metadata and previews. Reading walks the directories and reads
// the metadata values; pixels are decoded for the thumbnail alone, band by
// band, from the smallest reduced copy of the page that is large enough.

#include "TiffImport.h"

#include <algorithm>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICameraRawFilter.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "InterfaceQueries.h"
#include "MemoryPixmaps.h"
#include "RasterFilterOptions.h"
#include "SubFilterClassIDs.h"
#include "exif/ExifAsset.h"
#include "geotiff/GeoTiffTables.h"
#include "reader/TiffImageFields.h"
#include "reader/TiffMetadataBlocks.h"
#include "reader/TiffPixmap.h"
#include "reader/TiffReducedImage.h"
#include "reader/TiffSubFilterCalls.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

const u32 kColorModes[] = {0, 1, 2};
const u32 kColorModels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidColorModel, 7, 0x28, 0, 0, std::size(kColorModels), kColorModels, 0, nullptr},
    {g_fidColorChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitsPerChannel, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageOrientation, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorSpace, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorLayout, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPixelFormat, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCaption, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidByline, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraManufacturer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraModel, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPageName, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPlatform, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeoTiffInformation, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeographicProjection, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeographicDatum, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"tif", 200, "TIFF", "8BIM", "image/tiff"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// "The TIFF image's pixels cannot be decoded: %s", of the read problems.
constexpr unsigned kUndecodablePixelsString = 8002;

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTiffImport, CRasterFilterModule)
ORVAN_INTERFACE_PART(CTiffImport, IID_ITIFFFilter, ITIFFFilter)
ORVAN_END_INTERFACE_MAP()

CTiffImport::CTiffImport()
    : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

std::unique_ptr<CTiffReader> CTiffImport::openReader(IAssetAccess* asset, IDataStream* stream) {
  std::unique_ptr<CTiffReader> reader;
  if (!stream || CTiffReader::open(stream, &reader) != kcomSuccess) return nullptr;
  unsigned short* name = nullptr;
  CuerSilentScope unnamed;
  if (asset->getNameInContainer(&name) == kcomSuccess && name) reader->setSourceName(CXString(name).getUTF8String());
  uStringDispose(name);
  return reader;
}

int CTiffImport::isCameraRaw(IAssetAccess* asset) {
  const CInterfacePtr<IFilterMgr> manager = partOf<IFilterMgr>(host(), IID_IFilterMgr);
  CInterfacePtr<IPlugInModule> module;
  CuerSilentScope notInstalled;
  if (!asset || !manager || manager->getModule(CLSID_CameraRawFilter, &module) != kcomSuccess) return 0;
  const CInterfacePtr<ICameraRawFilter> rawFilter = partOf<ICameraRawFilter>(module, IID_ICameraRawFilter);
  return rawFilter && rawFilter->isCameraRaw(asset) == kcomSuccess;
}

tResultCode CTiffImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
  if (isCameraRaw(asset)) return kcomFailure;
  const CInterfacePtr<IDataStream> stream = dataStreamOf(asset, 0);
  const std::unique_ptr<CTiffReader> reader = openReader(asset, stream);
  if (!reader) return kcomFailure;
  setFileFormat(info, formatIndex);
  tiffSetImageFields(this, reader.get(), info);
  CTiffDirectory first;
  const tTiffPage& page = reader->pages()[0];
  if (reader->structure().readDirectory(reader->structure().header().firstDirectory, &first)) {
    geoSetFields(this, reader->structure(), first, page.width, page.height, info);
  }
  setThumbnail(reader.get(), info);
  readMetadata(asset, reader.get(), info);
  return kcomSuccess;
}

void CTiffImport::setThumbnail(CTiffReader* reader, IAssetInformation* info) {
  if (!canSet(info, g_fidThumbnail)) return;
  const tRasterFilterOptions options = readRasterFilterOptions(this->options(), 0);
  const u32 size = u32(std::max(options.thumbnailSize, 1));
  const tTiffPage& page = reader->pages()[0];
  tTiffPicture picture;
  IPixmap* thumbnail = nullptr;
  bool decoded = false;
  {
    // A page whose pixels do not decode is still cataloged, with the
    // problem reported: what the decoder raised concerns no caller.
    CuerSilentScope silence;
    u32 width = 0, height = 0;
    tiffReducedSize(page, size, size, tTiffFit::kWithin, &width, &height);
    decoded = reader->select(tiffSourceImage(page, width, height).directory) &&
              tiffDecodeReduced(reader, width, height, &picture);
    if (decoded && newMemoryPixmap(picture.bitsPerPixel, picture.width, picture.height, picture.pixels,
                                   &thumbnail) != kcomSuccess) {
      return;
    }
  }
  if (!decoded) {
    CXString problem;
    problem.Format(tiffModuleString(this, kUndecodablePixelsString), CXString(reader->errorText().c_str()));
    reportReadProblem(info, problem);
    return;
  }
  info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
  thumbnail->Release();
}

void CTiffImport::readMetadata(IAssetAccess* asset, CTiffReader* reader, IAssetInformation* info) {
  const CTiffStructure& structure = reader->structure();
  CTiffDirectory first;
  if (!structure.readDirectory(structure.header().firstDirectory, &first)) return;
  tiffReadXmpAndExif(this, structure, first, info);
  {
    CuerSilentScope silence;
    if (reader->select(structure.header().firstDirectory)) tiffSetTextFields(this, reader, info);
  }
  tiffReadIptc(this, asset, structure, first, info);
}

tResultCode CTiffImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                    unsigned height, void** preview) {
  if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (isCameraRaw(asset)) return kcomFailure;
  std::unique_ptr<CTiffReader> reader = openReader(asset, dataStreamOf(asset, 0));
  if (!reader) return kcomFailure;
  IPixmap* pixmap = nullptr;
  const tResultCode made = CTiffPixmap::createPixmap(std::move(reader), width, height, &pixmap);
  if (made == kcomSuccess) *preview = pixmap;
  return made;
}

tResultCode CTiffImport::writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) {
  return writeFlaggedInformation(info, formatIndex, 0, asset);
}

tResultCode CTiffImport::writeFlaggedInformation(IAssetInformation* info, unsigned formatIndex, unsigned flags,
                                                 IAssetAccess* asset) {
  if (formatIndex >= std::size(kFormats)) return kcomIndexOutOfRange;
  if (flags & kTIFFWriteExifOnly) return exfWriteAsset(info, tExifPrefix::kRefused, asset);
  if (isCameraRaw(asset)) return kcomNotImplemented;
  return writeBack(info, asset);
}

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

ORVAN_IMPLEMENT_CREATABLE(CTiffImport, CLSID_TiffImport, "Orvan.Filter.TIFF.1", "Orvan TIFF Filter", 1,
                          kFilterCategories)
