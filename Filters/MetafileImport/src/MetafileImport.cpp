// MetafileImport: the filter plug-in of Windows metafiles: plain (.wmf),
// enhanced (.emf) and Aldus placeable (.apm) metafiles, the first two also
// gzip-compressed as a whole (.wmz, .emz), which are read through the gzip
// stream (CGZipStream.h) wrapped in a temporary asset of the asset-store
// manager. It recognises each form by its header, reports the picture's
// physical size, resolution and colour mode, and draws its thumbnail and
// previews through the metafile renderer (render/MetafileRenderer.h). A
// metafile whose records the renderer refuses keeps its size fields, gets
// no thumbnail and reports why as a read problem.

#include <algorithm>
#include <string>

#include "AssetInformationText.h"
#include "CGZipStream.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MetafileHeaders.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterFilterOptions.h"
#include "StreamBytes.h"
#include "intf_IOptions.h"
#include "render/MetafileRenderer.h"
#include "uStringUtils.h"

namespace {

// {2FEC8D6A-DE85-4ADB-BA3F-7BB57CFA1FC0}
constexpr _GUID kMetafileImportClass = {0x2FEC8D6A, 0xDE85, 0x4ADB, {0xBA, 0x3F, 0x7B, 0xB5, 0x7C, 0xFA, 0x1F, 0xC0}};

enum tFormat : unsigned { kWMF, kEMF, kAPM };

// Sizes when the header gives none: 640 x 480 pixels at 96 dpi.
constexpr u32 kDefaultPixelWidth = 640;
constexpr u32 kDefaultPixelHeight = 480;
constexpr double kScreenResolution = 96;
constexpr double kMillimetresPerInch = 25.4;
// Frames are in 0.01 mm.
constexpr double kFrameUnitsPerInch = 2540;
constexpr int kColorModeColor = 2;

const u32 kColorModes[] = {0, 1, 2};

// {4A8C51E2-7D3B-4C59-9E0A-6F1B2D8C3E47}: the most records a metafile may
// have to be drawn.
constexpr _GUID kMostRecordsOption = {0x4A8C51E2, 0x7D3B, 0x4C59, {0x9E, 0x0A, 0x6F, 0x1B, 0x2D, 0x8C, 0x3E, 0x47}};
constexpr int kDefaultMostRecords = 1000000;
constexpr int kDefaultThumbnailSize = 256;
// A preview asked at size 0 is drawn at the picture's size, within this.
constexpr u32 kLargestPreviewSide = 4096;

// The read problems' texts by what the renderer answered.
const struct {
  int problem;
  unsigned text;
} kProblemTexts[] = {
    {kMetafileRecordSizeLies, 300}, {kMetafileNestedHeader, 301}, {kMetafileTooManyRecords, 302},
    {kMetafileBadExtent, 303},      {kMetafileBadHeader, 304},    {kMetafileTooLargeToDraw, 305},
    {kMetafileNotConverted, 306},   {kMetafileNotDrawn, 307},
};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"wmf", 200, "WMF ", "ogle", "image/x-wmf"},
    {"emf", 201, "EMF ", "ogle", "image/x-emf"},
    {"apm", 202, "APM ", "ogle", "image/x-apm"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

CInterfacePtr<IDataStream> dataOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess) stream = nullptr;
  return stream;
}

bool isPlainMetafile(IDataStream* stream) { return isWMFStream(stream) != 0; }

int integerSetting(IOptions* options, const _GUID& option, int fallback) {
  int value = fallback;
  return options && options->getOptionIntegerValue(option, &value) == kcomSuccess ? value : fallback;
}

CXString problemText(int problem) {
  CXString text;
  for (const auto& entry : kProblemTexts) {
    if (entry.problem == problem) text.loadRsrc(getModuleRsrcFile(), entry.text, getModuleDefaultLanguage());
  }
  return text;
}

bool isEnhMetafile(IDataStream* stream) {
  tEnhMetaHeader header;
  return readEnhMetafileHeader(stream, &header) && header.signature == kEnhMetafileSignature;
}

class CMetafileImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CMetafileImport)
 public:
  CMetafileImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, 100, name);
  }
  tResultCode showAboutDialog() override { return kcomSuccess; }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    CInterfacePtr<IAssetAccess> metafile;
    if (!info || !quickTest(asset, formatIndex, &metafile)) return kcomFailure;
    setFileFormat(info, formatIndex);
    tImageInfo size;
    if (parseForInfo(metafile, formatIndex, &size)) {
      info->setFieldRealValue(g_fidWidth, size.physicalWidth);
      info->setFieldRealValue(g_fidHeight, size.physicalHeight);
      info->setFieldRealValue(g_fidHorizontalResolution, size.horizontalResolution);
      info->setFieldRealValue(g_fidVerticalResolution, size.verticalResolution);
      info->setFieldEnumValue(g_fidColorMode, kColorModeColor);
      getThumbnail(metafile, formatIndex, size, info);
    }
    return kcomSuccess;
  }

  // The picture drawn to fit width x height, or at its own size (within
  // kLargestPreviewSide) when either is 0.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    if (!preview) return kcomFailure;
    *preview = nullptr;
    CInterfacePtr<IAssetAccess> metafile;
    tImageInfo size;
    IPixmap* pixmap = nullptr;
    if (!quickTest(asset, formatIndex, &metafile) || !parseForInfo(metafile, formatIndex, &size)) return kcomFailure;
    const bool ownSize = width == 0 || height == 0;
    if (getPixmap(metafile, formatIndex, size, ownSize ? std::min(size.pixelWidth, kLargestPreviewSide) : width,
                  ownSize ? std::min(size.pixelHeight, kLargestPreviewSide) : height, &pixmap) != kMetafileDrawn) {
      return kcomFailure;
    }
    *preview = pixmap;
    return kcomSuccess;
  }

  // Whether the asset is a metafile of the format, plain or, for the wmf
  // and emf formats, gzip-compressed; *out is the access to read it from
  // (the asset, or a temporary asset of the decompressed data), with one
  // reference.
  int quickTest(IAssetAccess* asset, unsigned formatIndex, IAssetAccess** out) {
    *out = nullptr;
    const CInterfacePtr<IDataStream> stream = dataOf(asset);
    if (!stream) return 0;
    bool (*const test)(IDataStream*) = formatIndex == kWMF ? isPlainMetafile
                                       : formatIndex == kEMF ? isEnhMetafile
                                                             : nullptr;
    if (formatIndex == kAPM) {
      tPlaceableMetaHeader header;
      if (!readPlaceableMetafileHeader(stream, &header) || header.key != kPlaceableMetafileKey) return 0;
    } else if (!test) {
      return 0;
    } else if (!test(stream)) {
      CInterfacePtr<IDataStream> decoded;
      // Most gzip files hold no metafile: their first decoded bytes tell,
      // before the test's size decodes them whole.
      if (!CGZipStream::isGZipStream(stream) || !CGZipStream::newObject(stream, &decoded) ||
          !beginsAsMetafile(decoded, formatIndex == kEMF) || !test(decoded)) {
        return 0;
      }
      return createTempAssetWithDataStream(asset, decoded, out);
    }
    asset->AddRef();
    *out = asset;
    return 1;
  }

  // The picture's size from the header of the metafile at `metafile`.
  int parseForInfo(IAssetAccess* metafile, unsigned formatIndex, tImageInfo* info) {
    *info = tImageInfo();
    info->pixelWidth = kDefaultPixelWidth;
    info->pixelHeight = kDefaultPixelHeight;
    info->horizontalResolution = info->verticalResolution = kScreenResolution;
    info->physicalWidth = kDefaultPixelWidth / kScreenResolution;
    info->physicalHeight = kDefaultPixelHeight / kScreenResolution;
    const CInterfacePtr<IDataStream> stream = dataOf(metafile);
    if (!stream) return 0;
    switch (formatIndex) {
      case kWMF:
        return 1;
      case kEMF:
        return enhancedSize(stream, info);
      case kAPM:
        return placeableSize(stream, info);
      default:
        return 0;
    }
  }

  // 1 when the thumbnail was stored or none is wanted. A metafile the
  // renderer refuses gets none, and the reason as a read problem.
  int getThumbnail(IAssetAccess* metafile, unsigned formatIndex, const tImageInfo& size, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess) return 0;
    if (!accepted) return 1;
    const int side = integerSetting(options(), thSizeOptionID, kDefaultThumbnailSize);
    if (side <= 0) return 1;
    IPixmap* pixmap = nullptr;
    const int drawn = getPixmap(metafile, formatIndex, size, u32(side), u32(side), &pixmap);
    if (drawn != kMetafileDrawn) {
      reportReadProblem(info, problemText(drawn));
      return 0;
    }
    const tResultCode stored = info->setFieldPixmapValue(g_fidThumbnail, pixmap);
    pixmap->Release();
    return stored == kcomSuccess;
  }

  // The metafile drawn into a pixmap that fits width x height at the
  // picture's aspect ratio (the header's size, for the formats whose
  // header gives one): kMetafileDrawn with *out, or why not.
  int getPixmap(IAssetAccess* metafile, unsigned formatIndex, const tImageInfo& size, u32 width, u32 height,
                IPixmap** out) {
    *out = nullptr;
    const CInterfacePtr<IDataStream> stream = dataOf(metafile);
    const u64 length = stream ? streamSizeOf(stream) : 0;
    if (length > kLargestDrawnMetafile) return kMetafileTooLargeToDraw;
    std::string bytes;
    if (!stream || !readStreamRange(stream, length, 0, length, &bytes)) return kMetafileNotConverted;
    const double aspect = formatIndex != kWMF && size.physicalHeight > 0 ? size.physicalWidth / size.physicalHeight : 0;
    // The host's options answer 0 for a setting never made: no count
    // below 1 is one, so they all leave the default.
    const int mostRecords = integerSetting(options(), kMostRecordsOption, kDefaultMostRecords);
    return drawMetafile(bytes, formatIndex == kEMF ? kMetafileEnhanced : kMetafilePlain, aspect, width, height,
                        u32(mostRecords > 0 ? mostRecords : kDefaultMostRecords), out);
  }

  // A temporary asset of the asset-store manager over `data`, bearing the
  // asset's name and dates.
  int createTempAssetWithDataStream(IAssetAccess* asset, IDataStream* data, IAssetAccess** out) {
    *out = nullptr;
    CInterfacePtr<IAssetStoreMgr> manager;
    if (!host() || host()->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
        !manager)
      return 0;
    unsigned created = 0, modified = 0;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
    unsigned short* name = nullptr;
    if (asset->getNameInContainer(&name) != kcomSuccess) name = nullptr;
    const tResultCode made =
        manager->createTempAssetAccessFromData(name ? &name : nullptr, data, nullptr, nullptr, nullptr, nullptr,
                                               created ? &created : nullptr, modified ? &modified : nullptr, out);
    if (name) uStringDispose(name);
    return made == kcomSuccess && *out;
  }

 private:
  static int enhancedSize(IDataStream* stream, tImageInfo* info) {
    tEnhMetaHeader header;
    if (!readEnhMetafileHeader(stream, &header)) return 0;
    if (header.device.width >= 1 && header.device.height >= 1 && header.millimetres.width >= 1 &&
        header.millimetres.height >= 1) {
      info->horizontalResolution = double(header.device.width) / header.millimetres.width * kMillimetresPerInch;
      info->verticalResolution = double(header.device.height) / header.millimetres.height * kMillimetresPerInch;
    }
    info->physicalWidth = (double(header.frame.right) - header.frame.left) / kFrameUnitsPerInch;
    info->physicalHeight = (double(header.frame.bottom) - header.frame.top) / kFrameUnitsPerInch;
    info->pixelWidth = pixelsOf(info->physicalWidth * info->horizontalResolution);
    info->pixelHeight = pixelsOf(info->physicalHeight * info->verticalResolution);
    return 1;
  }

  // A units-per-inch of 0 gives no size rather than a division by zero.
  static int placeableSize(IDataStream* stream, tImageInfo* info) {
    tPlaceableMetaHeader header;
    if (!readPlaceableMetafileHeader(stream, &header) || header.unitsPerInch == 0) return 0;
    info->physicalWidth = (double(header.right) - header.left) / header.unitsPerInch;
    info->physicalHeight = (double(header.bottom) - header.top) / header.unitsPerInch;
    info->pixelWidth = pixelsOf(info->physicalWidth * kScreenResolution);
    info->pixelHeight = pixelsOf(info->physicalHeight * kScreenResolution);
    info->horizontalResolution = info->verticalResolution = kScreenResolution;
    return 1;
  }

  // Truncated toward zero, and held in the 32 bits of a pixel count: a
  // negative or huge extent from the file gives 0 or the largest count
  // rather than an undefined conversion.
  static u32 pixelsOf(double pixels) {
    if (!(pixels > 0)) return 0;
    return pixels >= 4294967295.0 ? 0xFFFFFFFFu : u32(pixels);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CMetafileImport, kMetafileImportClass, "Orvan.Filter.WMF.1", "Orvan WMF Filter", 1,
                          kFilterCategories)
