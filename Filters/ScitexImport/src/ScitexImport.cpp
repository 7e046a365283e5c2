// ScitexImport: the filter plug-in of Scitex CT files (.sct). It sets the
// physical size, resolution, colour mode and colour model, hands out the
// image (ScitexCTReader.h) as the thumbnail and as the preview, plain or in
// the file's own colour space, and passes the IPTC record of the file's
// resource fork to the IPTC sub-filter. It only reads.

#include <memory>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "ScitexCTReader.h"
#include "ommMemory.h"

namespace {

// {30875072-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kScitexImportClass = {0x30875072, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

enum : int { kColorModeGrey = 1, kColorModeColor = 2 };
enum : int { kColorModelGrey = 0, kColorModelRGB = 1, kColorModelCMYK = 3 };

// The field table names these lists together with their lengths, 3 and 13, as plain numbers; a
// changed list needs its number changed there too.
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
    {g_fidColorMode, 7, 0x2A, 0, 0, 3, kColorModes, 0, nullptr},
    {g_fidColorModel, 7, 0x28, 0, 0, 13, kColorModels, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {{"sct", 200, "..CT", "8BIM", "image/sct"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The reader is reference counted, so the pointer gives back the reference from newReader instead
// of deleting the object. unique_ptr does not call this for a null reader.
struct tReaderRelease {
  void operator()(CScitexCTReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CScitexCTReader, tReaderRelease> tReaderRef;

// Looks at the size and the "CT" mark alone. A file with the mark but unusable parameters passes,
// and the two callers treat it differently.
bool isScitexAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && CScitexCTReader::isScitexStream(stream);
}

// Each call builds its own reader and drops it at the end, so this class keeps nothing from one
// file to the next.
class CScitexImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CScitexImport)
 public:
  CScitexImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  // Fails only for an asset without the mark. With the mark it succeeds even if the parameters
  // describe no image: the file format is then set, while sizes, colours and thumbnail stay unset.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!isScitexAsset(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader(CScitexCTReader::newReader());
    if (reader && reader->initialize(asset)) transferData(reader.get(), info);
    // Stands outside the condition above because the IPTC record does not depend on the image
    // being readable.
    readForkIPTC(asset, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    // The type is tested before `preview` or the asset is touched, so an unsupported type is
    // answered even when both are null.
    if (type != IID_IPixmap && type != IID_IColorSyncPixmap) return kcomNotImplemented;
    *preview = nullptr;
    if (!isScitexAsset(asset)) return kcomFailure;
    const tReaderRef reader(CScitexCTReader::newReader());
    // Stricter than readAssetInformation: without a usable image there is nothing to hand out. On
    // success the query gives the caller a reference of its own, which keeps the reader alive
    // after tReaderRef releases the first one.
    if (!reader || !reader->initialize(asset)) return kcomFailure;
    // Callers of the colour-managed form take its IICCPixmap.
    return reader->ExternalQueryInterface(type == IID_IPixmap ? IID_IPixmap : IID_IICCPixmap, preview);
  }

 private:
  static void transferData(CScitexCTReader* reader, IAssetInformation* info) {
    double width = 0, height = 0, horizontal = 0, vertical = 0;
    u32 model = 0;
    if (reader->getImageSizes(&width, &height, &horizontal, &vertical)) {
      info->setFieldRealValue(g_fidHorizontalResolution, horizontal);
      info->setFieldRealValue(g_fidVerticalResolution, vertical);
      info->setFieldRealValue(g_fidWidth, width);
      info->setFieldRealValue(g_fidHeight, height);
    }
    if (reader->getImageFormat(&model)) {
      const bool grey = model == CScitexCTReader::kModelGrey;
      // For CMYK this sets mode 2 and model 3, for RGB 2 and 1, for grey 1 and 0.
      info->setFieldEnumValue(g_fidColorMode, grey ? kColorModeGrey : kColorModeColor);
      info->setFieldEnumValue(g_fidColorModel, grey                                ? kColorModelGrey
                                               : model == CScitexCTReader::kModelCMYK ? kColorModelCMYK
                                                                                      : kColorModelRGB);
    }
    int accepted = 0;
    void* thumbnail = nullptr;
    // Asks first whether the thumbnail is wanted. The order matters for ownership: the query comes
    // last, so no reference is held when the function returns here.
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted ||
        reader->ExternalQueryInterface(IID_IPixmap, &thumbnail) != kcomSuccess)
      return;
    info->setFieldPixmapValue(g_fidThumbnail, static_cast<IPixmap*>(thumbnail));
    // Gives back the reference taken by the query above, once the pixmap has been passed on.
    static_cast<IPixmap*>(thumbnail)->Release();
  }

  // The IPTC record of the file's resource fork, read by the IPTC
  // sub-filter.
  void readForkIPTC(IAssetAccess* asset, IAssetInformation* info) {
    // The handle belongs to this function once it has been filled in.
    unsigned char** iptc = nullptr;
    if (comFailed(getAnpaHdlFromFileRsrc(asset, 1, &iptc)) || !iptc) return;
    CInterfacePtr<IAssetAccess> data;
    if (!comFailed(createAssetAccessFromHdl(iptc, nullptr, &data)) && data) callSubFilterIPTC(data, 0, info);
    // Disposed after the sub-filter has had its turn, and also when no asset could be made from
    // it, so the handle does not leak on either path.
    ommDisposeHdl(iptc);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CScitexImport, kScitexImportClass, "Orvan.Filter.ScitexCT.1", "Orvan Scitex CT Filter", 1,
                          kFilterCategories)
