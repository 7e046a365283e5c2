// PcxImport: the filter plug-in of PCX images (.pcx), screen captures
// (.scr) and DCX files of several PCX images (.dcx). It sets the size and
// resolution of the first image, the colour mode and the number of pages,
// hands the reader out as the thumbnail (the first page) and the preview
// (whose pages IMultiPage chooses), and passes an IPTC record of the
// file's resource fork to the IPTC sub-filter. It only reads.

#include <memory>

#include "AssetInformationText.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "PCXReader.h"
#include "RasterImageFields.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// {30875071-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kPcxImportClass = {0x30875071, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// The read problem of a file whose first page cannot be loaded.
constexpr unsigned kUnreadablePageString = 300;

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
    {"pcx", 200, "PCX ", "8BIM", "image/pcx"},
    {"scr", 201, "SCR ", "8BIM", "image/scr"},
    {"dcx", 202, "DCX ", "8BIM", "image/dcx"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

struct tReaderRelease {
  void operator()(CPCXReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CPCXReader, tReaderRelease> tReaderRef;

class CPcxImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPcxImport)
 public:
  CPcxImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  int quickTest(IAssetAccess* asset, unsigned formatIndex) {
    CInterfacePtr<IDataStream> stream;
    return asset && !comFailed(asset->getDataStream(0, &stream)) && isPCXOfFormat(stream, formatIndex);
  }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader(CPCXReader::newReader());
    if (reader && reader->initialize(asset)) readImageFields(reader.get(), info);
    readForkIPTC(asset, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    // A file of another format leaves no error: the filter manager asks
    // the next filter.
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    const tReaderRef reader(CPCXReader::newReader());
    if (!reader || !reader->initialize(asset)) {
      uerNoError(CRasterPixmap::kErrorPixmapNotReady);
      return kcomFailure;
    }
    return reader->ExternalQueryInterface(IID_IPixmap, preview);
  }

 private:
  // The first image's fields, the pages and the thumbnail: the reader at
  // its first page, unless that page cannot be loaded (the record then
  // tells the problem).
  static void readImageFields(CPCXReader* reader, IAssetInformation* info) {
    unsigned width = 0, height = 0, pages = 0;
    double xResolution = 0, yResolution = 0;
    if (!reader->getImageSizes(&width, &height, &xResolution, &yResolution)) return;
    setRasterImageFields(info, width, height, xResolution, yResolution);
    info->setFieldEnumValue(g_fidColorMode, reader->colorMode());
    if (!comFailed(reader->getPageCount(&pages))) info->setFieldIntegerValue(g_fidNumberOfPages, int(pages));
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    unsigned bits = 0;
    bool loaded = false;
    {
      CuerSilentScope silence;
      loaded = !comFailed(reader->getInfo(&bits, &width, &height));
    }
    if (!loaded) {
      CXString problem;
      problem.loadRsrc(getModuleRsrcFile(), kUnreadablePageString, getModuleDefaultLanguage());
      reportReadProblem(info, problem);
      return;
    }
    IPixmap* thumbnail = nullptr;
    if (comFailed(reader->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&thumbnail)))) return;
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    thumbnail->Release();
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

ORVAN_IMPLEMENT_CREATABLE(CPcxImport, kPcxImportClass, "Orvan.Filter.PCX.1", "Orvan PCX Filter", 1, kFilterCategories)
