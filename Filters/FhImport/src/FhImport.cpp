// FhImport: the filter plug-in of FreeHand documents, versions 3 to 11.
// It tells the version by the file's signature (the two newest versions
// wrap the document in an IPTC envelope, FreeHandEnvelope.h), sets the file
// format, makes the thumbnail from the preview the document carries (a
// 'PICT' resource of the resource fork, the indexed preview block at the
// end of the file, or the BMP or JPEG preview inside the envelope) and
// hands the envelope's metadata to the IPTC sub-filter. It only reads.

#include <algorithm>
#include <string>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "ComponentCategories.h"
#include "DefaultFileIcon.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FreeHandBMPPixmap.h"
#include "FreeHandEnvelope.h"
#include "FreeHandPixmap.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MacPictPixmap.h"
#include "MacResMgr.h"
#include "OrvanModule.h"
#include "RasterFilterOptions.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// {EF7C8398-F781-11D4-AE93-0050E4203624}
constexpr _GUID kFhImportClass = {0xEF7C8398, 0xF781, 0x11D4, {0xAE, 0x93, 0x00, 0x50, 0xE4, 0x20, 0x36, 0x24}};
// {22951351-E54D-11D4-B4EA-0050BAEBA6C7}: when set, previews are refused.
constexpr _GUID kRefusePreviewOption = {
    0x22951351, 0xE54D, 0x11D4, {0xB4, 0xEA, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

constexpr int kErrorNoPreview = 5;
constexpr int kDefaultThumbnailSize = 256;
constexpr u64 kShortestFile = 5;
constexpr u32 kPictType = 0x50494354;  // 'PICT'
// The picture resources a document's thumbnail may be, in order of
// preference; after them the first picture of any number.
const int16_t kThumbnailPictures[] = {256, 129, 128};

const tFieldEntry3 kFields[] = {
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"fh5", 10014, "AGD1", "FH50", "image/fh5"},   {"fh7", 10015, "AGD2", "FH70", "image/fh7"},
    {"fh8", 10016, "AGD3", "FH80", "image/fh8"},   {"fh9", 10017, "AGD4", "FH90", "image/fh9"},
    {"fh10", 10018, "AGD5", "FH10", "image/fh10"}, {"fh3", 10019, "FHD3", "FHA3", "image/fh3"},
    {"fh11", 10020, "AGD6", "FH11", "image/fh11"},
};

// What the first four bytes of each format are; for the enveloped formats
// the document's own signature inside and the envelope's service name.
struct tSignature {
  u32 start;
  u32 document;
  const char* service;
};
const tSignature kSignatures[] = {
    {0x41474431, 0, nullptr},                      // 'AGD1'
    {0x41474432, 0, nullptr},                      // 'AGD2'
    {0x41474433, 0, nullptr},                      // 'AGD3'
    {0x41474434, 0, nullptr},                      // 'AGD4'
    {kFreeHandEnvelopeStart, 0x41474435, "FreeHand10"},  // 'AGD5'
    {0x46483331, 0, nullptr},                      // 'FH31'
    {kFreeHandEnvelopeStart, 0x41474436, "FreeHand11"},  // 'AGD6'
};
static_assert(std::size(kSignatures) == std::size(kFormats));

const _GUID kFilterCategories[] = {CATID_FilterModule};

bool isEnveloped(unsigned formatIndex) { return kSignatures[formatIndex].service != nullptr; }

int integerOption(IOptions* options, const _GUID& option, int fallback) {
  int value = fallback;
  if (!options || options->getOptionIntegerValue(option, &value) != kcomSuccess) return fallback;
  return value;
}

u32 firstWord(const std::string& bytes) { return CByteReader(bytes.data(), bytes.size()).readBE32(); }

// Whether a dataset of the envelope names the format: its service name or
// the document's signature.
bool envelopeNames(IDataStream* stream, const tSignature& signature) {
  const std::string service(signature.service);
  for (const tEnvelopeDataset& dataset : readEnvelopeDatasets(stream)) {
    if (dataset.is(1, 30) && readDatasetBytes(stream, dataset, service.size()) == service) return true;
    if (dataset.is(8, 10) && dataset.length >= 4 && firstWord(readDatasetBytes(stream, dataset, 4)) ==
                                                        signature.document)
      return true;
  }
  return false;
}

CInterfacePtr<IDataStream> dataOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess) stream = nullptr;
  return stream;
}

// The document's picture resource as a pixmap.
tResultCode pictPixmap(IAssetAccess* asset, IPixmap** out) {
  *out = nullptr;
  CMacResFile fork;
  if (!fork.open(asset, 0)) return kcomFailure;
  unsigned char** picture = nullptr;
  for (const int16_t id : kThumbnailPictures) {
    if (fork.get1Resource(kPictType, id, &picture) && picture && ommGetHdlSize(picture) > 0) break;
    picture = nullptr;
  }
  if (!picture && !fork.get1IndResource(kPictType, 0, &picture)) picture = nullptr;
  const bool made = picture && CMacPictPixmap::createPixmapFromResource(picture, out) == kcomSuccess;
  fork.close();
  return made && *out ? kcomSuccess : kcomFailure;
}

