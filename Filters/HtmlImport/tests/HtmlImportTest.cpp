// The web-page filter plug-in created through the component registry by
// class ID, as the filter manager creates it, initialised with the filter
// tests' host and settings in a private option set; its assets are files
// of a private folder read through the built POSIX file store, whose pages
// the process's headless browser draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterTestHost.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IReferencedAssets.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "PosixFileAsset.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

// The class and the settings keys as the plug-in is documented.
constexpr _GUID kHtmlImportClass = {0x9140C219, 0xEC17, 0x4925, {0xB2, 0x9F, 0xF3, 0xDA, 0xE5, 0x99, 0xC4, 0xA7}};
// The option keys come in two sets, three for pages and three for XML. They stay distinct in the
// options, so a test can see which set a read took its values from and which it wrote.
constexpr _GUID kAddText = {0x510D7E89, 0xBACD, 0x401D, {0x9D, 0x0C, 0xBC, 0xF8, 0x8C, 0x7C, 0x9C, 0xC7}};
constexpr _GUID kLimitText = {0x171B0D2C, 0x0BE6, 0x42AF, {0x9A, 0x7C, 0x73, 0x98, 0x60, 0x2B, 0x51, 0x49}};
constexpr _GUID kMaxText = {0x01265375, 0x2F5A, 0x4B81, {0x92, 0xC2, 0x5B, 0x34, 0x58, 0x8C, 0xAF, 0x75}};
constexpr _GUID kAddTextXML = {0xE2057B30, 0x6B8F, 0x45FA, {0x90, 0xF6, 0x9D, 0x2C, 0x38, 0x9E, 0xA3, 0x24}};
constexpr _GUID kTextTypeXML = {0xE7954416, 0xC4AA, 0x4AFA, {0x8A, 0x5E, 0xAE, 0x6E, 0x29, 0x0F, 0xE0, 0x9D}};
constexpr _GUID kMaxTextXML = {0x0F00B66F, 0x17BC, 0x4933, {0xA3, 0x6E, 0xEE, 0xB6, 0xFA, 0xBF, 0xB2, 0x9A}};
// Counted in whole seconds; the rendering test stores 1 and 20 under it and finds 10 written when
// nothing was stored.
constexpr _GUID kPageTimeLimit = {0x39E56AB9, 0xD44D, 0x4D13, {0xB8, 0xE1, 0xE2, 0x2D, 0xF5, 0xF5, 0x01, 0x06}};

// These values are the format indices passed to the filter, so their order has to match the arrays
// in OffersItsSixFormats: kSVG is 5 and "svg" is the sixth extension. The index 6 is used below as
// one past the last row.
enum : unsigned { kHTML = 0, kHTA = 1, kASPX = 2, kXML = 3, kMHT = 4, kSVG = 5 };

// Copies the code units as they lie in memory, so the result is little-endian because the host is;
// utf16be shifts the bytes out itself and does not depend on the host. Neither adds a byte order
// mark, which the cases put in front themselves.
std::string utf16le(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}
std::string utf16be(const std::u16string& text) {
  std::string bytes;
  // Appends a braced list of two chars, so the zero high byte of an ASCII character is kept: '<'
  // becomes 00 3C. The casts are needed because a narrowing conversion is not allowed inside
  // braces.
  for (char16_t c : text) bytes += {char(c >> 8), char(c & 0xFF)};
  return bytes;
}
std::string utf32(const std::u32string& text, bool bigEndian) {
  std::string bytes;
  for (char32_t c : text) {
    const char b[4] = {char(c >> 24), char(c >> 16 & 0xFF), char(c >> 8 & 0xFF), char(c & 0xFF)};
    // The length argument keeps zero bytes, which would end a C string early: U+1F600 gives 00 01
    // F6 00 in big-endian order and 00 F6 01 00 reversed.
    bytes += bigEndian ? std::string(b, 4) : std::string{b[3], b[2], b[1], b[0]};
  }
  return bytes;
}

