// GifImport: the filter plug-in of GIF87a and GIF89a images. It sets the
// size, resolution, colour mode and number of images, makes the thumbnail
// from the first image, reads IPTC data from the file's resource fork, and
// hands out the images as one picture with a page per image. It only
// reads.


#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "GIFReader.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"
#include "ommMemory.h"

namespace {

// {2E15A8C1-1AED-11D6-B60B-0050BAEBA6C7}
constexpr _GUID kGifImportClass = {0x2E15A8C1, 0x1AED, 0x11D6, {0xB6, 0x0B, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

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
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"gif", 200, "GIFf", "8BIM", "image/gif"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// Whether the asset's data begin as a GIF87a or GIF89a file.
bool looksLikeGif(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 signature[6];
  return asset && !comFailed(asset->getDataStream(0, &stream)) && stream && !comFailed(stream->getSize(&size)) &&
         size > 6 && !comFailed(stream->setPos(0)) && !comFailed(stream->read(signature, sizeof signature)) &&
         gifHasSignature(signature);
}

// A reader released when the owner goes.
struct tReaderRelease {
  void operator()(CGIFReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CGIFReader, tReaderRelease> tReaderRef;

class CGifImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CGifImport)
 public:
  CGifImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!looksLikeGif(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader(CGIFReader::newReader());
    if (reader && reader->initialize(asset, true)) setImageFields(reader.get(), info);
    readForkIPTC(asset, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    if (!looksLikeGif(asset)) return kcomFailure;
    const tReaderRef reader(CGIFReader::newReader());
    if (!reader || !reader->initialize(asset, true)) return kcomFailure;
    return reader->ExternalQueryInterface(IID_IPixmap, preview);
  }

 private:
  static void setImageFields(CGIFReader* reader, IAssetInformation* info) {
    u32 width = 0, height = 0, pages = 0;
    double horizontal = 0, vertical = 0;
    int mode = 0;
    reader->getImageSizes(&width, &height, &horizontal, &vertical);
    reader->getColorMode(&mode);
    reader->getImageCount(&pages);
    setRasterImageFields(info, width, height, horizontal, vertical);
    info->setFieldEnumValue(g_fidColorMode, mode);
    info->setFieldIntegerValue(g_fidNumberOfPages, int(pages));
    int accepted = 0;
    IPixmap* thumbnail = nullptr;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) == kcomSuccess && accepted &&
        reader->getPixmap(0, &thumbnail)) {
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
      thumbnail->Release();
    }
  }

  // IPTC data of the file's resource fork, read by the IPTC sub-filter.
  void readForkIPTC(IAssetAccess* asset, IAssetInformation* info) {
    unsigned char** iptc = nullptr;
    if (comFailed(getAnpaHdlFromFileRsrc(asset, 1, &iptc)) || !iptc) return;
    CInterfacePtr<IAssetAccess> data;
    if (!comFailed(createAssetAccessFromHdl(iptc, nullptr, &data)) && data) callSubFilterIPTC(data, 0, info);
    ommDisposeHdl(iptc);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CGifImport, kGifImportClass, "Orvan.Filter.GIF.1", "Orvan GIF Filter", 1, kFilterCategories)
