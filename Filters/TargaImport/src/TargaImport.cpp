// TargaImport: the filter plug-in of Truevision Targa images (.tga). It
// sets the size, the resolution (72 pixels per inch: the format stores
// none that is used), the colour mode and model, and makes the image
// itself the thumbnail and the preview. It only reads.

#include <memory>

#include "AssetInformationText.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"
#include "TGAReader.h"
#include "uerErrors.h"

namespace {

// {4D265AC1-522A-44DB-89A1-04F423FA73BC}
constexpr _GUID kTargaImportClass = {0x4D265AC1, 0x522A, 0x44DB, {0x89, 0xA1, 0x04, 0xF4, 0x23, 0xFA, 0x73, 0xBC}};

enum : int { kColorModeGrey = 1, kColorModeColor = 2 };
enum : int { kColorModelGrey = 0, kColorModelRGB = 1 };
// The read problem of a file whose pixels cannot be decoded.
constexpr unsigned kUndecodablePixelsString = 300;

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

const tFilterFormatEntry kFormats[] = {
    {"tga", 200, "TPIC", "ogle", "image/tga"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

struct tReaderRelease {
  void operator()(CTGAReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CTGAReader, tReaderRelease> tReaderRef;

// Whether the asset's data is a Targa file by its header or footer
// (isTGA).
bool isTargaAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  tTGAHeader header;
  CuerSilentScope silent;
  return asset && !comFailed(asset->getDataStream(0, &stream)) && isTGA(stream, &header);
}

// A reader of the asset, initialised; null when it cannot be made or the
// asset is no Targa image it can read.
tReaderRef readerOf(IAssetAccess* asset) {
  tReaderRef reader(CTGAReader::newReader());
  if (reader && !reader->initialize(asset)) reader.reset();
  return reader;
}

class CTargaImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CTargaImport)
 public:
  CTargaImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    const tReaderRef reader = readerOf(asset);
    if (!reader) return kcomFailure;
    setFileFormat(info, formatIndex);
    unsigned bits = 0, width = 0, height = 0;
    if (comFailed(reader->getInfo(&bits, &width, &height))) return kcomSuccess;
    setRasterImageFields(info, width, height, kDefaultPixelsPerInch, kDefaultPixelsPerInch);
    info->setFieldEnumValue(g_fidColorMode, bits == 8 ? kColorModeGrey : kColorModeColor);
    info->setFieldEnumValue(g_fidColorModel, bits == 8 ? kColorModelGrey : kColorModelRGB);
    setThumbnail(reader.get(), info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    // A file of another format leaves no error: the filter manager asks
    // the next filter. A Targa file that cannot be read tells why.
    if (!isTargaAsset(asset)) return kcomFailure;
    const tReaderRef reader = readerOf(asset);
    if (!reader) {
      uerNoError(CRasterPixmap::kErrorPixmapNotReady);
      return kcomFailure;
    }
    return reader->ExternalQueryInterface(IID_IPixmap, preview);
  }

 private:
  // The image is the thumbnail; its pixels are decoded now, so that a file
  // whose pixels cannot be read gets its record with the problem told and
  // no thumbnail that would fail.
  static void setThumbnail(CTGAReader* reader, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    bool decoded = false;
    {
      // What the decoder raised concerns no caller: the record is made.
      CuerSilentScope silence;
      decoded = reader->decode();
    }
    if (!decoded) {
      CXString problem;
      problem.loadRsrc(getModuleRsrcFile(), kUndecodablePixelsString, getModuleDefaultLanguage());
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

ORVAN_IMPLEMENT_CREATABLE(CTargaImport, kTargaImportClass, "Orvan.Filter.Targa.1", "Orvan Targa Filter", 1,
                          kFilterCategories)