// Holds one filter with its own options, host and folder. GoogleTest builds a new fixture for each
// test, so settings stored by one test do not reach the next, while reads within a test share them
// and depend on their order.
class HtmlImport : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(HTML_IMPORT_MODULE), components(ORVANCOMPONENTS_MODULE_PATH);
    // Both modules have to be registered before CoCreateInstance, which finds the class by its ID
    // in the registry. A failed ASSERT here ends SetUp, and GoogleTest then skips the test body
    // but still runs TearDown.
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kHtmlImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    // A second interface of the same filter object, needed just for initialize; it is released
    // when SetUp returns, while the fixture's filter pointer keeps the object alive.
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &options));
    ASSERT_TRUE(folder.ok());
    // The string cache the application starts, for the format names.
    ASSERT_EQ(1, xStringInit());
  }
  void TearDown() override {
    // The filter goes first, while the string cache, the host and the options it was initialised
    // with still exist. The rest undoes SetUp in reverse order.
    filter = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Reads the file `name` holding `bytes` as format `index` into `info`;
  // without `rendered` the thumbnail is refused, so that no page is
  // rendered.
  tResultCode read(const std::string& name, const std::string& bytes, unsigned index, CRecordingAssetInformation* info,
                   bool rendered = false) {
    // The refusal stays on the caller's information after the read, so a test that wants a picture
    // has to pass rendered as true with an information of its own.
    if (!rendered) info->refuse(g_fidThumbnail);
    // Tests write the same name again with other bytes, such as p.html, so each read depends on
    // the new content having replaced the old.
    const CInterfacePtr<IAssetAccess> asset = fileAsset(folder.writeFile(name, bytes));
    EXPECT_TRUE(asset) << name;
    // Without an asset this returns the same code as a filter that declines the file. The EXPECT
    // above has then already failed the test, so a case that expects kcomFailure cannot pass
    // because its file was not opened.
    return asset ? filter->readAssetInformation(asset, index, info) : kcomFailure;
  }
  CStdSet<_GUID> fields() { return CRecordingAssetInformation::fieldsOf(filter); }
  // The result code is ignored on purpose of the start value: -99 comes back when the options hold
  // nothing under the key, and no test stores that number.
  int stored(const _GUID& key) {
    int value = -99;
    options.getOptionIntegerValue(key, &value);
    return value;
  }

  // The filter receives the address of this object in SetUp, so a value a test sets between two
  // reads is what the next read finds, and a default the filter writes can be read back with
  // stored().
  CMemoryOptions options;
  CFilterTestHost host;
  CInterfacePtr<IFilter1> filter;
  TestFolder folder;
};

// Calls one of the filter's indexed string getters through a member pointer. Callers name
// Interface explicitly, because they pass a CInterfacePtr and template deduction does not apply
// its conversion to a plain pointer.
template <typename Interface>
std::string textOf(Interface* filter, tResultCode (Interface::*query)(unsigned, unsigned short**), unsigned index) {
  unsigned short* units = nullptr;
  // A failed call yields a text that equals none of the expected strings, so it shows up in the
  // caller's comparison.
  if ((filter->*query)(index, &units) != kcomSuccess) return "<failed>";
  // The units belong to the caller after a successful call. They are turned into a std::string of
  // its own before uStringDispose gives them back.
  const std::string text = CXString(units).getUTF8String();
  uStringDispose(units);
  return text;
}

TEST_F(HtmlImport, OffersItsSixFormats) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  // Fatal, because the loop below uses count to index two arrays of six entries; a larger count
  // would read past their ends.
  ASSERT_EQ(6u, count);
  const char* const extensions[] = {"html", "hta", "aspx", "xml", "mht", "svg"};
  const char* const identifiers[] = {"text/x-html", "text/x-hta",  "text/x-aspx",
                                     "text/x-xml",  "text/x-mht", "image/svg+xml"};
  CInterfacePtr<IFilter2> priorities;
  CInterfacePtr<IFilter4> identified;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identified)));
  for (unsigned i = 0; i < count; ++i) {
    EXPECT_EQ(extensions[i], textOf<IFilter1>(filter, &IFilter1::getIndDefaultExtension, i));
    EXPECT_EQ(identifiers[i], textOf<IFilter4>(identified, &IFilter4::getIndSupportedFormatIdentifier, i));
    // Starts at a value other than the expected 0, as does changed below, so the checks hold only
    // if the calls really wrote their results.
    int priority = 7;
    EXPECT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(i, &priority));
    EXPECT_EQ(0, priority);
    EXPECT_EQ(1, filter->hasSetup(i));
    int changed = 5;
    // Each format says it has a setup, and yet the call has to return with success and report no
    // change.
    EXPECT_EQ(kcomSuccess, filter->showSetupDialog(i, &changed));
    EXPECT_EQ(0, changed);
  }
}

// A blue rectangle covers the whole 100 by 100 area, so later tests can expect a square picture
// whose centre is blue and a size of 100 / 96 inch.
const std::string kDrawing =
    "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect width=\"100\" height=\"100\" fill=\"blue\"/></svg>";
