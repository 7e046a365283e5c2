// The CorelDRAW filter plug-in as the filter manager drives it: created by
// class ID through the component registry, initialised with the filter
// tests' host, which hands out the built ZIP store plug-in for packages.
// RIFF files are built by the tests from the RIFF layout (chunks of a
// four-character identifier, a little-endian size and data padded to an
// even length); packages are ZIP files written by Python's zipfile with
// the members a CorelDRAW package has; thumbnails are Windows bitmaps made
// by the bitmap builder of Import/tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BitmapFileBuilder.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IAssetStore.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

using namespace bitmap_test;

// {043B3F93-865D-41A0-B7A5-BB9D4D2B1A25}
constexpr _GUID kCdrImportClass = {0x043B3F93, 0x865D, 0x41A0, {0xB7, 0xA5, 0xBB, 0x9D, 0x4D, 0x2B, 0x1A, 0x25}};

enum tFormat : unsigned { kDrawing, kExchange, kSymbols, kFormatCount };

std::string le16(u32 value) { return {char(value), char(value >> 8)}; }
std::string le32(u32 value) { return le16(value) + le16(value >> 16); }

std::string chunk(const std::string& id, const std::string& data) {
  return id + le32(u32(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

std::string riff(const std::string& form, const std::string& chunks) {
  return "RIFF" + le32(u32(4 + chunks.size())) + form + chunks;
}

std::string version(u32 value) { return chunk("vrsn", le16(value) + le16(0)); }

std::string utf16(const std::string& ascii) {
  std::string units;
  for (const char c : ascii) units += le16(u8(c));
  return units + le16(0);
}

std::string infoList(const std::string& keywords, const std::string& comments) {
  return chunk("LIST", "INFO" + chunk("IKEY", keywords) + chunk("ICMT", comments));
}

// A bitmap of `width` x 1 red pixels, with its file header or bare.
std::string redBitmap(int32 width, bool bare = false) {
  tBitmapLayout layout;
  layout.width = width;
  layout.height = 1;
  layout.bits = 24;
  std::string row;
  for (int32 x = 0; x < width; ++x) row += std::string("\x00\x00\xFF", 3);
  row.resize((row.size() + 3) / 4 * 4, '\0');
  layout.pixels = row;
  layout.bare = bare;
  return bitmapFile(layout);
}

// A run-length bitmap that declares 4096 x 4096 pixels in a few bytes.
std::string hugeBitmap() {
  tBitmapLayout layout;
  layout.width = 4096;
  layout.height = 4096;
  layout.bits = 8;
  layout.compression = 1;
  layout.table = std::string(8, '\0');
  layout.colorsUsed = 2;
  layout.pixels = std::string("\x00\x01", 2);
  return bitmapFile(layout);
}

std::string preview(const std::string& bitmap) { return chunk("DISP", std::string(4, '\0') + bitmap); }

unsigned widthOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
}

// The Python literal of `bytes`.
std::string pythonBytes(const std::string& bytes) {
  std::string literal = "b'";
  static const char kHex[] = "0123456789abcdef";
  for (const unsigned char c : bytes) literal += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
  return literal + "'";
}

class CdrImport : public FilterPlugInTest {
 protected:
  explicit CdrImport(bool withZipStore = true)
      : FilterPlugInTest(CDR_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kCdrImportClass),
        m_withZipStore(withZipStore) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    if (!m_withZipStore) return;
    const osFileSpec module(ZIP_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    CInterfacePtr<IPlugInModule> store;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)));
    // The host releases the store when the fixture ends: its options live
    // on to the end of the program.
    static CMemoryOptions storeOptions;
    ASSERT_EQ(kcomSuccess, store->initialize(host.unknown(), &storeOptions));
    host.offerModule(CLSID_ZipStore, store);
  }

  std::string file(const std::string& bytes) {
    return folder.writeFile("drawing" + std::to_string(m_files++) + ".cdr", bytes);
  }
  // A ZIP package of `members` (name, bytes), stored by Python's zipfile.
  std::string package(const std::vector<std::pair<std::string, std::string>>& members) {
    const std::string name = "package" + std::to_string(m_files++) + ".cdr";
    std::string script = "import zipfile\nwith zipfile.ZipFile('" + folder.path(name) + "', 'w') as z:\n";
    for (const auto& member : members)
      script += "  z.writestr('" + member.first + "', " + pythonBytes(member.second) + ")\n";
    folder.writeFile("make.py", script);
    EXPECT_EQ(0, std::system(("/usr/bin/python3 '" + folder.path("make.py") + "'").c_str()));
    return folder.path(name);
  }
  tResultCode readAs(const std::string& path, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    uerResetError();
    const tResultCode result = filter->readAssetInformation(&asset, format, info);
    EXPECT_EQ(0u, takeError()) << "the filter reads silently";
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }
  CRecordingAssetInformation* read(const std::string& path, unsigned format = kDrawing) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomSuccess, readAs(path, format, info));
    return info;
  }
  unsigned previewWidth(const std::string& path, unsigned format, tResultCode expected) {
    CTestFileAsset asset(path);
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(&asset, format, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    if (out) static_cast<IPixmap*>(out)->Release();
    return widthOf(pixmap);
  }

 private:
  const bool m_withZipStore;
  unsigned m_files = 0;
};

