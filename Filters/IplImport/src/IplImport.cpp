// IplImport: the filter plug-in of IPLab images (.ipl). It recognises both
// variants; for the Macintosh variant it sets the size, resolution, colour
// mode and number of frames and hands out the frames as pages
// (IPLabReader.h) for the thumbnail and the preview. It only reads.

#include <memory>

#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IPLabReader.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"

namespace {

// {89A2B19E-4F94-4915-A91C-7C590F6EAA78}
constexpr _GUID kIplImportClass = {0x89A2B19E, 0x4F94, 0x4915, {0xA9, 0x1C, 0x7C, 0x59, 0x0F, 0x6E, 0xAA, 0x78}};

// Both values are among those that kColorModes allows for the colour mode field.
enum : int { kColorModeGrey = 1, kColorModeColor = 2 };

const u32 kColorModes[] = {0, 1, 2};

// The 3 in the colour mode row is the length of kColorModes, so the two change together.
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

const tFilterFormatEntry kFormats[] = {{"ipl", 200, "IPLI", "IPLB", "image/ipl"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The reader counts its references, so the smart pointer gives back the one from newReader instead
// of deleting the object. A null reader never gets here, as unique_ptr skips its deleter for null.
struct tReaderRelease {
  void operator()(CMacIPLabReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CMacIPLabReader, tReaderRelease> tReaderRef;

class CIplImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CIplImport)
 public:
  CIplImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  // Failure means that the asset is no IPLab image. Once the file format is set the answer is
  // success, so a Macintosh file whose header is cut short keeps its format and lacks the other
  // fields.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    bool macintosh = false;
    if (!CMacIPLabReader::isIPLabAsset(asset, &macintosh)) return kcomFailure;
    setFileFormat(info, formatIndex);
    if (!macintosh) return kcomSuccess;
    const tReaderRef reader(CMacIPLabReader::newReader());
    unsigned bits = 0, width = 0, height = 0, pages = 0;
    // The order matters: the reader may be null, and getInfo has a size to give once initialize
    // has read the header.
    if (!reader || !reader->initialize(asset) || reader->getInfo(&bits, &width, &height) != kcomSuccess)
      return kcomSuccess;
    setRasterImageFields(info, width, height, kDefaultPixelsPerInch, kDefaultPixelsPerInch);
    // These are the output bits, not the stored ones: type 6 stores 16 bits but gives 8, so it
    // counts as grey.
    info->setFieldEnumValue(g_fidColorMode, bits == 8 ? kColorModeGrey : kColorModeColor);
    if (reader->getPageCount(&pages) == kcomSuccess) info->setFieldIntegerValue(g_fidNumberOfPages, int(pages));
    // The thumbnail goes without asking whether the field may be set.
    void* thumbnail = nullptr;
    if (reader->ExternalQueryInterface(IID_IPixmap, &thumbnail) == kcomSuccess) {
      info->setFieldPixmapValue(g_fidThumbnail, static_cast<IPixmap*>(thumbnail));
      // The query added a reference for this method, which ends here.
      static_cast<IPixmap*>(thumbnail)->Release();
    }
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    // Another type leaves *preview untouched.
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    bool macintosh = false;
    if (!CMacIPLabReader::isIPLabAsset(asset, &macintosh)) return kcomFailure;
    // A new reader for each preview keeps its current page apart from the thumbnail's. The other
    // variant gets no reader and so fails below.
    const tReaderRef reader(macintosh ? CMacIPLabReader::newReader() : nullptr);
    if (!reader || !reader->initialize(asset)) return kcomFailure;
    // The query's reference goes to the caller and the local one is dropped on return, so the
    // pixmap then lives on through the caller's.
    return reader->ExternalQueryInterface(IID_IPixmap, preview);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CIplImport, kIplImportClass, "Orvan.Filter.IPLab.1", "Orvan IPLab Filter", 1,
                          kFilterCategories)
