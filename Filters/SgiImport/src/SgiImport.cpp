// SgiImport: the filter plug-in of SGI images (.sgi). It sets the size at
// 72 pixels per inch (the format stores no resolution), the colour mode,
// and hands the reader out as the thumbnail and the preview, which decode
// the rows they are asked for. It only reads.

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
#include "RasterImageFields.h"
#include "SGIReader.h"
#include "uerErrors.h"

namespace {

// {C08C8D2A-7B7E-4079-8B73-58FDAC424B47}
constexpr _GUID kSgiImportClass = {0xC08C8D2A, 0x7B7E, 0x4079, {0x8B, 0x73, 0x58, 0xFD, 0xAC, 0x42, 0x4B, 0x47}};

// The read problem of a file that ends before its pixel data.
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
    {"sgi", 200, ".SGI", "8BIM", "image/sgi"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

struct tReaderRelease {
  void operator()(CSGIReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CSGIReader, tReaderRelease> tReaderRef;

bool isSGIAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  tSGIHeader header;
  return asset && !comFailed(asset->getDataStream(0, &stream)) && isSGIImage(stream, &header);
}

class CSgiImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CSgiImport)
 public:
  CSgiImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!isSGIAsset(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader(CSGIReader::newReader());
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
    if (!isSGIAsset(asset)) return kcomFailure;
    const tReaderRef reader(CSGIReader::newReader());
    if (!reader) return kcomFailure;
    if (!reader->initialize(asset)) {
      uerNoError(CRasterPixmap::kErrorPixmapNotReady);
      return kcomFailure;
    }
    return reader->ExternalQueryInterface(IID_IPixmap, preview);
  }

 private:
  // The reader is the thumbnail, unless the file ends before its pixel
  // data: the record then tells the problem and has no thumbnail that
  // would fail.
  static void setThumbnail(CSGIReader* reader, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    if (!reader->holdsPixelData()) {
      CXString problem;
      problem.loadRsrc(getModuleRsrcFile(), kMissingPixelsString, getModuleDefaultLanguage());
      reportReadProblem(info, problem);
      return;
    }
    IPixmap* thumbnail = nullptr;
    if (comFailed(reader->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&thumbnail)))) return;
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    thumbnail->Release();
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CSgiImport, kSgiImportClass, "Orvan.Filter.SGI.1", "Orvan SGI Filter", 1, kFilterCategories)
