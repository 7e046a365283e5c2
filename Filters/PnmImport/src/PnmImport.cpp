// PnmImport: the filter plug-in of the portable-anymap family (.pbm, .pgm,
// .ppm, and the float maps, which it offers as grey or pixel maps). It
// sets the colour mode of the format it was asked for, the size at 72
// pixels per inch (the format stores no resolution), and makes the
// decoded image the thumbnail and the preview. It only reads.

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
#include "PBMPixmap.h"
#include "PBMUtils.h"
#include "RasterImageFields.h"
#include "uerErrors.h"

namespace {

// {D2F17341-E7BD-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kPnmImportClass = {0xD2F17341, 0xE7BD, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// The read problem of a file whose raster cannot be decoded.
constexpr unsigned kUndecodablePixelsString = 300;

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

// The colour mode of each format index: black and white, grey, colour.
const tFilterFormatEntry kFormats[] = {
    {"pbm", 200, "PPGM", "GKON", "image/x-portable-bitmap"},
    {"pgm", 201, "PPGM", "GKON", "image/x-portable-graymap"},
    {"ppm", 202, "PPGM", "GKON", "image/x-portable-pixmap"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

struct tPixmapRelease {
  void operator()(CPBMPixmap* pixmap) const { pixmap->ExternalRelease(); }
};
typedef std::unique_ptr<CPBMPixmap, tPixmapRelease> tPixmapRef;

class CPnmImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPnmImport)
 public:
  CPnmImport() : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  int quickTest(IAssetAccess* asset, unsigned formatIndex) {
    CInterfacePtr<IDataStream> stream;
    return asset && !comFailed(asset->getDataStream(0, &stream)) && isPBMOfFormat(stream, formatIndex);
  }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    setFileFormat(info, formatIndex);
    CPBMUtils parser;
    if (!parser.initialize(asset)) return kcomSuccess;
    info->setFieldEnumValue(g_fidColorMode, int(formatIndex));
    setRasterImageFields(info, parser.width(), parser.height(), kDefaultPixelsPerInch, kDefaultPixelsPerInch);
    setThumbnail(&parser, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    // A file of another format is no failure of this filter's: the
    // filter manager asks the next one, and no error is left behind.
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    const tPixmapRef pixmap(CPBMPixmap::newPixmap());
    if (!pixmap || comFailed(pixmap->initialize(asset))) return kcomFailure;
    return pixmap->ExternalQueryInterface(IID_IPixmap, preview);
  }

 private:
  // The decoded image is the thumbnail; a raster that cannot be decoded
  // leaves the record without one and with the problem told.
  static void setThumbnail(CPBMUtils* parser, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    const tPixmapRef pixmap(CPBMPixmap::newPixmap());
    if (!pixmap) return;
    tResultCode decoded = kcomFailure;
    {
      // What the decoder raised concerns no caller: the record is made.
      CuerSilentScope silence;
      decoded = pixmap->initialize(parser);
    }
    if (comFailed(decoded)) {
      CXString problem;
      problem.loadRsrc(getModuleRsrcFile(), kUndecodablePixelsString, getModuleDefaultLanguage());
      reportReadProblem(info, problem);
      return;
    }
    IPixmap* thumbnail = nullptr;
    if (comFailed(pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&thumbnail)))) return;
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    thumbnail->Release();
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CPnmImport, kPnmImportClass, "Orvan.Filter.PBM.1", "Orvan PBM Filter", 1, kFilterCategories)