// Has no declaration and no width or height; its size can come only from the viewBox, 48 by 24,
// which gives the 2:1 pictures expected below.
const std::string kBareDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 24\"/>";
// Built from kBareDrawing, which has to stay defined above it: objects in one source file are
// initialised in the order of their definitions.
const std::string kNotedDrawing = "<!-- drawn by hand -->\n" + kBareDrawing;

// The same bytes are offered under several names or formats to show what decides. A plain html
// element is taken as kHTA from x.hta but not from x.html, and as kHTML it is refused from x.mht,
// while a page in x.txt is taken. In wide.html a character outside ASCII splits the doctype; a
// reader that skipped such characters would wrongly recognise it.
TEST_F(HtmlImport, FilesBelongToTheirFormatsByContentAndExtension) {
  const struct {
    const char* name;
    std::string bytes;
    unsigned index;
    // True expects kcomSuccess from the read, false expects kcomFailure; no other result code
    // passes.
    bool taken;
  } cases[] = {
      {"mark.html", "\xEF\xBB\xBF<html><body>x</body></html>", kHTML, true},
      {"le.html", "\xFF\xFE" + utf16le(u"<!DOCTYPE html><html></html>"), kHTML, true},
      {"be.html", "\xFE\xFF" + utf16be(u"<!DOCTYPE html><html></html>"), kHTML, true},
      {"wide.html", "\xFF\xFE" + utf16le(u"<!\u4E16DOCTYPE html>"), kHTML, false},
      {"spaced.html", " \t\r\n<HEAD><title>t</title></HEAD>", kHTML, true},
      {"pre.html", ";; <pre>text", kHTML, true},
      {"declared.html", "<?xml version=\"1.0\"?><html></html>", kHTML, false},
      {"hello.html", "hello", kHTML, false},
      {"x.mht", "<html></html>", kHTML, false},
      {"x.txt", "<!DOCTYPE html><html></html>", kHTML, true},
      {"x.hta", "<html></html>", kHTA, true},
      {"x.html", "<html></html>", kHTA, false},
      {"x.asp", "<html></html>", kASPX, true},
      {"x.aspx", "<html></html>", kASPX, true},
      {"any.dat", "<?xml version=\"1.0\"?><a>x</a>", kXML, true},
      {"x.xml", "<html></html>", kXML, false},
      {"y.mht", "<html><head></head><body>x</body></html>", kMHT, true},
      {"z.html", "<html></html>", 6, false},
      // SVG drawings are their own row's, with a declaration or without,
      // also when a comment that looks like a page's start opens them.
      {"d.svg", kDrawing, kSVG, true},
      {"d.svg", kDrawing, kXML, false},
      {"bare.svg", kBareDrawing, kSVG, true},
      {"bare.svg", kBareDrawing, kXML, false},
      {"noted.svg", kNotedDrawing, kSVG, true},
      {"noted.svg", kNotedDrawing, kHTML, false},
      {"any.dat", kDrawing, kSVG, true},
      {"other.svg", "<?xml version=\"1.0\"?><svg xmlns=\"urn:other\"/>", kSVG, false},
      {"other.svg", "<?xml version=\"1.0\"?><svg xmlns=\"urn:other\"/>", kXML, true},
      {"cut.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><rect", kSVG, false},
  };
  for (const auto& c : cases) {
    // A new information per case, so that no field or refusal is carried from one case to the
    // next.
    CRecordingAssetInformation info(fields());
    EXPECT_EQ(c.taken ? kcomSuccess : kcomFailure, read(c.name, c.bytes, c.index, &info))
        << c.name << " as format " << c.index;
  }
}

