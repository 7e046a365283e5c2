// HtmlImport: the filter plug-in of web pages (.html), HTML applications
// (.hta), ASP.NET pages (.aspx), XML files, MHT web archives and SVG
// drawings. For a page it sets the title, the values of eleven meta names,
// the page text, the character set, a thumbnail of the rendered page and
// the pictures the page shows; for XML the document text (as a setting
// chooses); for an SVG drawing the text as for XML, the drawing's own size
// and the rendered drawing as thumbnail. A page is text: the size of its
// rendering is no size of the file's, and none is set. It only reads.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CCGContextPixmap.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CReferencedAssets.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "HTMLContentTest.h"
#include "HTML_Parser.h"
#include "HeadlessBrowsers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IReferencedAssets.h"
#include "ModuleIdentity.h"
#include "RasterFilterOptions.h"
#include "OrvanModule.h"
#include "SVGDrawingSize.h"
#include "StreamBytes.h"
#include "XMLParser.h"
#include "intf_IOptions.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "xmlRead.h"

namespace {

// {9140C219-EC17-4925-B29F-F3DAE599C4A7}
constexpr _GUID kHtmlImportClass = {0x9140C219, 0xEC17, 0x4925, {0xB2, 0x9F, 0xF3, 0xDA, 0xE5, 0x99, 0xC4, 0xA7}};

// The thumbnail's longer side when the options ask none, the preview's
// when its caller asks none, and the largest SVG drawing drawn.
constexpr int kDefaultThumbnailSide = 256;
constexpr unsigned kLargestDrawingPreviewSide = 1024;
constexpr u64 kLargestDrawnSVG = u64(64) << 20;

enum : unsigned { kFormatHTML = 0, kFormatHTA = 1, kFormatASPX = 2, kFormatXML = 3, kFormatMHT = 4, kFormatSVG = 5 };

// The settings of pages and of XML files.
// {510D7E89-BACD-401D-9D0C-BCF88C7C9CC7}
constexpr _GUID ID_AddText = {0x510D7E89, 0xBACD, 0x401D, {0x9D, 0x0C, 0xBC, 0xF8, 0x8C, 0x7C, 0x9C, 0xC7}};
// {171B0D2C-0BE6-42AF-9A7C-7398602B5149}
constexpr _GUID ID_LimitText = {0x171B0D2C, 0x0BE6, 0x42AF, {0x9A, 0x7C, 0x73, 0x98, 0x60, 0x2B, 0x51, 0x49}};
// {01265375-2F5A-4B81-92C2-5B34588CAF75}
constexpr _GUID ID_MaxText = {0x01265375, 0x2F5A, 0x4B81, {0x92, 0xC2, 0x5B, 0x34, 0x58, 0x8C, 0xAF, 0x75}};
// {E2057B30-6B8F-45FA-90F6-9D2C389EA324}
constexpr _GUID ID_AddTextXML = {0xE2057B30, 0x6B8F, 0x45FA, {0x90, 0xF6, 0x9D, 0x2C, 0x38, 0x9E, 0xA3, 0x24}};
// {E7954416-C4AA-4AFA-8A5E-AE6E290FE09D}
constexpr _GUID ID_TextTypeXML = {0xE7954416, 0xC4AA, 0x4AFA, {0x8A, 0x5E, 0xAE, 0x6E, 0x29, 0x0F, 0xE0, 0x9D}};
// {0F00B66F-17BC-4933-A36E-EEB6FABFB29A}
constexpr _GUID ID_MaxTextXML = {0x0F00B66F, 0x17BC, 0x4933, {0xA3, 0x6E, 0xEE, 0xB6, 0xFA, 0xBF, 0xB2, 0x9A}};

// The seconds a page may take from its start to its picture.
// {39E56AB9-D44D-4D13-B8E1-E22DF5F50106}
constexpr _GUID ID_PageTimeLimit = {0x39E56AB9, 0xD44D, 0x4D13, {0xB8, 0xE1, 0xE2, 0x2D, 0xF5, 0xF5, 0x01, 0x06}};

constexpr int kDefaultAddText = 1, kDefaultLimitText = 1, kDefaultMaxText = 10000, kDefaultPageTimeLimit = 10;
constexpr u64 kMaxRawTextBytes = 0xFFFFFFFEu;

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLContentLanguage, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGeneratedBy, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComment, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCharset, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAbstract, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTemplate, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCustomDocumentProperties, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidClassification, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidResourceType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastUpdate, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"html", 200, "HTML", "", "text/x-html"}, {"hta", 201, "HTA ", "", "text/x-hta"},
    {"aspx", 202, "ASPX", "", "text/x-aspx"}, {"xml", 203, "XML ", "", "text/x-xml"},
    {"mht", 204, "MHT ", "", "text/x-mht"},   {"svg", 205, "svg ", "", "image/svg+xml"},
};

