// The camera raw filter (RawCameraImport.h): registration, the choice of a
// raw's format, its fields, embedded metadata, thumbnail and previews,
// and its write-back into the side-car.

#include "RawCameraImport.h"

#include <algorithm>

#include "AssetInformationText.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "InterfaceQueries.h"
#include "RasterFilterOptions.h"
#include "raw/RawFields.h"
#include "raw/RawFormats.h"
#include "raw/RawPixmaps.h"
#include "reader/TiffImageFields.h"
#include "reader/TiffStructure.h"
#include "reader/TiffSubFilterCalls.h"
#include "sidecar/RawSideCar.h"
#include "uerErrors.h"

namespace {

// The formats head the filter manager's list, before the TIFF filter's.
constexpr int kFormatPriority = 1;

// "The camera raw file cannot be read: %s" (LibRaw's reason).
constexpr int kErrorUnreadable = 8000;
// "Camera raw: %s", of the read problems.
constexpr unsigned kReadProblemString = 8002;
// "Camera raw (%s)": the format of the other makers' raws, by maker.
constexpr unsigned kMakerFormatString = 300;

const _GUID kFilterCategories[] = {CATID_FilterModule};

// Both answers count: the call must succeed and must set the flag. The flag starts at 0, so a call
// that fails or leaves it alone reads as a refusal.
bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// A text of the asset's, empty when it has none.
template <class tCall>
std::string assetText(tCall call) {
  CuerSilentScope noName;
  CXString text;
  takeText(call, &text);
  return text.getUTF8String();
}

}  // namespace

// Adds ICameraRawFilter to the interfaces of the base class; a query for another interface goes on
// to CRasterFilterModule.
ORVAN_BEGIN_INTERFACE_MAP(CRawCameraImport, CRasterFilterModule)
ORVAN_INTERFACE_PART(CRawCameraImport, IID_ICameraRawFilter, ICameraRawFilter)
ORVAN_END_INTERFACE_MAP()

CRawCameraImport::CRawCameraImport()
    : CRasterFilterModule(1, kFormatPriority, g_rawFieldEntryCount, g_rawFieldEntries, kRawFormatCount,
                          g_rawFormatEntries) {}

CXString CRawCameraImport::moduleString(unsigned id) { return tiffModuleString(this, id); }

// Fills raw step by step: stream, signature, decoder, format. A return of 0 can therefore leave it
// partly filled, and readAssetInformation relies on that: a decoder that is set after a failure
// means the data passed the signature check and LibRaw was tried.
int CRawCameraImport::openRaw(IAssetAccess* asset, unsigned formatIndex, tOpenedRaw* raw) {
  if (!asset) return 0;
  {
    CuerSilentScope noData;
    if (asset->getDataStream(0, &raw->stream) != kcomSuccess || !raw->stream) return 0;
  }
  raw->signature = rawReadSignature(raw->stream);
  const std::string extension = assetText([&](unsigned short** units) { return asset->getFileNameExtension(units); });
  unsigned candidate = formatIndex;
  if (formatIndex == kAnyFormat) {
    // Stops at the first row that may fit, or at kRawFormatCount when none does. The row found
    // only decides whether LibRaw is worth trying; the format itself is settled after opening.
    for (candidate = 0; candidate < kRawFormatCount && !rawMayBeFormat(raw->signature, extension, candidate);) {
      ++candidate;
    }
  }
  // The range test has to come first, since the search above can end one past the last row. For a
  // given formatIndex this is the first and only check before the decoder is built.
  if (candidate >= kRawFormatCount || !rawMayBeFormat(raw->signature, extension, candidate)) return 0;
  std::string name = assetText([&](unsigned short** units) { return asset->getNameInContainer(units); });
  raw->decoder.reset(new CRawDecoder(raw->stream, name.empty() ? "camera raw data" : name));
  if (!raw->decoder->opened()) return 0;
  // The maker is known only once LibRaw has opened the data, so the final row can differ from the
  // candidate. If row 2 was asked for and the maker leads to row 5, the call returns 0, and only a
  // call for row 5 or for kAnyFormat can accept the file.
  raw->format = rawFormatOfOpened(raw->signature, raw->decoder->data().idata.make);
  return formatIndex == kAnyFormat ? rawMayBeFormat(raw->signature, extension, raw->format)
                                   : raw->format == formatIndex;
}