class CdrImportWithoutZipStore : public CdrImport {
 protected:
  CdrImportWithoutZipStore() : CdrImport(false) {}
};

TEST_F(CdrImport, EachKindTakesItsOwnFormTypesOnly) {
  const struct {
    const char* name;
    std::string form;
    tFormat format;
    const char* version;
  } kCases[] = {
      {"CDR9", "CDR9", kDrawing, "9"},      {"cdrA", "cdrA", kDrawing, "10"}, {"DESC", "DESC", kDrawing, "7"},
      {"CMX1", "CMX1", kExchange, "1"},     {"CSL2", "CSL2", kSymbols, "2"},
  };
  for (const auto& c : kCases) {
    const u32 value = std::string(c.version) == "10" ? 1000 : std::string(c.version) == "7" ? 700 : 900;
    const std::string path = file(riff(c.form, version(value)));
    for (unsigned format = 0; format < kFormatCount; ++format) {
      SCOPED_TRACE(std::string(c.name) + " as format " + std::to_string(format));
      CRecordingAssetInformation* info = fresh();
      const bool expected = format == c.format;
      ASSERT_EQ(expected ? kcomSuccess : kcomFailure, readAs(path, format, info));
      if (!expected) {
        EXPECT_EQ(0u, info->count());
        continue;
      }
      EXPECT_EQ(c.version, info->text(g_fidFormatVersion));
    }
  }
  EXPECT_EQ(kcomFailure, readAs(file(riff("CDR9", "")), kFormatCount, fresh())) << "an index past the table";
}

TEST_F(CdrImport, BrokenRiffFilesAreRefused) {
  const std::string good = riff("CDRC", version(1400));
  std::string tooLong = good;
  tooLong.replace(4, 4, le32(u32(good.size())));  // the RIFF size passes the file
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"a RIFF size beyond the file", tooLong},
      {"a chunk that overruns the data", riff("CDRC", "vrsn" + le32(100) + "ab")},
      {"an INFO value that overruns its list", riff("CDRC", chunk("LIST", "INFO" + std::string("IKEY") + le32(50)))},
      {"another container", "RIFX" + good.substr(4)},
      {"a short file", "RIFF"},
      {"empty", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomFailure, readAs(file(c.bytes), kDrawing, info));
    EXPECT_EQ(0u, info->count());
  }
}

