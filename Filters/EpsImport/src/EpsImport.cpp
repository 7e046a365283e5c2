// The EPS filter (EpsImport.h): registration, the quick test, reading the
// fields, the thumbnail and the preview.

#include "EpsImport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "CByteReader.h"
#include "CReferencedAssets.h"
#include "ColorSyncPixmap.h"
#include "CommHdlOwner.h"
#include "ComponentCategories.h"
#include "EpsPreview.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IReferencedAssets.h"
#include "PhotoshopResources.h"
#include "RasterFilterOptions.h"
#include "SubFilterClassIDs.h"
#include "flt_PostScript.h"
#include "intf_IOptions.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

const u32 kColorModes[] = {0, 1, 2};
const u32 kColorModels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const u32 kEpsTypes[] = {0, 1, 2};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidColorModel, 7, 0x28, 0, 0, std::size(kColorModels), kColorModels, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPostScriptVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEPSFVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRequiredFiles, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEPSType, 7, 0x28, 0, 0, std::size(kEpsTypes), kEpsTypes, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    // The document's own values of its header comments (flt_EPS.h).
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// In the order of the format indexes (EpsImport.h).
const tFilterFormatEntry kFormats[] = {
    {"eps", 1000, "EPSF", "8BIM", "application/postscript"},
    {"ai", 1001, "TEXT", "ART5", "application/postscript"},
    {"ps", 1002, "", "", "application/postscript"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 100;
constexpr u32 kDefaultThumbnailSize = 256;
constexpr double kDefaultResolution = 72.0;
// The preview's size when neither the caller nor the page gives one.
constexpr unsigned kDefaultPreviewSide = 512;

// The quick test looks for the creator of Illustrator within the first
// bytes of the PostScript section, from the end of "%!PS-Adobe" on.
constexpr u32 kQuickTestBytes = 512;
constexpr u32 kCreatorFirstOffset = 10;
constexpr u32 kCreatorLastOffset = 479;
const char* const kIllustratorCreators[] = {"%%Creator: Adobe Illustrator", "%%Creator: CHL_AI7Export"};
constexpr char kPostScriptMagic[] = "%!PS-Adobe";

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// An Encapsulated PostScript file names its version on its first line,
// "%!PS-Adobe-3.0 EPSF-3.0".
bool namesEncapsulation(const u8* bytes, u32 size) {
  static constexpr char kEncapsulated[] = "EPSF-";
  const u8* const lineEnd = std::find_if(bytes, bytes + size, [](u8 c) { return c == '\r' || c == '\n'; });
  return std::search(bytes, lineEnd, kEncapsulated, kEncapsulated + sizeof kEncapsulated - 1) != lineEnd;
}

bool namesIllustrator(const u8* bytes, u32 size) {
  for (const char* creator : kIllustratorCreators) {
    const u32 length = u32(std::strlen(creator));
    for (u32 offset = kCreatorFirstOffset; offset <= kCreatorLastOffset && offset + length <= size; ++offset) {
      if (std::memcmp(bytes + offset, creator, length) == 0) return true;
    }
  }
  return false;
}

// The PostScript section of the data: behind a DOS EPS header where it
// names one, else the whole stream. False for data that are neither.
bool findPostScriptSection(IDataStream* stream, u64 size, u64* offset, u64* length, int* isDosEps) {
  u8 head[12] = {};
  if (stream->setPos(0) != kcomSuccess || stream->read(head, 4) != kcomSuccess) return false;
  if (std::memcmp(head, kDosEpsMagic, sizeof kDosEpsMagic) == 0) {
    if (stream->read(head + 4, 8) != kcomSuccess) return false;
    CByteReader fields(head + 4, 8);
    *offset = fields.readLE32();
    *length = fields.readLE32();
    *isDosEps = 1;
    return *offset != 0;
  }
  if (size < sizeof kPostScriptMagic - 1 || stream->read(head + 4, 6) != kcomSuccess ||
      std::memcmp(head, kPostScriptMagic, sizeof kPostScriptMagic - 1) != 0) {
    return false;
  }
  *offset = 0;
  *length = size;
  *isDosEps = 0;
  return true;
}

// The page fitted into a `side` square; the square itself for a page
// without size.
void fitIntoSquare(double pageWidth, double pageHeight, u32 side, u32* width, u32* height) {
  *width = *height = side;
  if (pageWidth <= 0 || pageHeight <= 0) return;
  if (pageWidth > pageHeight) {
    *height = u32(pageHeight * side / pageWidth + 0.5);
  } else {
    *width = u32(pageWidth * side / pageHeight + 0.5);
  }
}

// The preview's size: the page fitted into `width` x `height`, or with
// either 0 the page at its resolution (72 dpi without one). A page
// without size keeps the size asked for, or 512 x 512.
void previewSize(const CEPSInformation& information, unsigned* width, unsigned* height) {
  const double pageWidth = information.width;
  const double pageHeight = information.height;
  if (pageWidth <= 0 || pageHeight <= 0) {
    if (*width == 0 || *height == 0) *width = *height = kDefaultPreviewSide;
    return;
  }
  if (*width != 0 && *height != 0) {
    if (*height * pageWidth > *width * pageHeight) {
      *height = unsigned(*width * pageHeight / pageWidth + 0.5);
    } else {
      *width = unsigned(*height * pageWidth / pageHeight + 0.5);
    }
    return;
  }
  const bool ownResolution = information.horizontalResolution > 0.0001;
  const double horizontal = ownResolution ? information.horizontalResolution : kDefaultResolution;
  const double vertical = ownResolution ? information.verticalResolution : kDefaultResolution;
  *width = unsigned(horizontal * pageWidth + 0.5);
  *height = unsigned(vertical * pageHeight + 0.5);
}

// The error a failed attempt left behind concerns no caller once a later
// attempt succeeded.
void ignorePendingError() {
  unsigned number = 0;
  uerGetError(&number);
  if (number != 0) uerIgnoreError();
}

int integerOption(IOptions* options, const _GUID& option, int fallback) {
  int value = fallback;
  if (!options || options->getOptionIntegerValue(option, &value) != kcomSuccess) return fallback;
  return value;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CEpsImport, COrvanTarget)
ORVAN_INTERFACE_PART(CEpsImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFilter3, IFilter3)
ORVAN_INTERFACE_PART(CEpsImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CEpsImport::CEpsImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CEpsImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CEpsImport::showAboutDialog() { return kcomSuccess; }

tResultCode CEpsImport::hasSetup(unsigned) { return 1; }

tResultCode CEpsImport::showSetupDialog(unsigned, int*) { return kcomNotImplemented; }

tResultCode CEpsImport::getIndSupportedFormatPriority(unsigned, int* priority) {
  if (!priority) return kcomFailure;
  *priority = 1;
  return kcomSuccess;
}

tResultCode CEpsImport::quickTest(IAssetAccess* asset, unsigned formatIndex, int streamMode, int* isDosEps) {
  const CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(streamMode, &stream) != kcomSuccess || !stream ||
      stream->getSize(&size) != kcomSuccess || size < 5) {
    return kcomFailure;
  }
  u64 offset = 0, length = 0;
  int dos = 0;
  if (!findPostScriptSection(stream, size, &offset, &length, &dos)) return kcomFailure;
  u8 head[kQuickTestBytes];
  const u32 count = u32(std::min<u64>(kQuickTestBytes, length));
  if (stream->setPos(offset) != kcomSuccess || stream->read(head, count) != kcomSuccess) return kcomFailure;
  const bool illustrator = namesIllustrator(head, count);
  const bool encapsulated = dos || namesEncapsulation(head, count);
  const unsigned format = illustrator ? kepsFormatIllustrator : encapsulated ? kepsFormatEPS : kepsFormatPostScript;
  if (formatIndex != format) return kcomFailure;
  if (isDosEps) *isDosEps = dos;
  return kcomSuccess;
}

void CEpsImport::loadSettings(IOptions* options, CEPSSetupValues* values) { values->load(options); }

void CEpsImport::saveSettings(IOptions* options, const CEPSSetupValues& values) { values.save(options); }

tResultCode CEpsImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info) return kcomFailure;
  tResultCode result = quickTest(asset, formatIndex, 0, nullptr);
  if (result != kcomSuccess) return result;
  setFileFormat(info, formatIndex);
  CEPSSetupValues settings;
  loadSettings(options(), &settings);
  epsInfoRec record;
  CInterfacePtr<IReferencedAssets> referenced;
  if (info->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&referenced)) == kcomSuccess && referenced) {
    record.scanToEnd = canSet(info, g_fidContainedAssets);
  }
  CEPSInformation information;
  if (!information.init(host())) return kcomFailure;
  CPSData reader;
  result = getInformation(asset, &information, &record, &reader, 0);
  if (result != kcomSuccess) return result;
  const CEpsParseScope scope(&reader, &record);
  readIPTC(asset, record, info);
  getThumbnail(asset, formatIndex, &record, &reader, information, info);
  readXMP(&reader, record, info);
  transferData(asset, record, information, info);
  transferDocumentValues(record, info);
  getNotes(asset, settings, info);
  checkEnding(&reader, info);
  return kcomSuccess;
}