tResultCode CRawCameraImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (formatIndex >= kRawFormatCount) return kcomIndexOutOfRange;
  if (!info) return kcomFailure;
  tOpenedRaw raw;
  if (!openRaw(asset, formatIndex, &raw)) {
    // Data of a raw format's container that LibRaw cannot open: the file
    // is damaged or too large. Data of another kind, of another row, of a
    // camera LibRaw does not know, or data without a header that LibRaw
    // does not know by their size, are no error.
    const int result = raw.decoder ? raw.decoder->openResult() : LIBRAW_SUCCESS;
    // Without a decoder the result stays LIBRAW_SUCCESS, so nothing is reported. The caller gets
    // kcomFailure whether or not an error was raised.
    if (result != LIBRAW_SUCCESS && result != LIBRAW_FILE_UNSUPPORTED &&
        raw.signature.container != tRawContainer::kOther) {
      CXString reason(raw.decoder->problems().damaged() ? raw.decoder->problems().damage().c_str()
                                                        : LibRaw::strerror(result));
      uerNoErrorParam(kErrorUnreadable, &reason);
    }
    return kcomFailure;
  }
  setFormatFields(raw, info);
  rawSetFields(*raw.decoder, info);
  setThumbnail(raw, info);
  readMetadata(asset, raw, info);
  // Asked after setThumbnail, because unpacking the picture can bring up problems that opening did
  // not. The fields already set are kept and the call still succeeds.
  if (raw.decoder->problems().damaged()) {
    CXString problem;
    problem.Format(moduleString(kReadProblemString), CXString(raw.decoder->problems().damage().c_str()));
    reportReadProblem(info, problem);
  }
  return kcomSuccess;
}

void CRawCameraImport::setFormatFields(const tOpenedRaw& raw, IAssetInformation* info) {
  CXString name;
  if (raw.format == kRawFormatOtherMakers) {
    name.Format(moduleString(kMakerFormatString), CXString(raw.decoder->data().idata.make));
  } else {
    name = moduleString(g_rawFormatEntries[raw.format].uiNameString);
  }
  setFieldString(info, g_fidFileFormat, name);
  setFieldString(info, g_fidFormatIdentifier, CXString(rawMimeTypeOf(raw.format, raw.signature.container)));
}

void CRawCameraImport::setThumbnail(tOpenedRaw& raw, IAssetInformation* info) {
  // Checked before any decoding, which is the costly part of reading a raw.
  if (!canSet(info, g_fidThumbnail)) return;
  const tRasterFilterOptions options = readRasterFilterOptions(this->options(), 0);
  // A size of 0 would make pictureOf develop the full picture, and -1 would turn into 4294967295
  // as a u32. Both become 1 here.
  const u32 size = u32(std::max(options.thumbnailSize, 1));
  CInterfacePtr<IPixmap> thumbnail;
  {
    // A raw without a picture is still cataloged; what went wrong is the
    // decoder's to tell.
    CuerSilentScope silence;
    thumbnail = pictureOf(*raw.decoder, size, size);
  }
  if (thumbnail) info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
}

// Reads the blocks reached from the first directory, and only for TIFF containers. If the
// structure cannot be read, it returns quietly and the fields set earlier stand.
void CRawCameraImport::readMetadata(IAssetAccess* asset, const tOpenedRaw& raw, IAssetInformation* info) {
  if (raw.signature.container != tRawContainer::kTiff) return;
  CTiffStructure structure;
  CTiffDirectory first;
  CuerSilentScope blocksAreExtras;
  if (!structure.open(raw.stream) || !structure.readDirectory(structure.header().firstDirectory, &first)) return;
  tiffReadXmpAndExif(this, structure, first, info);
  tiffReadIptc(this, asset, structure, first, info);
}