TEST_F(HtmlImport, APageGivesItsMetaValuesTextAndCharacterSet) {
  // The author and publisher values share one field, where the publisher's "Pub" is expected to
  // win over "Ann". The byte 0x80 near the end is the euro sign in windows-1252 and must come out
  // as the UTF-8 bytes E2 82 AC, which shows that the declared character set was used for the
  // text.
  const std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
      "<title>Harbour</title><meta name=\"author\" content=\"Ann\"><meta name=\"publisher\" content=\"Pub\">"
      "<meta name=\"copyright\" content=\"(c) 2026\"><meta name=\"description\" content=\"About\">"
      "<meta name=\"keywords\" content=\"a, b\"><meta name=\"abstract\" content=\"Short\">"
      "<meta name=\"generator\" content=\"Gen\"><meta name=\"templatebase\" content=\"base\">"
      "<meta name=\"document-state\" content=\"static\"><meta name=\"classification\" content=\"class\">"
      "<meta name=\"resource-type\" content=\"document\"><meta name=\"lastupdated\" content=\"2026-12-30\">"
      "</head><body>Boats \x80 5</body></html>";
  CRecordingAssetInformation info(fields());
  info.refuse(g_fidCopyright);
  ASSERT_EQ(kcomSuccess, read("page.html", page, kHTML, &info));
  const struct {
    const _GUID* field;
    const char* text;
  } expected[] = {
      {&g_fidTitle, "Harbour"},
      {&g_fidAuthor, "Pub"},
      {&g_fidCopyright, ""},
      {&g_fidDescription, "About"},
      {&g_fidKeywords, "a, b"},
      {&g_fidAbstract, "Short"},
      {&g_fidGeneratedBy, "Gen"},
      {&g_fidTemplate, "base"},
      {&g_fidCustomDocumentProperties, "static"},
      {&g_fidClassification, "class"},
      {&g_fidResourceType, "document"},
      {&g_fidLastUpdate, "2026-12-30"},
      {&g_fidDocumentText, "Boats \xE2\x82\xAC 5"},
      {&g_fidCharset, "windows-1252"},
      {&g_fidFileFormat, "HTML Document"},
      {&g_fidFormatIdentifier, "text/x-html"},
  };
  for (const auto& e : expected) EXPECT_EQ(e.text, info.text(*e.field)) << CXString(*e.field).getUTF8String();
}

TEST_F(HtmlImport, AFailedParseSetsNoField) {
  CRecordingAssetInformation info(fields());
  // The title element is never closed. The page's start is well formed, so what fails is the parse
  // and not the recognition of the format.
  EXPECT_EQ(kcomFailure, read("broken.html", "<html><head><title>Open</head><body>x</body>", kHTML, &info));
  // Not even the format name or the text may be set, so a caller never sees half of a page that
  // could not be parsed.
  EXPECT_EQ(0u, info.count());
  CRecordingAssetInformation archive(fields());
  // The markup is a complete page with a title; read as an archive it succeeds, but gives the
  // format name and no title.
  ASSERT_EQ(kcomSuccess, read("a.mht", "<html><head><title>T</title></head><body>x</body></html>", kMHT, &archive));
  EXPECT_EQ("", archive.text(g_fidTitle)) << "an archive gives no metadata";
  EXPECT_EQ("MHT Web Archive", archive.text(g_fidFileFormat));
}

TEST_F(HtmlImport, SettingsAreReadUnderTheFormatsKeysOrWrittenAsDefaults) {
  CRecordingAssetInformation first(fields());
  // The options are still empty here, so this read has to write the defaults that the next three
  // lines look up.
  ASSERT_EQ(kcomSuccess, read("p.html", "<html><head></head><body>text</body></html>", kHTML, &first));
  EXPECT_EQ(1, stored(kAddText));
  EXPECT_EQ(1, stored(kLimitText));
  EXPECT_EQ(10000, stored(kMaxText));
  // A limit flag stored as 7 reads as 1; a negative maximum as 10000,
  // and is left as stored.
  options.setOptionIntegerValue(kLimitText, 7);
  // With the limit on, "longer text" is cut to its first three characters, "lon".
  options.setOptionIntegerValue(kMaxText, 3);
  CRecordingAssetInformation limited(fields());
  ASSERT_EQ(kcomSuccess, read("p.html", "<html><head></head><body>longer text</body></html>", kHTML, &limited));
  EXPECT_EQ("lon", limited.text(g_fidDocumentText));
  options.setOptionIntegerValue(kMaxText, -5);
  CRecordingAssetInformation negative(fields());
  ASSERT_EQ(kcomSuccess, read("p.html", "<html><head></head><body>longer text</body></html>", kHTML, &negative));
  // All 11 characters arrive because the maximum falls back to 10000; taking -5 literally could
  // not give this text.
  EXPECT_EQ("longer text", negative.text(g_fidDocumentText));
  EXPECT_EQ(-5, stored(kMaxText));
  // An XML read with only the page's settings stored takes them.
  options.setOptionIntegerValue(kMaxText, 4);
  CRecordingAssetInformation xml(fields());
  // The first XML read of this test, with nothing stored under the XML keys. The limit of 4 set
  // for pages cuts "abcdefgh" to "abcd".
  ASSERT_EQ(kcomSuccess, read("d.xml", "<?xml version=\"1.0\"?><a>abcdefgh</a>", kXML, &xml));
  EXPECT_EQ("abcd", xml.text(g_fidDocumentText));
  EXPECT_EQ(-99, stored(kMaxTextXML)) << "the page's value is not copied";
}

