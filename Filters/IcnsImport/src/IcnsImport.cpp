// IcnsImport: the filter plug-in of Macintosh icon family files (.icns).
// It sets the size of the best icon whose size the file states, and makes
// the thumbnail and preview from the icon elements, best first; embedded
// PNG, JPEG and JPEG 2000 images go to their own filters through the
// host's filter manager. It only reads.

#include <memory>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "MacIconReader.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"

namespace {

// {8DF0CD1F-3094-4F24-A517-2DED3F140982}
constexpr _GUID kIcnsImportClass = {0x8DF0CD1F, 0x3094, 0x4F24, {0xA5, 0x17, 0x2D, 0xED, 0x3F, 0x14, 0x09, 0x82}};

enum : int { kColorModeColor = 2 };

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

const tFilterFormatEntry kFormats[] = {{"icns", 200, "icns", "", "image/icns"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

struct tReaderRelease {
  void operator()(CMacIconReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CMacIconReader, tReaderRelease> tReaderRef;

// A reader of the asset, initialised with `host`; null when it cannot be.
tReaderRef readerOf(IAssetAccess* asset, IUnknown* host) {
  tReaderRef reader(CMacIconReader::newReader());
  if (!reader || !reader->initialize(asset, host)) return tReaderRef();
  return reader;
}

// The reader's IPixmap with one reference.
IPixmap* pixmapOf(CMacIconReader* reader) {
  void* pixmap = nullptr;
  reader->ExternalQueryInterface(IID_IPixmap, &pixmap);
  return static_cast<IPixmap*>(pixmap);
}

class CIcnsImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CIcnsImport)
 public:
  CIcnsImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!CMacIconReader::isMacIconAsset(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader = readerOf(asset, host());
    if (!reader) return kcomSuccess;
    unsigned width = 0, height = 0;
    if (reader->getMaxSizes(&width, &height) == kcomSuccess) {
      setRasterImageFields(info, width, height, kDefaultPixelsPerInch, kDefaultPixelsPerInch);
      info->setFieldEnumValue(g_fidColorMode, kColorModeColor);
    }
    int accepted = 0;
    unsigned pages = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted ||
        reader->getPageCount(&pages) != kcomSuccess)
      return kcomSuccess;
    for (unsigned page = 0; page < pages; ++page) {
      if (reader->setPage(page) != kcomSuccess) continue;
      IPixmap* thumbnail = pixmapOf(reader.get());
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
      thumbnail->Release();
      break;
    }
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    if (!CMacIconReader::isMacIconAsset(asset)) return kcomFailure;
    const tReaderRef reader = readerOf(asset, host());
    if (!reader || reader->setPage(0) != kcomSuccess) return kcomFailure;
    *preview = pixmapOf(reader.get());
    return kcomSuccess;
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CIcnsImport, kIcnsImportClass, "Orvan.Filter.MacIcon.1", "Orvan Macintosh Icon Filter", 1,
                          kFilterCategories)