tResultCode CEpsImport::getInformation(IAssetAccess* asset, CEPSInformation* information, epsInfoRec* record,
                                       CPSData* reader, int streamMode) {
  if (isDCSSeparation(asset, *information)) {
    uerNoError(2000);
    return kcomFailure;
  }
  if (!reader->openStream(asset, streamMode)) return kcomFailure;
  const tResultCode parsed = epsGetInfo(reader, record);
  if (parsed != kcomSuccess) {
    reader->closeStream();
    return parsed;
  }
  if (record->dcsKind == kepsDCS || record->dcsKind == kepsLinoDCS) {
    CInterfacePtr<IAssetAccess> plate;
    if (getSeparationDCS(asset, *information, &plate) == kcomSuccess && plate) readInfoFromSeparation(plate, record);
  }
  if (information->width == 0) information->width = record->width;
  if (information->height == 0) information->height = record->height;
  if (information->horizontalResolution == 0) {
    information->horizontalResolution =
        record->horizontalResolution != 0 ? record->horizontalResolution : kDefaultResolution;
  }
  if (information->verticalResolution == 0) {
    information->verticalResolution = record->verticalResolution != 0 ? record->verticalResolution : kDefaultResolution;
  }
  // Colour usage: bitmap, grey, RGB, CMYK, Lab as model and mode.
  static const struct {
    int model;
    u32 mode;
  } kUsage[] = {{0, 0}, {0, 1}, {1, 2}, {3, 2}, {4, 2}};
  if (record->colorUsage >= kepsUsageBitmap && record->colorUsage <= kepsUsageLab) {
    information->colorModel = kUsage[record->colorUsage - kepsUsageBitmap].model;
    information->colorMode = kUsage[record->colorUsage - kepsUsageBitmap].mode;
  }
  if (information->colorMode == kepsBlackAndWhite ||
      (information->colorMode == kepsGreyscale && record->colorClass == kepsColor)) {
    information->colorMode = record->colorClass;
  }
  if (record->dcsKind >= kepsNoDCS && record->dcsKind <= kepsLinoDCS) {
    information->epsType = int(record->dcsKind - kepsNoDCS);
  }
  record->filterMgr = information->filterMgr;
  record->assetStoreMgr = information->assetStoreMgr;
  record->assetAccess = asset;
  return kcomSuccess;
}