// Kind 0 gives the character data with a carriage return between elements, kind 1 the same up to a
// limit, kind 2 the whole document with its markup converted to UTF-8 and without its byte order
// mark. Kind 3 gives no text, yet the read succeeds.
TEST_F(HtmlImport, XmlTextComesInTheKindItsSettingChooses) {
  // The accented letter takes two bytes in UTF-8, so the limit of 4 in the second case tells
  // characters from bytes: four characters give the whole of "café", four bytes would break off
  // inside its last letter.
  const std::string declared = "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>caf\xC3\xA9<b>\xF0\x9F\x98\x80</b></a>";
  // Contains a character above U+FFFF, which needs the full width of UTF-32 and four bytes in
  // UTF-8.
  const std::u32string document = U"<?xml version=\"1.0\"?><a>x\U0001F600</a>";
  const std::u16string page = u"<?xml version=\"1.0\"?><a>\u00E9</a>";
  // The UTF-8 form of page above: U+00E9 becomes C3 A9. The raw UTF-8 and both raw UTF-16 cases
  // must all end in this text.
  const char* const pageText = "<?xml version=\"1.0\"?><a>\xC3\xA9</a>";
  const struct {
    const char* name;
    int kind, maxText;
    std::string bytes;
    // A null pointer stands for the declared document itself, unchanged.
    const char* text;
  } cases[] = {
      {"all", 0, 0, declared, "caf\xC3\xA9\r\xF0\x9F\x98\x80"},
      // The limit holds for character data; the next element still gets
      // its separator.
      {"limited", 1, 4, declared, "caf\xC3\xA9\r"},
      {"no limit, no text", 1, 0, declared, ""},
      {"raw UTF-8 with its mark", 2, 0, std::string("\xEF\xBB\xBF") + pageText, pageText},
      {"raw UTF-16 BE", 2, 0, "\xFE\xFF" + utf16be(page), pageText},
      {"raw UTF-16 LE", 2, 0, "\xFF\xFE" + utf16le(page), pageText},
      {"raw UTF-32 BE", 2, 0, utf32(U"\uFEFF" + document, true), "<?xml version=\"1.0\"?><a>x\xF0\x9F\x98\x80</a>"},
      {"raw, declared UTF-8", 2, 0, declared, nullptr},
      {"raw, no encoding declared", 2, 0, "<?xml version=\"1.0\"?><a>na\xC3\xAFve</a>",
       "<?xml version=\"1.0\"?><a>na\xC3\xAFve</a>"},
      {"another kind", 3, 0, declared, ""},
  };
  for (const auto& c : cases) {
    // All three settings are stored anew for each case, since the options live through the whole
    // loop and a kind or limit left over would change the next result.
    options.setOptionIntegerValue(kAddTextXML, 1);
    options.setOptionIntegerValue(kTextTypeXML, c.kind);
    options.setOptionIntegerValue(kMaxTextXML, c.maxText);
    CRecordingAssetInformation info(fields());
    ASSERT_EQ(kcomSuccess, read("d.xml", c.bytes, kXML, &info)) << c.name;
    EXPECT_EQ(c.text ? c.text : declared, info.text(g_fidDocumentText)) << c.name;
    EXPECT_EQ("", info.text(g_fidTitle)) << c.name;
    EXPECT_EQ("XML Document", info.text(g_fidFileFormat)) << c.name;
  }
}