// Tries three sources in turn: an embedded preview that is large enough, the developed raw, then
// the preview at whatever size it has. Width and height both 0 mean no size limit, which skips the
// first step. The result is null when all of them fail.
CInterfacePtr<IPixmap> CRawCameraImport::pictureOf(CRawDecoder& decoder, u32 width, u32 height) {
  const u32 wanted = std::max(width, height);
  const unsigned orientation = rawOrientationOfFlip(decoder.data().sizes.flip);
  tRawPreview preview;
  u32 previewWidth = 0, previewHeight = 0;
  const bool hasPreview =
      decoder.unpackPreview(&preview) && rawPreviewUprightSize(preview, orientation, &previewWidth, &previewHeight);
  // Compares long edges, with the preview already turned upright. For a box of 300 by 200, wanted
  // is 300, so a preview of 1600 by 1080 will do; for a wanted size of 2000 it will not, and the
  // raw is developed.
  if (hasPreview && wanted && std::max(previewWidth, previewHeight) >= wanted) {
    if (CInterfacePtr<IPixmap> pixmap = rawPreviewPixmap(preview, orientation, width, height)) return pixmap;
  }
  u32 outputWidth = 0, outputHeight = 0;
  decoder.outputSize(&outputWidth, &outputHeight);
  // Half size is enough while its long edge still covers the request. With an output of 6000 by
  // 4000, a wanted size of 2000 is developed at half size (3000), but 4000 needs the full size.
  const bool halfSize = wanted && std::max(outputWidth, outputHeight) / 2 >= wanted;
  tRawPicture picture;
  if (decoder.develop(halfSize, &picture)) {
    // Width and height are not passed on here, so a developed picture can be larger than the box
    // asked for.
    if (CInterfacePtr<IPixmap> pixmap = rawPicturePixmap(picture)) return pixmap;
  }
  return hasPreview ? rawPreviewPixmap(preview, orientation, width, height) : CInterfacePtr<IPixmap>();
}

// Once the pointer is accepted, *preview is null on every failure. On success the caller takes
// over the reference that detach gives up and must release it.
tResultCode CRawCameraImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                         unsigned height, void** preview) {
  if (formatIndex >= kRawFormatCount) return kcomIndexOutOfRange;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (type != IID_IPixmap) return kcomNotImplemented;
  tOpenedRaw raw;
  if (!openRaw(asset, formatIndex, &raw)) return kcomFailure;
  CInterfacePtr<IPixmap> pixmap = pictureOf(*raw.decoder, width, height);
  if (!pixmap) return kcomFailure;
  *preview = pixmap.detach();
  return kcomSuccess;
}

tResultCode CRawCameraImport::writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) {
  return writeSideCar(info, kAnyFormat, asset);
}

tResultCode CRawCameraImport::writeAssetInformation(IAssetInformation* info, unsigned formatIndex,
                                                    IAssetAccess* asset) {
  if (formatIndex >= kRawFormatCount) return kcomIndexOutOfRange;
  return writeSideCar(info, formatIndex, asset);
}

tResultCode CRawCameraImport::writeSideCar(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) {
  {
    // The raw is only read, and let go of before the side-car is written.
    tOpenedRaw raw;
    // Opening serves only as a test: an asset that is not a raw of the wanted format gets
    // kcomFailure and no side-car.
    if (!openRaw(asset, formatIndex, &raw)) return kcomFailure;
  }
  return rawWriteSideCar(this, host(), asset, info);
}

int CRawCameraImport::takesAsRaw(IAssetAccess* asset) {
  CuerSilentScope silent;
  tOpenedRaw raw;
  return openRaw(asset, kAnyFormat, &raw);
}

ORVAN_IMPLEMENT_IUNKNOWN(CRawCameraImport, ICameraRawFilter)

tResultCode CRawCameraImport::XICameraRawFilter::isCameraRaw(IAssetAccess* asset) {
  ORVAN_METHOD_PROLOGUE(CRawCameraImport, ICameraRawFilter);
  // A "no" is the value 1, not kcomFailure, so callers should compare with kcomSuccess. A null
  // asset also gives 1, through openRaw.
  return pThis->takesAsRaw(asset) ? kcomSuccess : 1;
}

ORVAN_IMPLEMENT_CREATABLE(CRawCameraImport, CLSID_CameraRawFilter, "Orvan.Filter.CameraRaw.1",
                          "Orvan Camera Raw Filter", 1, kFilterCategories)
