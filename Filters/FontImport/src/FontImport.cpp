// FontImport: the font filter plug-in (FontImport.h), with the font
// readers and the text preview pixmap of Import/src compiled in.

#include "FontImport.h"

#include <algorithm>
#include <iterator>

#include "CAfmReader.h"
#include "CCoffReader.h"
#include "CFontImportParameters.h"
#include "CFontProperties.h"
#include "CFreeTypeUtilities.h"
#include "CPackOwner.h"
#include "CSfntReader.h"
#include "CTextPixmap.h"
#include "CType1Reader.h"
#include "AssetInformationText.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "ModuleIdentity.h"
#include "StoredOptionPack.h"
#include "intf_IOptions.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthorWeb, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUsageTerms, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidManufacturer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontFamily, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontStyle, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontPostScriptName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// By tFormat.
const tFilterFormatEntry kFormats[] = {
    {"ttf", 200, "", "", "font/x-font-ttf"},
    {"otf", 201, "", "", "font/opentype"},
    {"fon", 202, "", "", "font/x-font-fon"},
    {"pfb", 203, "", "", "font/x-font-type1"},
    {"afm", 204, "", "", "application/x-font-afm"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 100;
constexpr int kDefaultThumbnailSize = 256;
constexpr unsigned kLineSpacing = 160;
// Larger sample sizes are not drawn, and no picture larger than this is
// made, whatever the settings say: a stored size from elsewhere must not
// ask for gigabytes.
constexpr u32 kLargestFontSize = 4096;
constexpr u64 kLargestPicture = u64(64) << 20;  // pixels

// The texts of the read problems.
constexpr unsigned kUnreadableFontString = 300;
constexpr unsigned kUnreadableNamesString = 301;
constexpr unsigned kUnreadableGlyphsString = 302;

CXString moduleText(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text;
}

bool mayBeSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

u32 lineBreaks(const CXString& text) {
  u32 count = 0;
  for (u32 i = 0; i < text.length(); ++i) count += text.charAt(i) == '\n' || text.charAt(i) == '\r';
  return count;
}

// Where and how large the sample is drawn.
struct tLayout {
  u32 fontSize = 0;
  u64 width = 0;
  u64 height = 0;
  u32 x = 0;
  u32 y = 0;
};

// A thumbnail `size` pixels wide: the font a twelfth of it, lines half as
// high again.
tLayout thumbnailLayout(u32 size, const CXString& text) {
  tLayout layout;
  layout.fontSize = size / 12;
  const u32 line = 3 * layout.fontSize / 2;
  layout.width = size;
  layout.height = u64(lineBreaks(text) + 2) * line;
  layout.x = 2 * layout.fontSize / 3;
  layout.y = line;
  return layout;
}

// The sample at `fontSize` (or the size the face takes near it) in the
// room it needs; false when the text cannot be measured.
bool previewLayout(CFreeTypeUtilities* face, u32 fontSize, const CXString& text, tLayout* layout) {
  int left = 0;
  u32 width = 0, height = 0, actual = 0, ascender = 0;
  if (!face->measureText(text, fontSize, kLineSpacing, &left, &width, &height, &actual, &ascender)) return false;
  if (actual != 0 && actual != fontSize) {
    fontSize = actual;
    if (!face->measureText(text, fontSize, kLineSpacing, &left, &width, &height, &actual, &ascender)) return false;
  }
  layout->fontSize = fontSize;
  layout->x = std::max(2 * fontSize / 3, u32(left));
  layout->y = std::max(3 * fontSize / 2, ascender);
  layout->width = u64(width) + 2 * u64(layout->x);
  layout->height = u64(height) + 3 * fontSize / 2;
  return true;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CFontImport, COrvanTarget)
ORVAN_INTERFACE_PART(CFontImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CFontImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CFontImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CFontImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CFontImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CFontImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CFontImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CFontImport::CFontImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CFontImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CFontImport::showAboutDialog() { return kcomSuccess; }

tResultCode CFontImport::hasSetup(unsigned) { return canShowUI() ? 0 : 1; }

tResultCode CFontImport::showSetupDialog(unsigned, int*) { return kcomFailure; }

tResultCode CFontImport::getIndSupportedFormatPriority(unsigned index, int* priority) {
  if (index >= std::size(kFormats)) return kcomIndexOutOfRange;
  if (priority) *priority = 1;
  return kcomSuccess;
}

bool CFontImport::quickTest(IAssetAccess* asset, unsigned formatIndex) {
  switch (formatIndex) {
    case kTrueType: return CSfntReader::isTrueTypeFont(asset, nullptr);
    case kOpenType: return CSfntReader::isOpenTypeFont(asset, nullptr);
    case kWindowsFont: return CCoffReader::isCoff(asset);
    case kType1: return CType1Reader::isType1(asset, nullptr, nullptr);
    case kFontMetrics: return CAfmReader::isAfm(asset);
    default: return false;
  }
}

std::unique_ptr<CFontReader> CFontImport::openReader(IAssetAccess* asset, unsigned formatIndex) {
  std::unique_ptr<CFontReader> reader;
  switch (formatIndex) {
    case kTrueType:
    case kOpenType: reader = std::make_unique<CSfntReader>(); break;
    case kWindowsFont: reader = std::make_unique<CCoffReader>(); break;
    case kType1: reader = std::make_unique<CType1Reader>(); break;
    case kFontMetrics: reader = std::make_unique<CAfmReader>(); break;
    default: return nullptr;
  }
  if (!reader->initialize(asset)) return nullptr;
  return reader;
}

tResultCode CFontImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!asset || !info || !quickTest(asset, formatIndex)) return kcomFailure;
  const std::unique_ptr<CFontReader> reader = openReader(asset, formatIndex);
  CFontProperties font;
  const bool named = reader && reader->getFontProperties(&font);
  // The file began as a font of the format: what cannot be read of it is
  // damage, which the record tells.
  if (!reader) {
    reportReadProblem(info, moduleText(kUnreadableFontString));
  } else if (!named && formatIndex != kWindowsFont) {
    reportReadProblem(info, moduleText(kUnreadableNamesString));
  }
  // A field takes its first value: the font's own format name goes before
  // the format row's.
  if (named) setFieldString(info, g_fidFileFormat, font.formatName);
  setFileFormat(info, formatIndex);
  if (named) setProperties(font, info);
  // A metrics file has no glyphs to draw.
  if (reader && formatIndex != kFontMetrics && !setThumbnail(reader.get(), formatIndex, info)) {
    reportReadProblem(info, moduleText(kUnreadableGlyphsString));
  }
  return kcomSuccess;
}

void CFontImport::setProperties(const CFontProperties& font, IAssetInformation* info) {
  setFieldString(info, g_fidTitle, font.fontName);
  setFieldString(info, g_fidFontNames, font.fullName);
  setFieldString(info, g_fidCopyright, font.copyright);
  setFieldString(info, g_fidManufacturer, font.manufacturer);
  setFieldString(info, g_fidDescription, font.description);
  setFieldString(info, g_fidAuthor, font.designer);
  setFieldString(info, g_fidAuthorWeb, font.designerURL);
  setFieldString(info, g_fidUsageTerms, font.licenceDescription);
  setFieldString(info, g_fidFontFamily, font.family);
  if (!font.family.isEmpty()) setFieldString(info, g_fidFontStyle, font.style());
  // A Type 1 font names itself for PostScript by its FontName.
  setFieldString(info, g_fidFontPostScriptName, font.postScriptName.isEmpty() ? font.fontName : font.postScriptName);
  setFieldString(info, g_fidFormatVersion, font.version);
}

bool CFontImport::setThumbnail(CFontReader* reader, unsigned formatIndex, IAssetInformation* info) {
  if (!mayBeSet(info, g_fidThumbnail)) return true;
  int size = kDefaultThumbnailSize;
  if (!options() || options()->getOptionIntegerValue(oidThumbnailSize, &size) != kcomSuccess)
    size = kDefaultThumbnailSize;
  IPixmap* thumbnail = nullptr;
  if (!getPixmap(reader, formatIndex, size, &thumbnail)) return false;
  info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
  thumbnail->Release();
  return true;
}

tResultCode CFontImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                    void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!asset || !preview || !quickTest(asset, formatIndex)) return kcomFailure;
  const std::unique_ptr<CFontReader> reader = openReader(asset, formatIndex);
  IPixmap* pixmap = nullptr;
  if (!reader || !getPixmap(reader.get(), formatIndex, -1, &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

int CFontImport::getPixmap(CFontReader* reader, unsigned formatIndex, int size, IPixmap** out) {
  CFontFormatParameters settings;
  loadFormatSettings(formatIndex, &settings);
  IDataStream* stream = nullptr;
  if (!reader || !reader->getDataStream(&stream)) return 0;
  CFreeTypeUtilities face;
  const int loaded = face.initialize(stream);
  stream->Release();
  if (!loaded) return 0;

  const u8 red = u8(settings.colour >> 16), green = u8(settings.colour >> 8), blue = u8(settings.colour);
  const u8 alpha = u8(settings.colour >> 24);
  const bool gray = red == green && green == blue;
  const unsigned char grayColour[] = {red, alpha};
  const unsigned char rgbColour[] = {red, green, blue, alpha};

  tLayout layout;
  if (size >= 1) {
    layout = thumbnailLayout(u32(size), settings.text);
  } else if (settings.size > kLargestFontSize || !previewLayout(&face, settings.size, settings.text, &layout)) {
    return 0;
  }
  if (layout.fontSize > kLargestFontSize || layout.width * layout.height > kLargestPicture) return 0;
  return CTextPixmap::createInstance(unsigned(layout.width), unsigned(layout.height), gray ? 8 : 24, &face,
                                     settings.text, layout.fontSize, kLineSpacing, 0, layout.x, layout.y,
                                     gray ? grayColour : rgbColour, out);
}

bool CFontImport::loadSettings(CFontImportParameters* parameters) {
  if (!parameters) return false;
  if (!options()) return true;
  // Settings that were never stored are the usual case, not an error.
  CuerSilentScope silent;
  CPackOwner pack;
  bool present = false;
  CFontImportParameters read;
  if (readOptionRecordPack(options(), OID_FONT_IMPORT_SETTINGS, &pack, &present) && read.bInitFromPack(pack.pack))
    *parameters = read;
  return true;
}

void CFontImport::loadFormatSettings(unsigned formatIndex, CFontFormatParameters* out) {
  *out = CFontFormatParameters();
  if (formatIndex >= std::size(kFormats)) return;
  CFontImportParameters parameters;
  loadSettings(&parameters);
  parameters.getParameters(kFormats[formatIndex].extension, out);
}

bool CFontImport::saveSettings(const CFontImportParameters& parameters) {
  unsigned char** handle = nullptr;
  if (!options() || !upkNewRec(&handle)) return false;
  CPackOwner pack(handle);
  u32 count = 0;
  if (!parameters.bSaveToPack(pack.pack) || !upkCountItems(pack.pack, &count)) return false;
  return count == 0 || writeOptionRecordPack(options(), OID_FONT_IMPORT_SETTINGS, pack.pack);
}

ORVAN_IMPLEMENT_CREATABLE(CFontImport, CFontImport::guid, "Orvan.Filter.Font.1", "Orvan Font Filter", 1,
                          kFilterCategories)
