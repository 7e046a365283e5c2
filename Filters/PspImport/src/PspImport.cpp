// PspImport: the filter plug-in of Paint Shop Pro images (.psp). It sets
// the size, resolution, colour mode, compression, format version, number
// of layers and the creator's texts, makes the thumbnail from the embedded
// thumbnail or the composite as the thumbnail options choose, and hands
// out the composite (else the thumbnail) as the preview. It only reads.

#include <algorithm>
#include <cmath>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "PSPReader.h"
#include "RasterFilterOptions.h"
#include "RasterImageFields.h"

namespace {

// {34B336DD-9606-4BB0-B008-565BB40D3005}
constexpr _GUID kPspImportClass = {0x34B336DD, 0x9606, 0x4BB0, {0xB0, 0x08, 0x56, 0x5B, 0xB4, 0x0D, 0x30, 0x05}};

enum : int { kColorModeGrey = 1, kColorModeColor = 2 };
// Module strings.
enum : unsigned {
  kCompressionNoneString = 1047,
  kCompressionRLEString = 1053,
  kCompressionLZ77String = 1054,
  kCompressionJPEGString = 1056,
  kUnreadableBlocksString = 1100,
};

const u32 kColorModes[] = {0, 1, 2};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, 3, kColorModes, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfLayers, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {{"psp", 200, "PSP ", "ogle", "image/psp"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

unsigned compressionNameOf(u16 compression) {
  switch (compression) {
    case kPSPCompressionLZ77:
      return kCompressionLZ77String;
    case kPSPCompressionJPEG:
      return kCompressionJPEGString;
    case kPSPCompressionRLE:
      return kCompressionRLEString;
    default:
      return kCompressionNoneString;
  }
}

// Creator texts are the writer's Windows code page.
CXString textOf(const std::string& bytes) {
  CXString text;
  if (!bytes.empty()) text.setChars(bytes.data(), u32(bytes.size()), "windows-1252");
  return text;
}

class CPspImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPspImport)
 public:
  CPspImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!CPSPReader::isPaintShopProAsset(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    CPSPReader reader;
    if (!reader.initialize(asset)) {
      reportReadProblem(info, moduleText(kUnreadableBlocksString));
      return kcomSuccess;
    }
    transferData(reader, info);
    int accepted = 0;
    IPixmap* thumbnail = nullptr;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) == kcomSuccess && accepted &&
        getThumbnail(reader, &thumbnail)) {
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
      thumbnail->Release();
    }
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    CPSPReader reader;
    IPixmap* pixmap = nullptr;
    if (!reader.initialize(asset) || (!reader.getPixmap(CPSPReader::kComposite, 0, &pixmap) &&
                                      !reader.getPixmap(CPSPReader::kThumbnail, 0, &pixmap)))
      return kcomNotImplemented;
    *preview = pixmap;
    return kcomSuccess;
  }

  // The first pixmap the thumbnail options' order gives.
  bool getThumbnail(CPSPReader& reader, IPixmap** pixmap) {
    const tRasterFilterOptions options = readRasterFilterOptions(this->options(), 2);
    typedef CPSPReader::tPixmapKind tKind;
    static const tKind kRenderFirst[] = {CPSPReader::kComposite, CPSPReader::kThumbnail};
    static const tKind kThumbnailFirst[] = {CPSPReader::kThumbnail, CPSPReader::kComposite};
    static const tKind kBySize[] = {CPSPReader::kThumbnailOfSize, CPSPReader::kComposite, CPSPReader::kThumbnail};
    const tKind* order = kRenderFirst;
    size_t count = std::size(kRenderFirst);
    if (options.thumbnailSource == 1) {
      order = kThumbnailFirst;
      count = std::size(kThumbnailFirst);
    } else if (options.thumbnailSource == 2) {
      order = kBySize;
      count = std::size(kBySize);
    }
    for (size_t i = 0; i < count; ++i)
      if (reader.getPixmap(order[i], options.thumbnailSize, pixmap)) return true;
    return false;
  }

 private:
  static CXString moduleText(unsigned id) {
    CXString text;
    text.loadRsrc(getModuleRsrcFile(), id, 0);
    return text;
  }

  void transferData(const CPSPReader& reader, IAssetInformation* info) {
    const CPSPReader::tGeneralAttributes& general = reader.getGeneralImageAttributesChunk();
    const tPSPImageData composite = reader.imageOf(kPSPCompositeSlot);
    // Without a composite the general attributes give the size.
    const bool sized = reader.hasImage(kPSPCompositeSlot) || general.layerCount == 1;
    const int32_t width = sized ? composite.width : general.width;
    const int32_t height = sized ? composite.height : general.height;
    info->setFieldEnumValue(g_fidColorMode, reader.getGrayScaleFlag() ? kColorModeGrey : kColorModeColor);
    const double resolution = std::isfinite(general.resolution) ? general.resolution : 0.0;
    setRasterImageFields(info, u32(std::max(width, 0)), u32(std::max(height, 0)), resolution, resolution);
    const CPSPReader::tCreator& creator = reader.getCreatorBlock();
    setFieldString(info, g_fidCreatingSoftware, textOf(creator.software));
    info->setFieldIntegerValue(g_fidFormatVersion, reader.getFileHeader().majorVersion);
    setFieldString(info, g_fidCopyright, textOf(creator.copyright));
    setFieldString(info, g_fidTitle, textOf(creator.title));
    setFieldString(info, g_fidAuthor, textOf(creator.artist));
    setFieldString(info, g_fidDescription, textOf(creator.description));
    info->setFieldIntegerValue(g_fidNumberOfLayers, general.layerCount);
    setFieldString(info, g_fidCompression, moduleText(compressionNameOf(composite.compression)));
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CPspImport, kPspImportClass, "Orvan.Filter.PaintShopPro.1", "Orvan PaintShopPro Filter", 1,
                          kFilterCategories)
