// JxlImport: the filter plug-in of JPEG XL pictures over libjxl, bare
// codestreams and the box container. It sets the size (upright: libjxl
// applies the orientation of the codestream), bit depth (above 8 for HDR
// and 16-bit pictures), channels, colour mode and ICC profile name (an
// animation is described by its first frame), hands the Exif and XMP boxes
// (decompressed where Brotli-compressed) to their sub-filters, so that
// camera, date taken, GPS and the descriptive fields land as for JPEG, and
// makes the thumbnail and the preview from the first frame, decoded and
// reduced by area. A file cut short or damaged keeps what could be read and
// reports a read problem. It only reads.

#include <algorithm>
#include <cstring>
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
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JxlPicture.h"
#include "MemoryPixmaps.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"
#include "SubFilterClassIDs.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

namespace {

// {C7D3E58A-1B64-4F92-A0E7-83B5D2916C4F}
constexpr _GUID kJxlImportClass = {0xC7D3E58A, 0x1B64, 0x4F92, {0xA0, 0xE7, 0x83, 0xB5, 0xD2, 0x91, 0x6C, 0x4F}};

const u32 kColorModes[] = {0, 1, 2};
constexpr int kColorModeGrey = 1, kColorModeColor = 2;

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
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"jxl", 200, "JXL ", "", "image/jxl"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The read problems, after the format's name and a colon.
constexpr u32 kCutShortString = 110, kDamagedString = 111, kTooLargeString = 112, kUndecodableString = 113;
constexpr int kDefaultThumbnailSize = 256;

// Whether the stream begins as a JPEG XL codestream or container does.
bool quickTest(IDataStream* stream) {
  u8 head[12];
  u64 size = 0;
  CuerSilentScope silent;
  if (!stream || stream->getSize(&size) != kcomSuccess || size < 2 || stream->setPos(0) != kcomSuccess) return false;
  const u64 length = std::min<u64>(size, sizeof head);
  if (stream->read(head, length) != kcomSuccess) return false;
  return (head[0] == 0xFF && head[1] == 0x0A) ||
         (length == sizeof head && std::memcmp(head, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A", sizeof head) == 0);
}

bool pixmapOf(CJxlPicture& picture, u32 side, IPixmap** pixmap) {
  u32 width = 0, height = 0;
  std::vector<u8> rgb;
  return picture.decode(side, &width, &height, &rgb) && newMemoryPixmap(24, width, height, rgb, pixmap) == kcomSuccess;
}

class CJxlImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CJxlImport)
 public:
  CJxlImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    if (!info || !quickTest(stream)) return kcomFailure;
    setFileFormat(info, formatIndex);
    CJxlPicture picture(stream);
    if (picture.described()) {
      transferData(picture, info);
      for (const std::string& block : picture.xmpBlocks()) readBlockWithSubFilter(CLSID_XMPFilter, block, info);
      for (const std::string& block : picture.exifBlocks()) readBlockWithSubFilter(CLSID_EXIFFilter, block, info);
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
    CJxlPicture picture(stream);
    if (!picture.described()) return kcomFailure;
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

  void transferData(const CJxlPicture& picture, IAssetInformation* info) {
    setRasterImageFields(info, picture.width(), picture.height(), 0, 0);
    info->setFieldEnumValue(g_fidColorMode, picture.colorChannels() == 1 ? kColorModeGrey : kColorModeColor);
    info->setFieldIntegerValue(g_fidColorChannels, int(picture.colorChannels() + (picture.hasAlpha() ? 1 : 0)));
    info->setFieldIntegerValue(g_fidBitsPerChannel, int(picture.bitsPerSample()));
    if (!picture.iccProfile().empty())
      setFieldString(info, g_fidICCProfileName,
                     iccProfileNameOf(picture.iccProfile().data(), u32(picture.iccProfile().size())));
  }

  void setThumbnail(CJxlPicture& picture, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    int side = kDefaultThumbnailSize;
    if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &side) != kcomSuccess || side < 1) {
      side = kDefaultThumbnailSize;
    }
    CInterfacePtr<IPixmap> thumbnail;
    if (pixmapOf(picture, u32(side), &thumbnail)) {
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    } else if (picture.state() == CJxlPicture::tState::kWhole) {
      reportReadProblem(info,
                        resourceText(kFormats[0].uiNameString) + CXString(": ") + resourceText(kUndecodableString));
    }
  }

  void reportProblem(const CJxlPicture& picture, IAssetInformation* info) {
    u32 detail = 0;
    switch (picture.state()) {
      case CJxlPicture::tState::kCutShort:
        detail = kCutShortString;
        break;
      case CJxlPicture::tState::kDamaged:
        detail = kDamagedString;
        break;
      case CJxlPicture::tState::kTooLarge:
        detail = kTooLargeString;
        break;
      case CJxlPicture::tState::kNone:
      case CJxlPicture::tState::kWhole:
        return;
    }
    reportReadProblem(info, resourceText(kFormats[0].uiNameString) + CXString(": ") + resourceText(detail));
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CJxlImport, kJxlImportClass, "Orvan.Filter.JXL.1", "Orvan JPEG XL Filter", 1,
                          kFilterCategories)
