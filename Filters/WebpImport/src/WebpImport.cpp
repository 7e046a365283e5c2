// WebpImport: the filter plug-in of WebP pictures (still, lossless, with
// alpha and animated) over libwebp. It sets the size, colour mode,
// channels, bit depth, compression, ICC profile name and the number of
// frames (an animation's frames are its pages), hands the EXIF and XMP
// chunks to their sub-filters, so that camera, date taken, GPS and the
// descriptive fields land as for JPEG, makes the thumbnail from the first
// frame decoded at a reduced size, and hands out the first frame as the
// preview. A file cut short or damaged keeps what could be read and
// reports a read problem. It only reads.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CNumberFormat.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "PictureReduction.h"
#include "RasterImageFields.h"
#include "SubFilterClassIDs.h"
#include "WebpPicture.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {6E2A9C41-3D85-4F1B-B7A0-5C9E12D4F863}
constexpr _GUID kWebpImportClass = {0x6E2A9C41, 0x3D85, 0x4F1B, {0xB7, 0xA0, 0x5C, 0x9E, 0x12, 0xD4, 0xF8, 0x63}};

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
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"webp", 200, "WEBP", "", "image/webp"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr u32 kLossyString = 300, kLosslessString = 301;
// The read problems, after the format's name and a colon.
constexpr u32 kCutShortString = 110, kDamagedString = 111, kTooLargeString = 112, kUndecodableString = 113;
constexpr int kDefaultThumbnailSize = 256;

// Whether the stream begins as a WebP file does.
bool quickTest(IDataStream* stream) {
  u8 header[12];
  u64 size = 0;
  CuerSilentScope silent;
  return stream && stream->getSize(&size) == kcomSuccess && size >= sizeof header && stream->setPos(0) == kcomSuccess &&
         stream->read(header, sizeof header) == kcomSuccess && std::memcmp(header, "RIFF", 4) == 0 &&
         std::memcmp(header + 8, "WEBP", 4) == 0;
}

// The first frame as a 24-bit pixmap fitting a square of `side` pixels.
bool pixmapOf(const CWebpPicture& picture, u32 side, IPixmap** pixmap) {
  u32 width = 0, height = 0;
  fitInSquare(picture.width(), picture.height(), side, &width, &height);
  std::vector<u8> rgb;
  return picture.decodeFirstFrame(width, height, &rgb) &&
         newMemoryPixmap(24, width, height, rgb, pixmap) == kcomSuccess;
}

class CWebpImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CWebpImport)
 public:
  CWebpImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    if (!info || !quickTest(stream)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const CWebpPicture picture(stream);
    if (picture.described()) {
      transferData(picture, info);
      readBlockWithSubFilter(CLSID_XMPFilter, picture.chunk("XMP "), info);
      readBlockWithSubFilter(CLSID_EXIFFilter, picture.chunk("EXIF"), info);
      setThumbnail(picture, info);
    }
    reportProblem(picture, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned width, unsigned height,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    if (!preview) return kcomFailure;
    *preview = nullptr;
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    if (!quickTest(stream)) return kcomFailure;
    const CWebpPicture picture(stream);
    if (!picture.described()) return kcomFailure;
    // The size asked, else the picture's, within the most a decode holds.
    u32 side = width && height ? std::max(width, height) : std::max(picture.width(), picture.height());
    const u64 pixels = u64(picture.width()) * picture.height();
    if (pixels > CWebpPicture::kMaxDecodedPixels) {
      const double reduction = std::sqrt(double(CWebpPicture::kMaxDecodedPixels) / double(pixels));
      side = std::min<u32>(side, u32(std::max(picture.width(), picture.height()) * reduction));
    }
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

  void transferData(const CWebpPicture& picture, IAssetInformation* info) {
    setRasterImageFields(info, picture.width(), picture.height(), 0, 0);
    info->setFieldEnumValue(g_fidColorMode, kColorModeColor);
    info->setFieldIntegerValue(g_fidColorChannels, picture.hasAlpha() ? 4 : 3);
    info->setFieldIntegerValue(g_fidBitsPerChannel, 8);
    setFieldString(info, g_fidCompression, resourceText(picture.lossless() ? kLosslessString : kLossyString));
    const std::string profile = picture.chunk("ICCP");
    if (!profile.empty())
      setFieldString(info, g_fidICCProfileName, iccProfileNameOf(profile.data(), u32(profile.size())));
    if (picture.animated()) info->setFieldIntegerValue(g_fidNumberOfPages, int(picture.frames()));
  }

  void setThumbnail(const CWebpPicture& picture, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    int side = kDefaultThumbnailSize;
    if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &side) != kcomSuccess || side < 1) {
      side = kDefaultThumbnailSize;
    }
    CInterfacePtr<IPixmap> thumbnail;
    if (pixmapOf(picture, u32(side), &thumbnail)) {
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    } else if (picture.state() == CWebpPicture::tState::kWhole) {
      reportReadProblem(info,
                        resourceText(kFormats[0].uiNameString) + CXString(": ") + resourceText(kUndecodableString));
    }
  }

  void reportProblem(const CWebpPicture& picture, IAssetInformation* info) {
    CXString detail;
    switch (picture.state()) {
      case CWebpPicture::tState::kCutShort:
        detail.Format(resourceText(kCutShortString), CNumberFormat::commaGroupedText(picture.statedEnd()));
        break;
      case CWebpPicture::tState::kDamaged:
        detail = resourceText(kDamagedString);
        break;
      case CWebpPicture::tState::kTooLarge:
        detail = resourceText(kTooLargeString);
        break;
      case CWebpPicture::tState::kNone:
      case CWebpPicture::tState::kWhole:
        return;
    }
    reportReadProblem(info, resourceText(kFormats[0].uiNameString) + CXString(": ") + detail);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CWebpImport, kWebpImportClass, "Orvan.Filter.WebP.1", "Orvan WebP Filter", 1,
                          kFilterCategories)