// The field each row of the parser's strings goes to.
const _GUID* const kStringFields[kHTMLStringCount] = {
    &g_fidTitle,          &g_fidAuthor,       &g_fidCopyright,
    &g_fidDescription,    &g_fidKeywords,     &g_fidAbstract,
    &g_fidGeneratedBy,    &g_fidTemplate,     &g_fidCustomDocumentProperties,
    &g_fidClassification, &g_fidResourceType, &g_fidLastUpdate,
    &g_fidDocumentText,
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The settings as stored: `maxText` may be negative.
struct tStoredSettings {
  int addText = kDefaultAddText;
  int limitText = kDefaultLimitText;
  int maxText = kDefaultMaxText;
};

bool startsLikeXML(IAssetAccess* asset) {
  const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
  return stream && xmlIsXMLStream(stream);
}

bool extensionOf(IAssetAccess* asset, std::string* extension) {
  unsigned short* units = nullptr;
  CuerSilentScope silent;
  if (asset->getFileNameExtension(&units) != kcomSuccess) return false;
  *extension = units ? CXString(units).getUTF8String() : std::string();
  if (units) uStringDispose(units);
  return true;
}

bool isOneOf(const std::string& extension, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](const char* name) { return strcasecmp(extension.c_str(), name) == 0; });
}

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// An SVG drawing is XML (with or without a declaration) that a file named
// .svg may also begin with a comment or a document type, which the page
// test takes for a page; it is the SVG row's alone.
bool isSVGDrawing(IAssetAccess* asset, const std::string& extension) {
  return (isOneOf(extension, {"svg"}) || startsLikeXML(asset)) && CXMLParser().isSVG(asset);
}

// Whether the asset belongs to the format of `formatIndex`: by its content,
// and for pages, applications and archives by its extension too.
int quickTestOf(IAssetAccess* asset, unsigned formatIndex) {
  std::string extension;
  if (!asset || formatIndex > kFormatSVG) return 0;
  // XML is told by its content alone, whatever its name.
  const bool named = extensionOf(asset, &extension);
  if (!named && formatIndex != kFormatXML && formatIndex != kFormatSVG) return 0;
  switch (formatIndex) {
    case kFormatXML:
      return startsLikeXML(asset) && !isSVGDrawing(asset, extension);
    case kFormatSVG:
      return isSVGDrawing(asset, extension);
    case kFormatHTML:
      return !isOneOf(extension, {"mht"}) && isHTMLAsset(asset) &&
             !(isOneOf(extension, {"svg"}) && isSVGDrawing(asset, extension));
    case kFormatHTA:
      return isOneOf(extension, {"hta"}) && isHTMLAsset(asset);
    case kFormatASPX:
      return isOneOf(extension, {"asp", "aspx"}) && isHTMLAsset(asset);
    default:
      return isOneOf(extension, {"mht"}) && isHTMLAsset(asset);
  }
}

// The referenced pictures keep only what is not a page itself.
int testIfNotHTML(const void* access) {
  return !quickTestOf(static_cast<IAssetAccess*>(const_cast<void*>(access)), kFormatHTML);
}

// ---- The raw text of an XML file

