// CCdrImport (CdrImport.h): registration, the tables, and the fields and
// previews of both forms of CorelDRAW files.

#include "CdrImport.h"

#include <cstdlib>
#include <iterator>

#include "BMPUtils.h"
#include "CBMPPixmap.h"
#include "CByteReader.h"
#include "CDRInfo.h"
#include "CDRPKReader.h"
#include "CDRReader.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InterfaceQueries.h"
#include "OrvanModule.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kFormatCount = 3;
constexpr u64 kShortestImage = 5;
constexpr int kPackageThumbnail = -1;
constexpr int kFirstPage = 0;
// The stored bitmaps are thumbnails: a bitmap that declares more pixels is
// refused before its rows are decoded, so that a few bytes of a file
// cannot make the decoder allocate gigabytes.
constexpr u64 kMaxThumbnailPixels = u64(1) << 22;

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2a, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2a, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2f, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProgramVersion, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRevisionNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfLayers, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"cdr", 200, "", "", "image/cdr"},
    {"cmx", 201, "", "", "image/x-cmx"},
    {"csl", 202, "", "", "image/x-csl"},
};
static_assert(std::size(kFormats) == kFormatCount);

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The reader kind of a format index: the form type a file must have.
int kindOf(unsigned formatIndex) { return int(formatIndex) + 1; }

}  // namespace

CCdrImport::CCdrImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CCdrImport::initialize(IUnknown* host, IOptions* options) {
  if (!is76orLaterVersion()) return kcomNotImplemented;
  return CFilterModule::initialize(host, options);
}

tResultCode CCdrImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CCdrImport::showAboutDialog() { return kcomSuccess; }

tResultCode CCdrImport::getIndSupportedFormatPriority(unsigned, int* priority) {
  *priority = 1;
  return kcomSuccess;
}

void CCdrImport::OnFinalRelease() {
  m_store = nullptr;
  CFilterModule::OnFinalRelease();
}

int CCdrImport::getZIPCDRAssetStore(ICDRAssetStore** store) {
  *store = nullptr;
  if (!m_storeLock.lock()) return 0;
  if (!m_store) {
    const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr);
    CInterfacePtr<IPlugInModule> module;
    if (manager && manager->getModule(CLSID_ZipStore, &module) == kcomSuccess && module)
      m_store = partOf<ICDRAssetStore>(module, IID_ICDRAssetStore);
  }
  *store = m_store;
  if (*store) (*store)->AddRef();
  m_storeLock.unlock();
  return *store != nullptr;
}

int CCdrImport::getPixmapFromImageStream(IDataStream* stream, IPixmap** out) {
  *out = nullptr;
  u64 size = 0;
  u8 start[4] = {};
  if (!stream || stream->getSize(&size) != kcomSuccess || size < kShortestImage || stream->setPos(0) != kcomSuccess ||
      stream->read(start, sizeof start) != kcomSuccess)
    return 0;
  CByteReader reader(start, sizeof start);
  const bool withFileHeader = reader.startsWith("BM", 2);
  // A bare bitmap starts with the 40-byte size of its information header.
  const bool bare = !withFileHeader && reader.readLE32() == 40;
  if (!withFileHeader && !bare) return 0;
  tBitmapInfo info{};
  if (stream->setPos(0) != kcomSuccess || !getBitmapInformation(stream, bare ? 1 : 0, &info)) return 0;
  const u64 pixels = u64(std::abs(int64(info.width))) * u64(std::abs(int64(info.height)));
  if (pixels > kMaxThumbnailPixels) return 0;
  return CBMPPixmap::createPixmap(stream, &info, out) == kcomSuccess && *out;
}

void CCdrImport::setNumberField(IAssetInformation* info, const _GUID& field, const CXString& text, bool real) {
  if (!info || text.isEmpty()) return;
  double value = 0;
  text.stringToFloat(&value);
  if (real) {
    info->setFieldRealValue(field, value);
  } else {
    info->setFieldIntegerValue(field, int(value + 0.5));
  }
}