TEST_F(CdrImport, TheVersionChunkNamesTheVersion) {
  const struct {
    u32 value;
    const char* expected;
  } kCases[] = {{801, "8 Bidi"}, {800, "8"}, {1200, "12"}, {1300, "13 (X3)"}, {1400, "14 (X4)"}, {1500, "15 (X5)"},
                {50, ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    CRecordingAssetInformation* info = read(file(riff("CDRC", chunk("JUNK", "x") + version(c.value))));
    EXPECT_EQ(c.expected, info->text(g_fidFormatVersion));
    EXPECT_EQ(std::string(c.expected).empty(), !info->has(g_fidFormatVersion));
  }
}

TEST_F(CdrImport, InfoValuesAreUTF16FromLaterVersionsAndBecomeOneALine) {
  const struct {
    const char* name;
    std::string form;
    tFormat format;
    std::string keywords, comments;
  } kCases[] = {
      {"CDRC in UTF-16", "CDRC", kDrawing, utf16("a;b,c"), utf16("A comment")},
      {"CDR9 in 8 bits", "CDR9", kDrawing, std::string("a;b,c\0", 6), std::string("A comment\0", 10)},
      {"CMX1 always in 8 bits", "CMX1", kExchange, std::string("a;b,c\0", 6), std::string("A comment\0", 10)},
      {"CSL2 in UTF-16", "CSL2", kSymbols, utf16("a;b,c"), utf16("A comment")},
      {"CSL1 in 8 bits", "CSL1", kSymbols, "a;b,c", "A comment"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string chunks = chunk("LIST", "xxxx" + chunk("IKEY", "not this list")) + infoList(c.keywords, c.comments);
    CRecordingAssetInformation* info = read(file(riff(c.form, chunks)), c.format);
    EXPECT_EQ("a\rb\rc", info->text(g_fidKeywords));
    EXPECT_EQ("A comment", info->text(g_fidComments));
  }
}

TEST_F(CdrImport, TheDispChunkIsTheThumbnailAndThePreview) {
  const struct {
    const char* name;
    std::string chunks;
    unsigned width;
  } kCases[] = {
      {"a bitmap with its file header", version(900) + preview(redBitmap(3)), 3},
      {"a DISP that ends the file", preview(redBitmap(6)), 6},
      {"a bare bitmap", preview(redBitmap(5, true)) + version(900), 5},
      {"a DISP of size 4", chunk("DISP", std::string(4, '\0')), 0},
      {"a DISP holding no bitmap", preview("GIF89a and more"), 0},
      {"a bitmap that declares too many pixels", preview(hugeBitmap()), 0},
      {"no DISP", version(900), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(riff("CDR9", c.chunks));
    CRecordingAssetInformation* info = read(path);
    EXPECT_EQ(c.width, widthOf(info->pixmap(g_fidThumbnail)));
    EXPECT_EQ(c.width, previewWidth(path, kDrawing, c.width ? kcomSuccess : kcomFailure));
  }
  CInterfacePtr<IUnknown> none;
  CTestFileAsset asset(file(riff("CDR9", preview(redBitmap(3)))));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, kDrawing, IID_IUnknown, 0, 0, &out));
}

TEST_F(CdrImport, AnExchangeFileWithoutDispGetsNoThumbnail) {
  CRecordingAssetInformation* info = read(file(riff("CMX1", infoList("k", "c"))), kExchange);
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
  EXPECT_EQ("1", info->text(g_fidFormatVersion));
  EXPECT_EQ("CorelDRAW Presentation Exchange", info->text(g_fidFileFormat));
  EXPECT_EQ("image/x-cmx", info->text(g_fidFormatIdentifier));
}

std::string metadataXML(const std::string& properties) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description>" +
         properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

TEST_F(CdrImport, APackagesPropertiesFillTheFields) {
  const std::string metadata = metadataXML(
      "<Title>Poster</Title><Author>Ann;Bo</Author>"
      "<Keywords><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li>c</rdf:li></rdf:Bag></Keywords>"
      "<CoreVersion>14.0.0.567</CoreVersion><AppVersion>14.0.567</AppVersion>"
      "<ProductName>CorelDRAW</ProductName><Revision>3.4</Revision>"
      "<NumPages>2</NumPages><NumLayers>5</NumLayers>"
      "<PageWidth>2159000</PageWidth><PageHeight>2794000</PageHeight>"
      "<ResolutionX>300</ResolutionX><ResolutionY>300</ResolutionY><Unknown>x</Unknown>");
  const std::string textinfo = metadataXML("<FontsUsed><rdf:Seq><rdf:li>Arial</rdf:li><rdf:li>Futura</rdf:li>"
                                           "</rdf:Seq></FontsUsed><TextData>Hello</TextData>");
  const std::string path = package({{"content/riffData.cdr", riff("CDRE", version(1400))},
                                    {"metadata/metadata.xml", metadata},
                                    {"metadata/textinfo.xml", textinfo},
                                    {"metadata/thumbnails/thumbnail.bmp", redBitmap(7)},
                                    {"metadata/thumbnails/page1.bmp", redBitmap(9)}});
  CRecordingAssetInformation* info = read(path);
  EXPECT_EQ("CorelDRAW Drawing", info->text(g_fidFileFormat));
  EXPECT_EQ("14 (X4)", info->text(g_fidFormatVersion));
  EXPECT_EQ("Poster", info->text(g_fidTitle));
  EXPECT_EQ("Ann\rBo", info->text(g_fidAuthor));
  EXPECT_EQ("a\rb\rc", info->text(g_fidKeywords));
  EXPECT_EQ("14.0.5", info->text(g_fidProgramVersion));
  EXPECT_EQ("CorelDRAW", info->text(g_fidCreatingSoftware));
  EXPECT_EQ(3, info->integer(g_fidRevisionNumber));
  EXPECT_EQ(2, info->integer(g_fidNumberOfPages));
  EXPECT_EQ(5, info->integer(g_fidNumberOfLayers));
  EXPECT_DOUBLE_EQ(8.5, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11.0, info->real(g_fidHeight));
  EXPECT_EQ(300.0, info->real(g_fidHorizontalResolution));
  EXPECT_EQ("Arial\rFutura", info->text(g_fidFontNames));
  EXPECT_EQ("Hello", info->text(g_fidDocumentText));
  EXPECT_EQ(7u, widthOf(info->pixmap(g_fidThumbnail))) << "the package thumbnail, not the page's";
  EXPECT_EQ(9u, previewWidth(path, kDrawing, kcomSuccess)) << "the first page's thumbnail first";
}

TEST_F(CdrImport, APackageWithoutPageThumbnailsPreviewsItsOwnThumbnail) {
  const std::string path = package({{"content/riffData.cdr", riff("CDRE", version(1400))},
                                    {"metadata/thumbnails/thumbnail.bmp", redBitmap(4)}});
  EXPECT_EQ(4u, previewWidth(path, kDrawing, kcomSuccess));
  CRecordingAssetInformation* info = read(path);
  EXPECT_EQ(0u, info->text(g_fidFormatVersion).size()) << "no metadata, no version";
}

TEST_F(CdrImport, APackageIsOnlyADrawingOfItsKind) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> members;
    tFormat format;
    bool accepted;
  } kCases[] = {
      {"a drawing as a drawing", {{"content/riffData.cdr", riff("CDRE", "")}}, kDrawing, true},
      {"a drawing as a symbol library", {{"content/riffData.cdr", riff("CDRE", "")}}, kSymbols, false},
      {"content that is no RIFF", {{"content/riffData.cdr", "not RIFF data"}}, kDrawing, false},
      {"no content", {{"metadata/metadata.xml", metadataXML("<Title>T</Title>")}}, kDrawing, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.accepted ? kcomSuccess : kcomFailure, readAs(package(c.members), c.format, fresh()));
  }
}

TEST_F(CdrImportWithoutZipStore, RiffFilesAreReadWithoutTheZipStore) {
  CRecordingAssetInformation* info = read(file(riff("CDR9", version(900) + preview(redBitmap(2)))));
  EXPECT_EQ("9", info->text(g_fidFormatVersion));
  EXPECT_EQ(2u, widthOf(info->pixmap(g_fidThumbnail)));
  const std::string path = package({{"content/riffData.cdr", riff("CDRE", "")}});
  EXPECT_EQ(kcomFailure, readAs(path, kDrawing, fresh())) << "a package needs the store";
}

TEST_F(CdrImport, TheFuzzSeedsReadCleanly) {
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CDR_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++seeds;
    for (unsigned format = 0; format < kFormatCount; ++format) readAs(entry.path().string(), format, fresh());
  }
  EXPECT_GT(seeds, 0u);
}

}  // namespace
