// PixarImport: the filter plug-in of Pixar picture files (.pxr). It sets
// the size, resolution, colour mode and colour model, and hands out the
// picture (PXRReader.h) as the thumbnail and the preview. It only reads,
// and answers only the interfaces of reading: the plug-in, field-support
// and first and fourth filter interfaces.

#include <memory>

#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "PXRReader.h"
#include "RasterImageFields.h"

namespace {

// {51F55368-3749-418E-A56F-D514D01EFA1C}
constexpr _GUID kPixarImportClass = {0x51F55368, 0x3749, 0x418E, {0xA5, 0x6F, 0xD5, 0x14, 0xD0, 0x1E, 0xFA, 0x1C}};

// These values also stand in kColorModes, and those of the next enum in kColorModels, the lists
// the field table offers; a value added here belongs there too.
enum : int { kColorModeGrey = 1, kColorModeColor = 2 };
enum : int { kColorModelGrey = 0, kColorModelRGB = 1 };

const u32 kColorModes[] = {0, 1, 2};
const u32 kColorModels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The two colour entries carry the length of their value list as a literal, 3 for kColorModes and
// 13 for kColorModels, so list and number have to change together.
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

const tFilterFormatEntry kFormats[] = {{"pxr", 200, "PXR ", "8BIM", "image/pxr"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The reader is reference-counted, so its owner drops a reference instead of deleting it. A pixmap
// handed out holds a reference of its own and outlives the tReaderRef; unique_ptr skips the call
// for a null reader.
struct tReaderRelease {
  void operator()(CPXRReader* reader) const { reader->ExternalRelease(); }
};
typedef std::unique_ptr<CPXRReader, tReaderRelease> tReaderRef;

// The reader's IPixmap with one reference.
IPixmap* pixmapOf(CPXRReader* reader) {
  void* pixmap = nullptr;
  reader->ExternalQueryInterface(IID_IPixmap, &pixmap);
  return static_cast<IPixmap*>(pixmap);
}

}  // namespace

class CPixarImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPixarImport)
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CPixarImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  // Only a wrong signature is a failure. Once the signature matches, the format is set and stays
  // set: a file cut at 100 bytes still returns success, with its format but no size, colour or
  // thumbnail.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!CPXRReader::isPXRAsset(asset)) return kcomFailure;
    setFileFormat(info, formatIndex);
    const tReaderRef reader(CPXRReader::newReader());
    unsigned bits = 0, width = 0, height = 0;
    // The order matters: the null test guards the calls after it, and getInfo has the header's
    // values only after initialize.
    if (!reader || !reader->initialize(asset) || reader->getInfo(&bits, &width, &height) != kcomSuccess)
      return kcomSuccess;
    setRasterImageFields(info, width, height, kDefaultPixelsPerInch, kDefaultPixelsPerInch);
    // The reader reports 8 or 24 bits. Storage code 8 gives mode 1 and model 0; codes such as 0, 7
    // or 9 read as 24 bits and give mode 2 and model 1.
    const bool grey = bits == 8;
    info->setFieldEnumValue(g_fidColorMode, grey ? kColorModeGrey : kColorModeColor);
    info->setFieldEnumValue(g_fidColorModel, grey ? kColorModelGrey : kColorModelRGB);
    int accepted = 0;
    // The thumbnail is offered only if the receiver takes the field; accepted starts at 0, so an
    // answer that leaves it alone counts as no.
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) == kcomSuccess && accepted) {
      IPixmap* thumbnail = pixmapOf(reader.get());
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
      // Gives back the reference pixmapOf took; the reader's first one goes with the tReaderRef.
      thumbnail->Release();
    }
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) override {
    // Tested before the asset or the output is touched, so both may be null for another type.
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    if (!CPXRReader::isPXRAsset(asset)) return kcomFailure;
    const tReaderRef reader(CPXRReader::newReader());
    // Unlike in readAssetInformation, an unreadable header fails here, as there is no picture to
    // return.
    if (!reader || !reader->initialize(asset)) return kcomFailure;
    *preview = pixmapOf(reader.get());
    // The caller now owns the reference in *preview, which keeps the reader and its open stream
    // alive after the local one is dropped.
    return kcomSuccess;
  }
};

// The filter base's map without the interfaces of writing, of sub-filters
// and of categories.
ORVAN_BEGIN_INTERFACE_MAP(CPixarImport, COrvanTarget)
ORVAN_INTERFACE_PART(CPixarImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPixarImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPixarImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPixarImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPixarImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CPixarImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPixarImport, kPixarImportClass, "Orvan.Filter.PXR.1", "Orvan Pixar Image Filter", 1,
                          kFilterCategories)