bool CCdrImport::readEither(IAssetAccess* asset, int kind, IAssetInformation* info, CCDRInfo* found,
                            CInterfacePtr<IDataStream>& thumbnail) {
  int wantsThumbnail = 0;
  CInterfacePtr<ICDRAssetStore> store;
  CCDRPKReader package;
  if (getZIPCDRAssetStore(&store) && package.initialize(store, asset, kind)) {
    package.getInfo(found);
    if (info->canSetFieldValue(g_fidThumbnail, &wantsThumbnail) != kcomSuccess) return false;
    if (wantsThumbnail) package.getImageDataStream(kPackageThumbnail, &thumbnail);
    return true;
  }
  CCDRReader drawing;
  if (!drawing.initialize(asset, kind) || !drawing.getInfo(found) ||
      info->canSetFieldValue(g_fidThumbnail, &wantsThumbnail) != kcomSuccess)
    return false;
  if (wantsThumbnail) drawing.getImageDataStream(&thumbnail);
  return true;
}

tResultCode CCdrImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (formatIndex >= kFormatCount || !asset || !info) return kcomFailure;
  // A file of another format is an expected failure.
  const CuerSilentScope silent;
  CCDRInfo found;
  CInterfacePtr<IDataStream> thumbnail;
  if (!readEither(asset, kindOf(formatIndex), info, &found, thumbnail)) return kcomFailure;
  setFileFormat(info, formatIndex);
  found.makeReadable();
  setFields(info, found);
  CInterfacePtr<IPixmap> pixmap;
  if (thumbnail && getPixmapFromImageStream(thumbnail, &pixmap)) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  return kcomSuccess;
}

void CCdrImport::setFields(IAssetInformation* info, const CCDRInfo& found) {
  const struct {
    const _GUID* field;
    const CXString* text;
  } kLeadingTexts[] = {
      {&g_fidFormatVersion, &found.formatVersion}, {&g_fidComments, &found.comments},
      {&g_fidKeywords, &found.keywords},           {&g_fidTitle, &found.title},
      {&g_fidAuthor, &found.author},               {&g_fidLastAuthor, &found.lastAuthor},
      {&g_fidSubject, &found.subject},             {&g_fidCopyright, &found.copyright},
  };
  for (const auto& text : kLeadingTexts) setFieldString(info, *text.field, *text.text);
  setNumberField(info, g_fidRevisionNumber, found.revision, false);
  setFieldString(info, g_fidProgramVersion, found.programVersion);
  setFieldString(info, g_fidCreatingSoftware, found.creatingSoftware);
  setNumberField(info, g_fidNumberOfPages, found.pageCount, false);
  setNumberField(info, g_fidNumberOfLayers, found.layerCount, false);
  setNumberField(info, g_fidWidth, found.pageWidth, true);
  setNumberField(info, g_fidHeight, found.pageHeight, true);
  setNumberField(info, g_fidHorizontalResolution, found.horizontalResolution, true);
  setNumberField(info, g_fidVerticalResolution, found.verticalResolution, true);
  setFieldString(info, g_fidFontNames, found.fontNames);
  setFieldString(info, g_fidDocumentText, found.documentText);
}

tResultCode CCdrImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                   void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (formatIndex >= kFormatCount || !asset) return kcomFailure;
  const CuerSilentScope silent;
  const int kind = kindOf(formatIndex);
  CInterfacePtr<IDataStream> stream;
  CCDRReader drawing;
  if (drawing.initialize(asset, kind)) {
    drawing.getImageDataStream(&stream);
  } else {
    CInterfacePtr<ICDRAssetStore> store;
    CCDRPKReader package;
    if (getZIPCDRAssetStore(&store) && package.initialize(store, asset, kind) &&
        !package.getImageDataStream(kFirstPage, &stream))
      package.getImageDataStream(kPackageThumbnail, &stream);
  }
  IPixmap* pixmap = nullptr;
  if (!stream || !getPixmapFromImageStream(stream, &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CCdrImport, CCdrImport::guid, "Orvan.Filter.CorelDRAW.1", "Orvan CorelDRAW Filter", 1,
                          kFilterCategories)