void CEpsImport::readIPTC(IAssetAccess* asset, const epsInfoRec& record, IAssetInformation* info) {
  CommHdlOwner iptc;
  if (!getAnpaHdl(asset, record, 1, iptc.out())) return;
  CInterfacePtr<IAssetAccess> resource;
  if (createAssetAccessFromHdl(iptc.get(), nullptr, &resource) == kcomSuccess && resource) {
    callSubFilterIPTC(resource, 0, info);
  }
}

void CEpsImport::readXMP(CPSData* reader, const epsInfoRec& record, IAssetInformation* info) {
  if (record.xmpLength == 0) return;
  CInterfacePtr<IDataStream> packet;
  CInterfacePtr<IAssetAccess> resource;
  if (reader->getSubStream(record.xmpOffset, record.xmpLength, &packet) && packet &&
      createAssetAccessFromStream(packet, nullptr, &resource) == kcomSuccess && resource) {
    callSubFilter(CLSID_XMPFilter, resource, 0, info);
  }
}

int CEpsImport::getAnpaHdl(IAssetAccess* asset, const epsInfoRec& record, int withHeader, unsigned char*** out) {
  *out = nullptr;
  unsigned char** data = nullptr;
  if (record.photoshopResources) {
    const u32 size = u32(ommGetHdlSize(record.photoshopResources));
    if (size != 0 && photoshopGetAnpaHdl(*record.photoshopResources, size, &data) && withHeader &&
        !ummInsertBytesIntoHandle(data, 0, sizeof g_kuiaAnpaHeader, g_kuiaAnpaHeader)) {
      ommDisposeHdl(data);
      return 0;
    }
  }
  if (!data && getAnpaHdlFromFileRsrc(asset, withHeader, &data) != kcomSuccess) {
    ommDisposeHdl(data);
    data = nullptr;
  }
  *out = data;
  return data != nullptr;
}