// A page is text: its rendering's size is no size of the file's. A drawing
// has the size it gives itself, whatever size it was rendered at.
TEST_F(HtmlImport, PagesAndDrawingsGetTheirRenderedThumbnail) {
  const struct {
    const char* name;
    std::string bytes;
    unsigned index;
    bool thumbnail;
    // Counted at 96 units to the inch: the 48 by 24 viewBox is 0.5 by 0.25 inch.
    double width, height;  // inches; 0: none
    const char* format;
  } cases[] = {
      {"red.html", "<html><body style=\"background:#f00\">x</body></html>", kHTML, true, 0, 0, "HTML Document"},
      {"drawing.svg", kDrawing, kSVG, true, 100 / 96.0, 100 / 96.0, "SVG Drawing"},
      {"boxed.svg", kBareDrawing, kSVG, true, 48 / 96.0, 24 / 96.0, "SVG Drawing"},
      {"data.xml", "<?xml version=\"1.0\"?><a>not a drawing</a>", kXML, false, 0, 0, "XML Document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation info(fields());
    // Passes true for rendered, so the thumbnail is not refused; that the XML case has none is the
    // filter's own decision, and its read still succeeds.
    ASSERT_EQ(kcomSuccess, read(c.name, c.bytes, c.index, &info, true));
    EXPECT_EQ(c.format, info.text(g_fidFileFormat));
    EXPECT_EQ(c.thumbnail, bool(info.pixmap(g_fidThumbnail)));
    EXPECT_FALSE(info.has(g_fidHorizontalResolution));
    EXPECT_FALSE(info.has(g_fidVerticalResolution));
    // A page must leave the width unset, not store a zero. The two comparisons below then read 0
    // for the field that was never set.
    EXPECT_EQ(c.width != 0, info.has(g_fidWidth));
    EXPECT_DOUBLE_EQ(c.width, info.real(g_fidWidth));
    EXPECT_DOUBLE_EQ(c.height, info.real(g_fidHeight));
  }
}

// A drawing is drawn, not rendered as a page: its thumbnail and preview
// have the drawing's aspect ratio at the size asked (a page's rendering
// has the browser window's, 4:3), and show what it draws.
TEST_F(HtmlImport, DrawingsAreDrawnAtTheirAspectRatio) {
  const struct {
    const char* name;
    std::string bytes;
    // The longer side takes the size asked and the other follows the ratio: at 2:1 a thumbnail of
    // 256 is 128 high and a preview of 100 is 50 high.
    unsigned thumbnailWidth, thumbnailHeight, previewWidth, previewHeight;
  } cases[] = {
      {"square.svg", kDrawing, 256, 256, 100, 100},
      {"wide.svg", kBareDrawing, 256, 128, 100, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation info(fields());
    ASSERT_EQ(kcomSuccess, read(c.name, c.bytes, kSVG, &info, true));
    IPixmap* const thumbnail = info.pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.thumbnailWidth, width);
    EXPECT_EQ(c.thumbnailHeight, height);
    void* preview = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getPreview(fileAsset(folder.writeFile(c.name, c.bytes)), kSVG, IID_IPixmap, 100, 100,
                                              &preview));
    const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
    // getPreview hands over a reference of its own and the smart pointer above holds another. This
    // gives the first one back, and it has to come after the smart pointer exists, or the picture
    // could be destroyed in between.
    static_cast<IPixmap*>(preview)->Release();
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.previewWidth, width);
    EXPECT_EQ(c.previewHeight, height);
  }
  // The blue square fills its picture.
  CRecordingAssetInformation info(fields());
  ASSERT_EQ(kcomSuccess, read("blue.svg", kDrawing, kSVG, &info, true));
  u8 centre[4] = {};
  // The right and bottom edges are exclusive, so this rectangle is the single pixel at 128, 128,
  // the middle of the 256 by 256 thumbnail.
  ASSERT_EQ(kcomSuccess, info.pixmap(g_fidThumbnail)->getPixelsInRect(128, 128, 129, 129, sizeof centre, centre));
  // Three bytes per pixel with blue last; the fourth byte of the buffer is not compared.
  EXPECT_EQ((std::vector<u8>{0, 0, 255}), std::vector<u8>(centre, centre + 3));
}

TEST_F(HtmlImport, PreviewsArePicturesOfRenderedPages) {
  const std::string page = folder.writeFile("p.html", "<html><body>x</body></html>");
  CTestFileAsset unopened(page);
  void* preview = nullptr;
  // An interface other than the picture's is turned down before the asset is touched, which the
  // next line proves by counting no opened data stream.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&unopened, kHTML, IID_IAssetAccess, 100, 100, &preview));
  EXPECT_EQ(0u, unopened.dataStreamOpens());
  const CInterfacePtr<IAssetAccess> data = fileAsset(folder.writeFile("d.xml", "<?xml version=\"1.0\"?><a/>"));
  // Plain XML has no picture as kXML, and as kSVG it fails too because its root element is not a
  // drawing.
  EXPECT_EQ(kcomFailure, filter->getPreview(data, kXML, IID_IPixmap, 100, 100, &preview));
  EXPECT_EQ(kcomFailure, filter->getPreview(data, kSVG, IID_IPixmap, 100, 100, &preview));
  const CInterfacePtr<IAssetAccess> rendered = fileAsset(page);
  ASSERT_EQ(kcomSuccess, filter->getPreview(rendered, kHTML, IID_IPixmap, 100, 100, &preview));
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
  static_cast<IPixmap*>(preview)->Release();
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
}