unsigned largerSide(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? std::max(width, height) : 0;
}

// The error a failed attempt left behind concerns no caller once a later
// attempt succeeded.
void ignorePendingError() {
  unsigned number = 0;
  uerGetError(&number);
  if (number != 0) uerIgnoreError();
}

class CFhImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CFhImport)
 public:
  CFhImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, 100, name);
  }
  tResultCode showAboutDialog() override { return kcomSuccess; }
  tResultCode hasSetup(unsigned) override { return 1; }
  tResultCode showSetupDialog(unsigned, int* changed) override {
    if (changed) *changed = 0;
    return kcomFailure;
  }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    setFileFormat(info, formatIndex);
    setThumbnail(asset, formatIndex, info);
    if (isEnveloped(formatIndex)) readEnvelopeMetadata(asset, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    if (!preview) return kcomFailure;
    *preview = nullptr;
    if (!quickTest(asset, formatIndex)) return kcomFailure;
    CInterfacePtr<IPixmap> pixmap;
    if (integerOption(options(), kRefusePreviewOption, 0) != 0 ||
        (pictPixmap(asset, &pixmap) != kcomSuccess && storedPreview(asset, formatIndex, &pixmap) != kcomSuccess)) {
      uerNoError(kErrorNoPreview);
      return kcomFailure;
    }
    ignorePendingError();
    *preview = pixmap.detach();
    return kcomSuccess;
  }

 private:
  static bool quickTest(IAssetAccess* asset, unsigned formatIndex) {
    if (formatIndex >= std::size(kSignatures)) return false;
    const CInterfacePtr<IDataStream> stream = dataOf(asset);
    std::string start;
    u64 size = 0;
    if (!stream || stream->getSize(&size) != 0 || size < kShortestFile || !readStreamRange(stream, 0, 4, &start))
      return false;
    const tSignature& signature = kSignatures[formatIndex];
    if (firstWord(start) != signature.start) return false;
    return !isEnveloped(formatIndex) || envelopeNames(stream, signature);
  }

  static tResultCode storedPreview(IAssetAccess* asset, unsigned formatIndex, IPixmap** out) {
    *out = nullptr;
    const CInterfacePtr<IDataStream> stream = dataOf(asset);
    if (!stream) return kcomFailure;
    if (isEnveloped(formatIndex)) return CFreeHandBMPPixmap::createFromEnvelope(stream, out);
    CFreeHandPixmap* pixmap = new (std::nothrow) CFreeHandPixmap;
    if (!pixmap) return kcomFailure;
    const tResultCode made = pixmap->initialize(stream) == kcomSuccess
                                 ? pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out))
                                 : kcomFailure;
    pixmap->ExternalRelease();
    return made;
  }

  // The thumbnail by the source option: 0 the stored preview first, 1 the
  // picture resource first, 2 the picture resource first when it is at
  // least the thumbnail size; then the other, then the default image.
  void setThumbnail(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
    int accepted = 0;
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    const int size = integerOption(options(), thSizeOptionID, kDefaultThumbnailSize);
    const int source = integerOption(options(), thSrcOptionID, 0);
    if (source < 0 || source > 2) return;
    CInterfacePtr<IPixmap> pixmap;
    if (source != 0 && pictPixmap(asset, &pixmap) == kcomSuccess && source == 2 &&
        int(largerSide(pixmap)) < size)
      pixmap = nullptr;
    if (!pixmap && storedPreview(asset, formatIndex, &pixmap) != kcomSuccess &&
        pictPixmap(asset, &pixmap) != kcomSuccess &&
        createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon), g_defaultIconSize, 0, 0,
                                           &pixmap) != kcomSuccess)
      return;
    if (!pixmap) return;
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
    ignorePendingError();
  }

  // The envelope's metadata, without the preview and the document, read
  // by the IPTC sub-filter.
  void readEnvelopeMetadata(IAssetAccess* asset, IAssetInformation* info) {
    const CInterfacePtr<IDataStream> stream = dataOf(asset);
    const std::string record = metadataRecord(stream, readEnvelopeDatasets(stream));
    CInterfacePtr<IDataStream> memory;
    CInterfacePtr<IAssetAccess> metadata;
    if (createMemoryStreamInstance(&memory) != kcomSuccess || !memory ||
        memory->write(record.data(), record.size()) != 0 || memory->setPos(0) != 0 ||
        createAssetAccessFromStream(memory, nullptr, &metadata) != kcomSuccess || !metadata)
      return;
    callSubFilterIPTC(metadata, 0, info);
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CFhImport, kFhImportClass, "Orvan.Filter.FhImport.1", "Orvan FhImport", 1,
                          kFilterCategories)