void CEpsImport::setText(IAssetInformation* info, const _GUID& field, const u8* pascal) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(pascal + 1), pascal[0], "MacRoman");
  setFieldString(info, field, text);
}

void CEpsImport::convertPascalStringsToCXStrings(unsigned char** names, const char* separator, CXString* text) {
  *text = CXString();
  if (!names) return;
  CByteReader list(*names, ommGetHdlSize(names));
  bool first = true;
  while (!list.atEnd()) {
    const u8 length = list.readU8();
    const u8* name = list.readBytes(length);
    if (!list.ok() || !name) break;
    if (!first) text->append(CXString(separator));
    CXString one;
    one.setChars(reinterpret_cast<const char*>(name), length, "MacRoman");
    text->append(one);
    first = false;
  }
}

void CEpsImport::setICCProfileName(const epsInfoRec& record, IAssetInformation* info) {
  const auto nameOf = [](unsigned char** profile) {
    CXString name;
    if (!profile || ommGetHdlSize(profile) == 0) return name;
    CICCProfile* const reader = new (std::nothrow) CICCProfile;
    if (!reader) return name;
    if (reader->initialize(*profile, u32(ommGetHdlSize(profile)), 0)) reader->getProfileName(&name);
    reader->ExternalRelease();
    return name;
  };
  CXString name = nameOf(record.iccProfile);
  if (name.isEmpty() && record.photoshopResources && ommGetHdlSize(record.photoshopResources) != 0) {
    CommHdlOwner resource;
    if (photoshopGetICCProfile(*record.photoshopResources, u32(ommGetHdlSize(record.photoshopResources)),
                               resource.out())) {
      name = nameOf(resource.get());
    }
  }
  if (name.isEmpty()) {
    setText(info, g_fidICCProfileName, record.iccProfileName);
    return;
  }
  setFieldString(info, g_fidICCProfileName, name);
}

void CEpsImport::transferData(IAssetAccess* asset, const epsInfoRec& record, const CEPSInformation& information,
                              IAssetInformation* info) {
  info->setFieldRealValue(g_fidHorizontalResolution, information.horizontalResolution);
  info->setFieldRealValue(g_fidVerticalResolution, information.verticalResolution);
  // A file without a bounding box has no size to give: a size of 0 would
  // make a picture of no pixels.
  if (information.width > 0 && information.height > 0) {
    info->setFieldRealValue(g_fidWidth, information.width);
    info->setFieldRealValue(g_fidHeight, information.height);
  }
  CXString list;
  convertPascalStringsToCXStrings(record.fonts, "\r", &list);
  setFieldString(info, g_fidFontNames, list);
  convertPascalStringsToCXStrings(record.customColors, "\r", &list);
  setFieldString(info, g_fidColorNames, list);
  convertPascalStringsToCXStrings(record.requiredFiles, "\r", &list);
  setFieldString(info, g_fidRequiredFiles, list);
  setText(info, g_fidPostScriptVersion, record.postScriptVersion);
  setText(info, g_fidEPSFVersion, record.epsfVersion);
  setText(info, g_fidCreatingSoftware, record.creator);
  setText(info, g_fidCopyright, record.copyright);
  info->setFieldEnumValue(g_fidColorMode, information.colorMode);
  setICCProfileName(record, info);
  if (information.epsType >= 0) info->setFieldEnumValue(g_fidEPSType, u32(information.epsType));
  if (information.colorModel >= 0) {
    info->setFieldEnumValue(g_fidColorModel, u32(information.colorModel));
  } else if (information.epsType == 1 || information.epsType == 2) {
    info->setFieldEnumValue(g_fidColorModel, 3);
  }
  if (canSet(info, g_fidContainedAssets)) {
    convertPascalStringsToCXStrings(record.requiredFiles, "\n", &list);
    setReferencedAssets(asset, info, list);
  }
}