// A page's thumbnail is drawn at the thumbnail size of the options and a
// preview at the size asked (the longer side), never beyond the browser's
// window of 1024 x 768; the page is laid out in that window whatever the
// size, and the picture shows what the window shows where the page has
// scrolled to: a block 512 pixels wide below the first 1000 pixels fills
// the left half of every picture.
TEST_F(HtmlImport, APagesPicturesAreDrawnAtTheSizeTheyAreWanted) {
  // The window is 1024 pixels wide, so the 512 pixel block covers exactly its left half and the
  // blue body shows on the right. Its height of 2000 is more than the 768 visible after the
  // scroll, so red reaches the bottom of the picture; green anywhere would mean the scroll was
  // ignored.
  const std::string halves =
      "<html><body style=\"margin:0;background:#0000ff\"><div style=\"height:1000px;background:#00ff00\"></div>"
      "<div style=\"width:512px;height:2000px;background:#ff0000\"></div>"
      "<script>window.scrollTo(0, 1000);</script></body></html>";
  const std::string page = folder.writeFile("halves.html", halves);
  const struct {
    int thumbnailOption;  // 0: none set, or 0 once a case has set one
    // The longer of the two sets the size, and the shorter does not limit it: 300 by 120 gives 300
    // by 225, the 4:3 ratio of the window.
    unsigned previewWidth, previewHeight;  // 0: the thumbnail
    unsigned width, height;
  } cases[] = {
      {0, 0, 0, 256, 192}, {100, 0, 0, 100, 75}, {2048, 0, 0, 1024, 768},
      {0, 100, 100, 100, 75}, {0, 300, 120, 300, 225}, {0, 0, 0, 256, 192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thumbnailOption << " " << c.previewWidth << "x" << c.previewHeight);
    // Skipped for 0, so the first case runs with no option stored and the last with the 0 stored
    // at the end of the loop. Both must give 256 by 192.
    if (c.thumbnailOption) options.setOptionIntegerValue(thSizeOptionID, c.thumbnailOption);
    CInterfacePtr<IPixmap> pixmap;
    // Declared outside the branches so that it outlives the checks on the thumbnail taken from it.
    CRecordingAssetInformation info(fields());
    if (c.previewWidth) {
      void* preview = nullptr;
      ASSERT_EQ(kcomSuccess, filter->getPreview(fileAsset(page), kHTML, IID_IPixmap, c.previewWidth, c.previewHeight,
                                                &preview));
      pixmap = static_cast<IPixmap*>(preview);
      static_cast<IPixmap*>(preview)->Release();
    } else {
      ASSERT_EQ(kcomSuccess, read("halves.html", halves, kHTML, &info, true));
      pixmap = info.pixmap(g_fidThumbnail);
    }
    ASSERT_TRUE(pixmap);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    std::vector<u8> row(size_t(width) * 3);
    // Reads one row at half the height; the buffer holds exactly width times 3 bytes.
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, height / 2, width, height / 2 + 1, unsigned(row.size()), row.data()));
    // Byte offsets of the pixels at a quarter and three quarters of the width, far from the colour
    // edge in the middle, where scaling may blend. For a width of 100 these are pixels 25 and 75,
    // at bytes 75 and 225.
    const size_t left = size_t(width / 4) * 3, right = size_t(width * 3 / 4) * 3;
    // Bounds instead of exact values leave room for small colour shifts; red must lead on the left
    // and blue on the right.
    EXPECT_GT(row[left], 200);
    EXPECT_LT(row[left + 2], 60);
    EXPECT_LT(row[right], 60);
    EXPECT_GT(row[right + 2], 200);
    options.setOptionIntegerValue(thSizeOptionID, 0);
  }
}