// UTF-32 units as UTF-16: a character above U+FFFF becomes its surrogate
// pair, and a unit that is no character U+FFFD.
CXString fromUTF32(const unsigned char* bytes, size_t size, bool bigEndian) {
  std::vector<unsigned short> units;
  for (size_t i = 4; i + 3 < size; i += 4) {
    const u32 c = bigEndian ? u32(bytes[i]) << 24 | u32(bytes[i + 1]) << 16 | u32(bytes[i + 2]) << 8 | bytes[i + 3]
                            : u32(bytes[i + 3]) << 24 | u32(bytes[i + 2]) << 16 | u32(bytes[i + 1]) << 8 | bytes[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      units.push_back(0xFFFD);
    } else if (c > 0xFFFF) {
      units.push_back(u16(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(u16(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(u16(c));
    }
  }
  CXString text;
  text.setUChars(units.data(), u32(units.size()), 0);
  return text;
}

CXString fromUTF16(const unsigned char* bytes, size_t size, bool bigEndian) {
  std::vector<unsigned short> units;
  for (size_t i = 2; i + 1 < size; i += 2) {
    units.push_back(u16(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]));
  }
  CXString text;
  text.setUChars(units.data(), u32(units.size()), 0);
  return text;
}

// The whole file as text, decoded by its mark or its declaration.
bool rawText(IAssetAccess* asset, CXString* text) {
  const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size > kMaxRawTextBytes) return false;
  std::string bytes(size_t(size), '\0');
  if (size && (stream->setPos(0) != kcomSuccess || stream->read(bytes.data(), size) != kcomSuccess)) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    text->setChars(bytes.c_str() + 3);
  } else if (size >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
    *text = fromUTF32(b, bytes.size(), true);
  } else if (size >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) {
    *text = fromUTF32(b, bytes.size(), false);
  } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    *text = fromUTF16(b, bytes.size(), true);
  } else if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    *text = fromUTF16(b, bytes.size(), false);
  } else {
    // Without a mark the text is UTF-8, whether its declaration says so or
    // it has none: UTF-8 is also this platform's default byte encoding.
    text->setChars(bytes.c_str());
  }
  return true;
}

class CHtmlImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CHtmlImport)
 public:
  CHtmlImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, 100, name);
  }
  tResultCode showAboutDialog() override { return kcomSuccess; }
  tResultCode hasSetup(unsigned) override { return 1; }
  tResultCode showSetupDialog(unsigned, int* changed) override {
    if (changed) *changed = 0;
    return kcomSuccess;
  }
  tResultCode getIndSupportedFormatPriority(unsigned, int* priority) override {
    *priority = 0;
    return kcomSuccess;
  }

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    if (!asset || !info || formatIndex > kFormatSVG || !quickTest(asset, formatIndex)) return kcomFailure;
    const bool isXML = isXMLFormat(formatIndex);
    const bool wantsPictures = !isXML && canSet(info, g_fidContainedAssets);
    tStoredSettings stored;
    if (!loadSettings(formatIndex, &stored)) return kcomFailure;
    tHTMLSetupValues settings;
    settings.addText = stored.addText;
    settings.limitText = stored.limitText;
    settings.maxText = u32(stored.maxText);
    if (isXML && settings.addText) {
      settings.addText = 0;
      if (canSet(info, g_fidDocumentText)) setXMLText(asset, stored, info);
    }
    CMetadataStrings strings(kHTMLStringCount, 1);
    u8 charset[kHTMLCharsetBufferBytes] = {};
    char* pictures = nullptr;
    CHTML_Parser parser;
    if (!parser.parseHTML(asset, formatIndex == kFormatMHT, settings, &strings, charset,
                          wantsPictures ? &pictures : nullptr)) {
      if (pictures) ommDisposePtr(pictures);
      return kcomFailure;
    }
    setFieldString(info, g_fidCharset, CXString(std::string(reinterpret_cast<char*>(charset + 1), charset[0]).c_str()));
    setStrings(strings, info);
    if (formatIndex == kFormatSVG) setDrawingSize(asset, info);
    if (!isXML || formatIndex == kFormatSVG) setThumbnail(asset, formatIndex, info);
    if (pictures) {
      setReferencedAssets(asset, info, pictures);
      ommDisposePtr(pictures);
    }
    setFileFormat(info, formatIndex);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override {
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    if (formatIndex == kFormatXML || !quickTest(asset, formatIndex)) return kcomFailure;
    IPixmap* pixmap = nullptr;
    if (formatIndex == kFormatSVG) {
      const u32 side = width && height ? std::max(width, height) : kLargestDrawingPreviewSide;
      if (!svgDrawing(asset, side, &pixmap)) return kcomFailure;
      *preview = pixmap;
      return kcomSuccess;
    }
    if (!renderedPage(asset, std::max(width, height), &pixmap)) return kcomFailure;
    *preview = pixmap;
    return kcomSuccess;
  }

  int quickTest(IAssetAccess* asset, unsigned formatIndex) { return quickTestOf(asset, formatIndex); }

  // The settings of the format, each read under its key (for XML, else
  // under the page's), else the default written under the format's key.
  int loadSettings(unsigned formatIndex, tStoredSettings* values) {
    IOptions* const store = options();
    if (!store) return 0;
    const bool isXML = isXMLFormat(formatIndex);
    const _GUID& addKey = isXML ? ID_AddTextXML : ID_AddText;
    const _GUID& limitKey = isXML ? ID_TextTypeXML : ID_LimitText;
    const _GUID& maxKey = isXML ? ID_MaxTextXML : ID_MaxText;
    int written = 1, value = 0;
    const auto byDefault = [&](const _GUID& key, int fallback, int* setting) {
      *setting = fallback;
      written = store->setOptionIntegerValue(key, fallback) == kcomSuccess;
    };
    if (!readSetting(store, addKey, &values->addText) && !(isXML && readSetting(store, ID_AddText, &values->addText))) {
      byDefault(addKey, kDefaultAddText, &values->addText);
    }
    // A page's limit is a flag; an XML file's is its text kind.
    if (readSetting(store, limitKey, &value)) {
      values->limitText = isXML ? value : value != 0;
    } else if (isXML && readSetting(store, ID_LimitText, &value)) {
      values->limitText = value != 0;
    } else {
      byDefault(limitKey, kDefaultLimitText, &values->limitText);
    }
    // A negative maximum reads as the default and stays stored as it is.
    if (readSetting(store, maxKey, &value)) {
      values->maxText = value < 0 ? kDefaultMaxText : value;
    } else if (isXML && readSetting(store, ID_MaxText, &value) && value >= 0) {
      values->maxText = value;
    } else {
      byDefault(maxKey, kDefaultMaxText, &values->maxText);
    }
    return written;
  }

  int saveSettings(unsigned formatIndex, const tStoredSettings& values) {
    IOptions* const store = options();
    const bool isXML = isXMLFormat(formatIndex);
    return store && store->setOptionIntegerValue(isXML ? ID_AddTextXML : ID_AddText, values.addText) == kcomSuccess &&
           store->setOptionIntegerValue(isXML ? ID_TextTypeXML : ID_LimitText, values.limitText) == kcomSuccess &&
           store->setOptionIntegerValue(isXML ? ID_MaxTextXML : ID_MaxText, values.maxText) == kcomSuccess;
  }

 private:
  // SVG drawings are XML: their text and its settings are XML's.
  static bool isXMLFormat(unsigned formatIndex) { return formatIndex == kFormatXML || formatIndex == kFormatSVG; }

  static bool readSetting(IOptions* store, const _GUID& key, int* value) {
    int has = 0;
    return store->optionHasValue(key, &has) == kcomSuccess && has &&
           store->getOptionIntegerValue(key, value) == kcomSuccess;
  }

  // The asset-store manager behind the host; null without a host.
  CInterfacePtr<IAssetStoreMgr> managerOfHost() {
    CInterfacePtr<IAssetStoreMgr> manager;
    if (host()) host()->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager));
    return manager;
  }

  // The document text of an XML file, of the kind the setting chooses.
  void setXMLText(IAssetAccess* asset, const tStoredSettings& settings, IAssetInformation* info) {
    CXString text;
    bool built = false;
    switch (settings.limitText) {
      case 0:
        built = true;
        CXMLParser().readText(asset, 0, &text);
        break;
      case 1:
        if (settings.maxText > 0) {
          built = true;
          CXMLParser().readText(asset, u32(settings.maxText), &text);
        }
        break;
      case 2:
        built = rawText(asset, &text);
        break;
      default:
        break;
    }
    if (built) setFieldString(info, g_fidDocumentText, text);
  }

  static void setStrings(const CMetadataStrings& strings, IAssetInformation* info) {
    for (u32 row = 0; row < kHTMLStringCount; ++row) {
      void* text = nullptr;
      if (!strings.getIndStringPtr(row, &text) || !static_cast<unsigned short*>(text)[0]) continue;
      info->setFieldStringValue(*kStringFields[row], static_cast<unsigned short*>(text));
    }
  }

  void setThumbnail(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
    IPixmap* pixmap = nullptr;
    if (!canSet(info, g_fidThumbnail)) return;
    if (formatIndex == kFormatSVG) {
      if (!svgDrawing(asset, thumbnailSide(), &pixmap)) return;
    } else {
      if (!renderedPage(asset, thumbnailSide(), &pixmap)) return;
    }
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
    pixmap->Release();
  }

  // The page drawn by the process's browser within the page time limit
  // of the settings (stored as the default when none is; a limit below
  // one second reads as the default), its longer side `side` pixels when
  // that is below the browser window's (0: the window's size). The
  // thumbnail asks its own size: a page drawn whole only to be scaled
  // down costs the browser more and the cataloger a larger picture to
  // decode and reduce.
  int renderedPage(IAssetAccess* asset, unsigned side, IPixmap** pixmap) {
    const CInterfacePtr<IAssetStoreMgr> manager = managerOfHost();
    if (!manager) return 0;
    IOptions* const store = options();
    int seconds = 0;
    if (store && !readSetting(store, ID_PageTimeLimit, &seconds)) {
      store->setOptionIntegerValue(ID_PageTimeLimit, kDefaultPageTimeLimit);
    }
    CHeadlessBrowsers::shared().setPageSeconds(seconds > 0 ? seconds : kDefaultPageTimeLimit);
    return CHTML_Parser().getHTMLPreview(asset, manager, pixmap, 0, side);
  }

  // The thumbnail size the options ask; a catalog's options answer 0 for a
  // size never set.
  unsigned thumbnailSide() {
    int side = 0;
    IOptions* const store = options();
    if (!store || store->getOptionIntegerValue(thSizeOptionID, &side) != kcomSuccess || side <= 0) {
      side = kDefaultThumbnailSide;
    }
    return unsigned(side);
  }

  // An SVG drawing is drawn by the base library (librsvg) into a pixmap
  // whose longer side is `side`, at the drawing's own aspect ratio: no
  // browser starts for it, and none of its scripts run.
  static int svgDrawing(IAssetAccess* asset, u32 side, IPixmap** pixmap) {
    CInterfacePtr<IDataStream> stream;
    std::string bytes;
    if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
    const u64 length = streamSizeOf(stream);
    if (length > kLargestDrawnSVG || !readStreamRange(stream, length, 0, length, &bytes)) return 0;
    tSVGRootSize root;
    double width = 0, height = 0;
    const double aspect = CXMLParser().readSVGRoot(asset, &root) && svgDrawingSize(root, &width, &height) &&
                                  width > 0 && height > 0
                              ? width / height
                              : 1;
    const u32 wide = aspect >= 1 ? side : std::max<u32>(1, u32(std::lround(side * aspect)));
    const u32 high = aspect >= 1 ? std::max<u32>(1, u32(std::lround(side / aspect))) : side;
    return CCGContextPixmap::newSVGDrawing(bytes.data(), bytes.size(), wide, high, pixmap);
  }

  // The size the drawing gives itself; a drawing that names none has none.
  static void setDrawingSize(IAssetAccess* asset, IAssetInformation* info) {
    tSVGRootSize root;
    double width = 0, height = 0;
    if (!CXMLParser().readSVGRoot(asset, &root) || !svgDrawingSize(root, &width, &height)) return;
    info->setFieldRealValue(g_fidWidth, width);
    info->setFieldRealValue(g_fidHeight, height);
  }

  int setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const char* list) {
    CInterfacePtr<IReferencedAssets> referenced;
    if (info->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&referenced)) != kcomSuccess ||
        !referenced) {
      return 0;
    }
    if (!*list) return 1;
    const CInterfacePtr<IAssetStoreMgr> manager = managerOfHost();
    CInterfacePtr<IAssetAccessCollection> collection;
    return manager &&
           CReferencedAssets::createAssetAccessCollection(manager, asset, CXString(list), &collection, testIfNotHTML) ==
               kcomSuccess &&
           referenced->setReferencedAssets(collection) == kcomSuccess;
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CHtmlImport, kHtmlImportClass, "Orvan.Filter.HTML.1", "Orvan HTML Filter", 1,
                          kFilterCategories)