tResultCode CEpsImport::getThumbnail(IAssetAccess* asset, unsigned formatIndex, epsInfoRec* record, CPSData* reader,
                                     const CEPSInformation& information, IAssetInformation* info) {
  const u32 size = u32(integerOption(options(), thSizeOptionID, int(kDefaultThumbnailSize)));
  const int source = integerOption(options(), thSrcOptionID, 0);
  if (!canSet(info, g_fidThumbnail)) return kcomFailure;
  u32 width = 0, height = 0;
  fitIntoSquare(information.width, information.height, size, &width, &height);
  // The sources in the order the option gives; -1 stands for the picture
  // resource.
  constexpr int kPict = -1;
  int order[4] = {kepsPreviewFull, kepsPreviewThumbnail, kPict, kPict};
  if (source == 1) {
    order[0] = kPict, order[1] = kepsPreviewThumbnail, order[2] = kepsPreviewFull;
  } else if (source != 0) {
    order[0] = source, order[1] = kepsPreviewFull, order[2] = kepsPreviewThumbnail, order[3] = kPict;
  }
  CInterfacePtr<IPixmap> pixmap;
  for (const int kind : order) {
    const tResultCode tried = kind == kPict ? getPICTThumbnail(asset, information, &pixmap)
                                            : epsGetPixmap(record, reader, kind, width, height, 0, &pixmap);
    if (tried == kcomSuccess && pixmap) break;
    pixmap = nullptr;
  }
  if (!pixmap && !drawWithGhostscript(asset, formatIndex, information, width, height, &pixmap, info)) {
    return getDefaultThumbnail(asset, info);
  }
  const tResultCode stored = info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  ignorePendingError();
  return stored;
}

tResultCode CEpsImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                   unsigned height, void** preview) {
  if (type != IID_IPixmap && type != IID_IColorSyncPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  tResultCode result = quickTest(asset, formatIndex, 0, nullptr);
  if (result != kcomSuccess) return result;
  CEPSInformation information;
  if (!information.init(host())) return kcomFailure;
  epsInfoRec record;
  CPSData reader;
  result = getInformation(asset, &information, &record, &reader, 0);
  if (result != kcomSuccess) return result;
  const CEpsParseScope scope(&reader, &record);
  previewSize(information, &width, &height);
  if (type == IID_IPixmap) {
    CInterfacePtr<IPixmap> pixmap;
    if (epsGetPixmap(&record, &reader, kepsPreviewFull, width, height, 1, &pixmap) != kcomSuccess &&
        epsGetPixmap(&record, &reader, kepsPreviewThumbnail, width, height, 1, &pixmap) != kcomSuccess &&
        getPICTThumbnail(asset, information, &pixmap) != kcomSuccess &&
        !drawWithGhostscript(asset, formatIndex, information, width, height, &pixmap, nullptr)) {
      return kcomFailure;
    }
    ignorePendingError();
    *preview = pixmap.detach();
    return kcomSuccess;
  }
  CColorSyncPixmap* const pixmap = new (std::nothrow) CColorSyncPixmap;
  if (!pixmap) {
    uerNoError(1000);
    return kcomFailure;
  }
  result = epsGetColorSyncPixmap(&record, &reader, pixmap);
  if (result == kcomSuccess && record.iccProfile && ommGetHdlSize(record.iccProfile) != 0 &&
      !pixmap->setProfileData(record.iccProfile, 0)) {
    result = kcomFailure;
  }
  if (result == kcomSuccess && pixmap->ExternalQueryInterface(IID_IColorSyncPixmap, preview) != kcomSuccess &&
      pixmap->ExternalQueryInterface(IID_IICCPixmap, preview) != kcomSuccess) {
    result = kcomFailure;
  }
  pixmap->ExternalRelease();
  return result;
}

tResultCode CEpsImport::setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const CXString& names) {
  CInterfacePtr<IReferencedAssets> referenced;
  if (info->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&referenced)) != kcomSuccess ||
      !referenced || names.isEmpty()) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetStoreMgr> manager;
  if (!host() || host()->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      !manager) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccessCollection> collection;
  if (CReferencedAssets::createAssetAccessCollection(manager, asset, names, &collection, nullptr) != kcomSuccess) {
    return kcomFailure;
  }
  return referenced->setReferencedAssets(collection);
}

ORVAN_IMPLEMENT_CREATABLE(CEpsImport, CEpsImport::guid, "Orvan.Filter.EPS.1", "Orvan EPS Filter", 1, kFilterCategories)
