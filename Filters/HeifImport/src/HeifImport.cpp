// HeifImport: the filter plug-in of HEIF pictures over libheif: HEIC (HEVC
// through libde265), AVIF (AV1 through dav1d or aom) and HEIF of other
// codecs. It sets the primary image's size, bit depth (above 8 for HDR),
// channels, colour space and ICC profile name, counts the other top-level
// images (a burst's, a live photo's still) with the primary one as pages,
// hands the primary image's Exif and XMP blocks to their sub-filters, so
// that camera, date taken, GPS and the descriptive fields land as for
// JPEG, makes the thumbnail from the embedded thumbnail image where it is
// large enough (else from the primary image, reduced), and hands out the
// primary image as the preview. libheif turns the picture upright (its
// rotation and mirroring properties) before any size is taken. A file
// that libheif refuses or cannot decode keeps its format and reports a
// read problem. It only reads.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "HeifPicture.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"
#include "SubFilterClassIDs.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

namespace {

// {A41F7D26-95C3-4E08-8B6D-0F3C27E9B514}
constexpr _GUID kHeifImportClass = {0xA41F7D26, 0x95C3, 0x4E08, {0x8B, 0x6D, 0x0F, 0x3C, 0x27, 0xE9, 0xB5, 0x14}};

const u32 kColorModes[] = {0, 1, 2};
constexpr int kColorModeColor = 2;

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidColorChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitsPerChannel, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorSpace, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// In the order of tHeifFormat.
const tFilterFormatEntry kFormats[] = {
    {"heic/heics/hif", 200, "heic", "", "image/heic"},
    {"heif/heifs", 201, "heif", "", "image/heif"},
    {"avif/avifs", 202, "avif", "", "image/avif"},
};
static_assert(std::size(kFormats) == unsigned(tHeifFormat::kCount));

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The read problems, after the format's name and a colon.
constexpr u32 kUnreadableString = 110, kUndecodableString = 111;
// The compressions by format, and the names of colour descriptions.
constexpr u32 kCompressionStrings[] = {300, 301, 302};
constexpr u32 kHDRString = 310;
constexpr int kDefaultThumbnailSize = 256;

// The colour primaries of ISO/IEC 23091-2 by the names users know.
const struct {
  int code;
  const char* name;
} kPrimaries[] = {{1, "BT.709"}, {9, "BT.2020"}, {11, "DCI-P3"}, {12, "Display P3"}};
// The transfer functions of high dynamic range: PQ and HLG.
const struct {
  int code;
  const char* name;
} kHDRTransfers[] = {{16, "PQ"}, {18, "HLG"}};

// The asset's data stream and its `size`, or null.
CInterfacePtr<IDataStream> sizedStreamOf(IAssetAccess* asset, u64* size) {
  CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
  CuerSilentScope silent;
  if (!stream || stream->getSize(size) != kcomSuccess) return CInterfacePtr<IDataStream>();
  return stream;
}

bool pixmapOf(CHeifPicture& picture, u32 side, IPixmap** pixmap) {
  u32 width = 0, height = 0;
  std::vector<u8> rgb;
  return picture.decode(side, &width, &height, &rgb) && newMemoryPixmap(24, width, height, rgb, pixmap) == kcomSuccess;
}

class CHeifImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CHeifImport)
 public:
  CHeifImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    u64 size = 0;
    const CInterfacePtr<IDataStream> stream = sizedStreamOf(asset, &size);
    if (!info || !stream || unsigned(heifFormatOf(stream)) != formatIndex) return kcomFailure;
    setFileFormat(info, formatIndex);
    CHeifPicture picture(stream, size, tHeifFormat(formatIndex));
    if (!picture.opened()) {
      report(kUnreadableString, formatIndex, picture.problem(), info);
      return kcomSuccess;
    }
    transferData(picture, formatIndex, info);
    for (const std::string& block : picture.xmpBlocks()) readBlockWithSubFilter(CLSID_XMPFilter, block, info);
    for (const std::string& block : picture.exifBlocks()) readBlockWithSubFilter(CLSID_EXIFFilter, block, info);
    setThumbnail(picture, formatIndex, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    if (!preview) return kcomFailure;
    *preview = nullptr;
    u64 size = 0;
    const CInterfacePtr<IDataStream> stream = sizedStreamOf(asset, &size);
    if (!stream || unsigned(heifFormatOf(stream)) != formatIndex) return kcomFailure;
    CHeifPicture picture(stream, size, tHeifFormat(formatIndex));
    if (!picture.opened()) return kcomFailure;
    const u32 side = width && height ? std::max(width, height) : std::max(picture.width(), picture.height());
    IPixmap* pixmap = nullptr;
    if (!pixmapOf(picture, side, &pixmap)) return kcomFailure;
    *preview = pixmap;
    return kcomSuccess;
  }

 private:
  CXString resourceText(u32 id) {
    CXString text;
    text.loadRsrc(getModuleRsrcFile(), id, 0);
    return text;
  }

  void report(u32 what, unsigned formatIndex, const std::string& why, IAssetInformation* info) {
    CXString detail;
    detail.Format(resourceText(what), CXString(why.c_str()));
    reportReadProblem(info, resourceText(kFormats[formatIndex].uiNameString) + CXString(": ") + detail);
  }

  void transferData(const CHeifPicture& picture, unsigned formatIndex, IAssetInformation* info) {
    setRasterImageFields(info, picture.width(), picture.height(), 0, 0);
    info->setFieldEnumValue(g_fidColorMode, kColorModeColor);
    info->setFieldIntegerValue(g_fidColorChannels, picture.hasAlpha() ? 4 : 3);
    if (picture.bitsPerChannel() > 0) info->setFieldIntegerValue(g_fidBitsPerChannel, picture.bitsPerChannel());
    setFieldString(info, g_fidCompression, resourceText(kCompressionStrings[formatIndex]));
    const tHeifColor color = picture.color();
    if (!color.iccProfile.empty())
      setFieldString(info, g_fidICCProfileName,
                     iccProfileNameOf(color.iccProfile.data(), u32(color.iccProfile.size())));
    setFieldString(info, g_fidColorSpace, colorSpaceName(color));
    if (picture.topLevelImages() > 1) info->setFieldIntegerValue(g_fidNumberOfPages, int(picture.topLevelImages()));
  }

  // "BT.2020 PQ (HDR)", "Display P3"; empty for a description of none.
  CXString colorSpaceName(const tHeifColor& color) {
    std::string name;
    for (const auto& known : kPrimaries) {
      if (known.code == color.primaries) name = known.name;
    }
    for (const auto& hdr : kHDRTransfers) {
      if (hdr.code == color.transfer) {
        CXString text;
        text.Format(resourceText(kHDRString), CXString((name.empty() ? "" : name + " ").c_str()), CXString(hdr.name));
        return text;
      }
    }
    return CXString(name.c_str());
  }

  void setThumbnail(CHeifPicture& picture, unsigned formatIndex, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    int side = kDefaultThumbnailSize;
    if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &side) != kcomSuccess || side < 1) {
      side = kDefaultThumbnailSize;
    }
    CInterfacePtr<IPixmap> thumbnail;
    if (pixmapOf(picture, u32(side), &thumbnail)) {
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    } else {
      report(kUndecodableString, formatIndex, picture.problem(), info);
    }
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CHeifImport, kHeifImportClass, "Orvan.Filter.HEIF.1", "Orvan HEIF Filter", 1,
                          kFilterCategories)