// A page's rendering is bounded by the page time limit of the settings,
// written as 10 seconds when none is stored: a page whose load takes about
// three seconds gets no picture under a limit of one second (its text
// stays), and its picture under a limit of twenty.
TEST_F(HtmlImport, APageIsDrawnWithinThePageTimeLimitOfTheSettings) {
  // The script keeps the page busy while it loads, so the load cannot end before three seconds
  // have passed. That lies well between the two limits tried.
  const std::string slow =
      "<html><body style=\"background:#f00\">slow<script>const end = Date.now() + 3000;"
      "while (Date.now() < end) {}</script></body></html>";
  CRecordingAssetInformation first(fields());
  // Rendered while no limit is stored, so this read both gets its picture and writes the default
  // checked below.
  ASSERT_EQ(kcomSuccess, read("fast.html", "<html><body>x</body></html>", kHTML, &first, true));
  EXPECT_TRUE(first.pixmap(g_fidThumbnail));
  EXPECT_EQ(10, stored(kPageTimeLimit));
  const struct {
    int seconds;
    bool drawn;
  } cases[] = {{1, false}, {20, true}};
  for (const auto& c : cases) {
    options.setOptionIntegerValue(kPageTimeLimit, c.seconds);
    CRecordingAssetInformation info(fields());
    // Running out of time costs the picture alone: the read still succeeds. The text is "slow" in
    // both cases, without the script's source.
    ASSERT_EQ(kcomSuccess, read("slow.html", slow, kHTML, &info, true)) << c.seconds;
    EXPECT_EQ(c.drawn, bool(info.pixmap(g_fidThumbnail))) << c.seconds;
    EXPECT_EQ("slow", info.text(g_fidDocumentText)) << c.seconds;
  }
}

// What the filter reports of the assets a page shows: the paths of the
// collection it hands over.
class CReferencedPaths final : public IReferencedAssets {
 public:
  // Hands out this without counting a reference, which suits the constant AddRef and Release
  // below: the object lives on the test's stack and is never deleted through its interfaces.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IReferencedAssets ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode setReferencedAssets(IAssetAccessCollection* assets) override {
    unsigned count = 0;
    assets->getCount(&count);
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IAssetAccess> asset;
      CInterfacePtr<IUnixFileAssetAccess2> file;
      // Cleared for each asset, so one that cannot be fetched or has no file interface is recorded
      // as an empty path. It then spoils the comparison in the test and does not vanish unnoticed.
      char path[1024] = {};
      if (assets->get(i, &asset) == kcomSuccess &&
          asset->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) == kcomSuccess) {
        file->getPathname(path, sizeof path);
      }
      paths.push_back(path);
    }
    return kcomSuccess;
  }
  // Of the four ways to report, only setReferencedAssets is accepted; a filter that used another
  // would leave paths empty.
  tResultCode setReferencedRecords(IPack*) override { return kcomNotImplemented; }
  tResultCode addReferencedAsset(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode addReferencedRecord(unsigned short*, void*, unsigned, int) override { return kcomNotImplemented; }

  std::vector<std::string> paths;
};

// The pictures a page shows that exist and are no pages themselves are
// handed over as its referenced assets; an information without the
// interface, or a field it refuses, skips them.
TEST_F(HtmlImport, APagesPicturesAreHandedOverAsItsReferencedAssets) {
  // The files lie in the same folder as the page, since the page names them by relative paths.
  // Their bytes are no real pictures, so the expected result cannot depend on decoding them.
  folder.writeFile("a.png", "png bytes");
  folder.writeFile("b.jpg", "jpeg bytes");
  // Has a picture's extension but a page's content, so it must be left out by what it holds.
  folder.writeFile("page-in-disguise.jpg", "<html><body>not a picture</body></html>");
  const std::string page =
      "<html><body><img src=\"a.png\"><img src=\"b.jpg\"><img src=\"missing.png\">"
      "<img src=\"page-in-disguise.jpg\"></body></html>";
  CReferencedPaths referenced;
  CRecordingAssetInformation info(fields());
  info.offerReferencedAssets(&referenced);
  // Runs without rendering, so the assets have to come from the page's markup and not from the
  // browser.
  ASSERT_EQ(kcomSuccess, read("pictures.html", page, kHTML, &info));
  // The order counts in this comparison: b.jpg comes before a.png, the reverse of their order in
  // the page.
  EXPECT_EQ((std::vector<std::string>{folder.path("b.jpg"), folder.path("a.png")}), referenced.paths);
  CReferencedPaths refusing;
  CRecordingAssetInformation refused(fields());
  refused.offerReferencedAssets(&refusing);
  // The interface is still offered here; refusing the field alone has to keep the filter from
  // handing the collection over.
  refused.refuse(g_fidContainedAssets);
  ASSERT_EQ(kcomSuccess, read("pictures.html", page, kHTML, &refused));
  EXPECT_TRUE(refusing.paths.empty());
}

}  // namespace
