// DdsImport: the filter plug-in of DirectDraw Surface textures (.dds). It
// sets the size at 72 pixels per inch (the format stores no resolution)
// and the colour mode, and hands the reader out as the thumbnail and the
// preview when its format has a pixmap. It only reads.

#include <memory>

#include "AssetInformationText.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "DDSReader.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"
#include "uerErrors.h"

namespace {

// {21DBC021-F407-45E6-8CC1-825B61AA2061}
constexpr _GUID kDdsImportClass = {0x21DBC021, 0xF407, 0x45E6, {0x8C, 0xC1, 0x82, 0x5B, 0x61, 0xAA, 0x20, 0x61}};

// The read problem of a file that ends before its image data.
constexpr unsigned kMissingPixelsString = 300;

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
};

const tFilterFormatEntry kFormats[] = {
    {"dds", 200, "DDS ", "8BIM", "image/dds"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

struct tReaderRelease {
  void operator()(CDDSReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CDDSReader, tReaderRelease> tReaderRef;

bool isDDSAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return asset && !comFailed(asset->getDataStream(0, &stream)) && isDDSImage(stream);
}

class CDdsImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CDdsImport)
 public:
  CDdsImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!isDDSAsset(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader(CDDSReader::newReader());
    unsigned bits = 0, width = 0, height = 0;
    if (!reader || !reader->initialize(asset) || comFailed(reader->getInfo(&bits, &width, &height))) {
      return kcomSuccess;
    }
    setRasterImageFields(info, width, height, kDefaultPixelsPerInch, kDefaultPixelsPerInch);
    info->setFieldEnumValue(g_fidColorMode, reader->colorMode());
    setThumbnail(reader.get(), info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    // A file of another format leaves no error: the filter manager asks
    // the next filter.
    if (!isDDSAsset(asset)) return kcomFailure;
    const tReaderRef reader(CDDSReader::newReader());
    if (!reader || !reader->initialize(asset) || comFailed(reader->getPixmap(reinterpret_cast<IPixmap**>(preview)))) {
      uerNoError(CRasterPixmap::kErrorPixmapNotReady);
      return kcomFailure;
    }
    return kcomSuccess;
  }

 private:
  // The reader is the thumbnail when its format has a pixmap. A file that
  // ends before its image data keeps its record and tells the problem; a
  // format without a pixmap just has no thumbnail.
  static void setThumbnail(CDDSReader* reader, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    CuerSilentScope silence;
    if (reader->endsBeforeItsPixels()) {
      CXString problem;
      problem.loadRsrc(getModuleRsrcFile(), kMissingPixelsString, getModuleDefaultLanguage());
      reportReadProblem(info, problem);
      return;
    }
    IPixmap* thumbnail = nullptr;
    if (comFailed(reader->getPixmap(&thumbnail))) return;
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    thumbnail->Release();
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CDdsImport, kDdsImportClass, "Orvan.Filter.DDS.1", "Orvan DDS Filter", 1, kFilterCategories)
