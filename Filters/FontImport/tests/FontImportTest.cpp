// The font filter plug-in, built as every filter is and created through
// the component registry by class ID: its interfaces and formats, the
// fields it reads from each kind of font, the thumbnail and preview it
// draws with the stored settings, and broken or mislabelled files.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CFontImportParameters.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPackOwner.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FontFixtures.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "StoredOptionPack.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "intf_IOptions.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace font_import_test {

using namespace font_fixtures;

// {BA393770-8A24-48E1-9596-3DEDCD369219}
constexpr _GUID kFontImportClass = {0xBA393770, 0x8A24, 0x48E1, {0x95, 0x96, 0x3D, 0xED, 0xCD, 0x36, 0x92, 0x19}};
// {FA6699E8-C25B-4FC8-A089-EF73A10889CD}
constexpr _GUID kSettingsOption = {0xFA6699E8, 0xC25B, 0x4FC8, {0xA0, 0x89, 0xEF, 0x73, 0xA1, 0x08, 0x89, 0xCD}};

enum tFormat : unsigned { kTTF = 0, kOTF = 1, kFON = 2, kPFB = 3, kAFM = 4 };

std::string takeUTF8(unsigned short* units) {
  const std::string text = utf8Of(CXString(units));
  uStringDispose(units);
  return text;
}

struct tPicture {
  unsigned depth = 0;
  unsigned width = 0;
  unsigned height = 0;
  std::vector<u8> pixels;
};

tPicture pictureOf(IPixmap* pixmap) {
  tPicture picture;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&picture.depth, &picture.width, &picture.height));
  picture.pixels.resize(size_t(picture.depth / 8) * picture.width * picture.height);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(picture.pixels.size()),
                                                 picture.pixels.data()));
  return picture;
}

// The highest gray index of an 8-bit picture: how dark its ink is.
u8 darkest(const tPicture& picture) {
  u8 most = 0;
  for (u8 value : picture.pixels) most = std::max(most, value);
  return most;
}

class FontImport : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    const osFileSpec plugIn(FONT_IMPORT_MODULE), components(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kFontImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&host, &options));
  }

  // The filter's fields and the read problems, which every reader may tell.
  std::unique_ptr<CRecordingAssetInformation> information() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    return std::make_unique<CRecordingAssetInformation>(fields);
  }
  // A copy of a system font, or bytes, as a file of the test's folder.
  std::string copy(const char* path) { return folder.writeFile(std::to_string(++files), readFile(path)); }
  std::string file(const std::string& bytes) { return folder.writeFile(std::to_string(++files), bytes); }

  std::unique_ptr<CRecordingAssetInformation> read(const std::string& path, unsigned format,
                                                   tResultCode expected = kcomSuccess) {
    auto info = information();
    CTestFileAsset asset(path);
    EXPECT_EQ(expected, filter->readAssetInformation(&asset, format, info.get()));
    return info;
  }
  CInterfacePtr<IPixmap> preview(const std::string& path, unsigned format) {
    CTestFileAsset asset(path);
    void* out = nullptr;
    if (filter->getPreview(&asset, format, IID_IPixmap, 10, 10, &out) != kcomSuccess) return {};
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
  // Stores `parameters` for `extension` as the filter's settings.
  void store(const char* extension, const CFontFormatParameters& parameters) {
    CFontImportParameters all;
    ASSERT_TRUE(all.setParameters(extension, parameters));
    unsigned char** handle = nullptr;
    ASSERT_TRUE(upkNewRec(&handle));
    CPackOwner pack(handle);
    ASSERT_TRUE(all.bSaveToPack(pack.pack));
    ASSERT_TRUE(writeOptionRecordPack(&options, kSettingsOption, pack.pack));
  }

  TestFolder folder;
  unsigned files = 0;
  CTestUnknown host;
  CMemoryOptions options;
  CInterfacePtr<IFilter1> filter;
};

TEST_F(FontImport, AnswersTheFilterInterfacesWithPriorities) {
  struct tCase {
    const _GUID* iid;
    bool answered;
  };
  const tCase cases[] = {{&IID_IPlugInModule, true},  {&IID_IFieldSupport, true},     {&IID_IFieldSupport2, true},
                         {&IID_IFieldSupport4, true}, {&IID_IFilter1, true},          {&IID_IFilter2, true},
                         {&IID_IFilter4, true},       {&IID_IFilter3, false},         {&IID_ISubFilter, false},
                         {&IID_ICategoryFieldSupport, false}};
  for (const tCase& c : cases) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(c.answered ? kcomSuccess : kcomNoInterface,
              filter->QueryInterface(*c.iid, reinterpret_cast<void**>(&part)));
  }
}

TEST_F(FontImport, NamesItsFiveFormats) {
  struct tCase {
    const char* name;
    const char* extension;
    const char* identifier;
  };
  const tCase cases[] = {{"TrueType Font", "ttf", "font/x-font-ttf"},
                         {"OpenType Font", "otf", "font/opentype"},
                         {"Windows Bitmap Font", "fon", "font/x-font-fon"},
                         {"PostScript Type 1 Font", "pfb", "font/x-font-type1"},
                         {"Adobe Font Metrics", "afm", "application/x-font-afm"}};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(std::size(cases), count);
  CInterfacePtr<IFilter2> prioritised;
  CInterfacePtr<IFilter4> identified;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&prioritised)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identified)));
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(i, 0, &text));
    EXPECT_EQ(cases[i].name, takeUTF8(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(i, &text));
    EXPECT_EQ(cases[i].extension, takeUTF8(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(i, &text));
    EXPECT_EQ("", takeUTF8(text));
    ASSERT_EQ(kcomSuccess, identified->getIndSupportedFormatIdentifier(i, &text));
    EXPECT_EQ(cases[i].identifier, takeUTF8(text));
    int priority = 0;
    EXPECT_EQ(kcomSuccess, prioritised->getIndSupportedFormatPriority(i, &priority));
    EXPECT_EQ(1, priority);
    EXPECT_EQ(1, filter->hasSetup(i));
    int changed = 0;
    EXPECT_EQ(kcomFailure, filter->showSetupDialog(i, &changed));
  }
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &text));
  EXPECT_EQ("Font Files", takeUTF8(text));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(18u, count);
}

// The first line fc-scan prints of `path` in `format`.
std::string fcScan(const std::string& format, const std::string& path) {
  const std::string command = "fc-scan --format '" + format + "\\n' '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out.substr(0, out.find('\n'));
}

// Family, style and PostScript name as fontconfig reads them of the
// machine's fonts, which fc-scan shows.
TEST_F(FontImport, NamesFamilyStyleAndPostScriptNameAsFontconfigDoes) {
  const struct {
    const char* path;
    unsigned format;
    const char* version;  // as the font writes it
  } cases[] = {
      {kDejaVuSans, kTTF, "Version 2.37"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf", kTTF, "Version 2.37"},
      {kNimbusRomanOTF, kOTF, "Version 1.00"},
      {kNimbusRomanPFB, kPFB, "1.00"},
      {kNimbusMonoItalicPFA, kPFB, "1.00"},
      {"/usr/share/fonts/type1/urw-base35/P052-BoldItalic.t1", kPFB, "1.00"},
      {"/usr/share/fonts/type1/urw-base35/D050000L.t1", kPFB, "2.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto info = read(copy(c.path), c.format);
    EXPECT_EQ(fcScan("%{family[0]}|%{style[0]}|%{postscriptname}", c.path),
              info->text(g_fidFontFamily) + "|" + info->text(g_fidFontStyle) + "|" +
                  info->text(g_fidFontPostScriptName));
    EXPECT_EQ(0u, info->text(g_fidFormatVersion).find(c.version)) << info->text(g_fidFormatVersion);
    EXPECT_FALSE(info->has(g_fidReadProblems));
  }
}

// A metrics file names its font in its global keys, which its font's own
// names equal; it has no glyphs, so no picture.
TEST_F(FontImport, ReadsTheNamesOfAMetricsFile) {
  const std::string metrics = "/usr/share/fonts/type1/urw-base35/P052-BoldItalic.afm";
  const auto info = read(copy(metrics.c_str()), kAFM);
  EXPECT_EQ("Adobe Font Metrics", info->text(g_fidFileFormat));
  EXPECT_EQ("application/x-font-afm", info->text(g_fidFormatIdentifier));
  const std::string font = "/usr/share/fonts/type1/urw-base35/P052-BoldItalic.t1";
  EXPECT_EQ(fcScan("%{family[0]}|%{style[0]}|%{postscriptname}", font),
            info->text(g_fidFontFamily) + "|" + info->text(g_fidFontStyle) + "|" + info->text(g_fidFontPostScriptName));
  EXPECT_EQ("P052 Bold Italic", info->text(g_fidFontNames));
  EXPECT_EQ("1.00", info->text(g_fidFormatVersion));
  EXPECT_FALSE(info->has(g_fidThumbnail));
  EXPECT_FALSE(info->has(g_fidReadProblems));
  for (const std::string& other : {std::string("StartFontMetricsX 2.0\n"), std::string(" StartFontMetrics 2.0\n"),
                                   readFile(kNimbusMonoItalicPFA)}) {
    read(file(other), kAFM, kcomFailure);
  }
}

TEST_F(FontImport, SetsTheFieldsOfEachKindOfFont) {
  struct tCase {
    const char* name;
    std::string path;
    unsigned format;
    const char* fileFormat;
    const char* title;
    const char* fontNames;
    bool copyright;
  };
  const tCase cases[] = {
      {"TrueType", copy(kDejaVuSans), kTTF, "TrueType Font", "", "DejaVu Sans", true},
      {"OpenType", copy(kNimbusRomanOTF), kOTF, "OpenType Font", "", nullptr, true},
      {"PFB", copy(kNimbusRomanPFB), kPFB, "PostScript Type 1 Font", "NimbusRoman-Regular", "Nimbus Roman Regular",
       true},
      {"PFA", copy(kNimbusMonoItalicPFA), kPFB, "PostScript Type 1 Font", "NimbusMonoPS-Italic",
       "Nimbus Mono PS Italic", true},
      {"Windows font", file(neFont({{"FileDescription", "Test Sans"}, {"InternalName", "TSANS"}})), kFON,
       "Windows Font", "TSANS", "Test Sans", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = read(c.path, c.format);
    EXPECT_EQ(c.fileFormat, info->text(g_fidFileFormat));
    EXPECT_EQ(c.title, info->text(g_fidTitle));
    if (c.fontNames) {
      EXPECT_EQ(c.fontNames, info->text(g_fidFontNames));
    }
    EXPECT_EQ(c.copyright, info->has(g_fidCopyright));
  }
  const auto dejaVu = read(cases[0].path, kTTF);
  EXPECT_EQ("font/x-font-ttf", dejaVu->text(g_fidFormatIdentifier));
  EXPECT_EQ("DejaVu fonts team", dejaVu->text(g_fidManufacturer));
  EXPECT_FALSE(dejaVu->text(g_fidUsageTerms).empty());
  EXPECT_FALSE(dejaVu->has(g_fidSubject));
}

TEST_F(FontImport, SetsTheDesignerAndLicenceOfANameTable) {
  const auto info = read(file(sfntWithNames({{1, 0, 0, 9, "A Designer"},
                                             {1, 0, 0, 12, "https://designer.example"},
                                             {1, 0, 0, 13, "Free to use"},
                                             {1, 0, 0, 10, "A test font"}})),
                         kTTF);
  EXPECT_EQ("A Designer", info->text(g_fidAuthor));
  EXPECT_EQ("https://designer.example", info->text(g_fidAuthorWeb));
  EXPECT_EQ("Free to use", info->text(g_fidUsageTerms));
  EXPECT_EQ("A test font", info->text(g_fidDescription));
}

TEST_F(FontImport, DrawsTheDefaultThumbnailAsTheSizeAsks) {
  const auto info = read(copy(kDejaVuSans), kTTF);
  ASSERT_TRUE(info->has(g_fidThumbnail));
  const tPicture picture = pictureOf(info->pixmap(g_fidThumbnail));
  // A font of 256 / 12 = 21 pixels, lines of 31, four line heights.
  EXPECT_EQ(8u, picture.depth);
  EXPECT_EQ(256u, picture.width);
  EXPECT_EQ(124u, picture.height);
  EXPECT_GT(darkest(picture), 200);

  options.setOptionIntegerValue(oidThumbnailSize, 120);
  const tPicture small = pictureOf(read(copy(kDejaVuSans), kTTF)->pixmap(g_fidThumbnail));
  EXPECT_EQ(120u, small.width);
  EXPECT_EQ(4u * 15, small.height);
}

TEST_F(FontImport, DrawsEachFontInItsOwnShapes) {
  struct tCase {
    std::string path;
    unsigned format;
  };
  const tCase cases[] = {{copy(kDejaVuSans), kTTF},
                         {copy(kDejaVuSerifBoldItalic), kTTF},
                         {copy(kNimbusRomanOTF), kOTF},
                         {copy(kNimbusMonoItalicPFA), kPFB}};
  std::vector<std::vector<u8>> drawn;
  for (const tCase& c : cases) {
    const auto info = read(c.path, c.format);
    ASSERT_TRUE(info->has(g_fidThumbnail)) << c.path;
    drawn.push_back(pictureOf(info->pixmap(g_fidThumbnail)).pixels);
  }
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_NE(drawn[i], drawn[j]) << i << " and " << j;
  // The same face as PFB draws as its OpenType form does.
  const auto pfb = read(copy(kNimbusRomanPFB), kPFB);
  ASSERT_TRUE(pfb->has(g_fidThumbnail));
  EXPECT_EQ(drawn[2], pictureOf(pfb->pixmap(g_fidThumbnail)).pixels);
}

TEST_F(FontImport, TakesColourTextAndSizeFromTheStoredSettings) {
  const std::string font = copy(kDejaVuSans);
  const tPicture standard = pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail));

  CFontFormatParameters blue;
  blue.colour = 0xFF0000FF;
  store("ttf", blue);
  EXPECT_EQ(24u, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).depth);

  CFontFormatParameters halfGray;
  halfGray.colour = 0x80808080;
  store("ttf", halfGray);
  const tPicture faint = pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail));
  EXPECT_EQ(8u, faint.depth);
  EXPECT_LT(darkest(faint), darkest(standard) / 2 + 8);

  CFontFormatParameters emptyText;
  emptyText.text = CXString();
  store("ttf", emptyText);
  EXPECT_EQ(standard.pixels, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).pixels);

  CFontFormatParameters oneLine;
  oneLine.text = CXString("Aa");
  store("ttf", oneLine);
  EXPECT_EQ(2u * 31, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).height);

  // Settings of another format, and of the extension no format has, change
  // nothing.
  store("otf", blue);
  EXPECT_EQ(standard.pixels, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).pixels);
  store("dfont", blue);
  EXPECT_EQ(standard.pixels, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).pixels);
}

TEST_F(FontImport, FallsBackToTheDefaultsForSettingsItCannotRead) {
  const std::string font = copy(kDejaVuSans);
  const tPicture standard = pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail));
  const std::string broken[] = {"", "not a pack", std::string(64, '\xFF')};
  for (const std::string& bytes : broken) {
    options.binaries[CMemoryOptions::key(kSettingsOption)] = bytes;
    EXPECT_EQ(standard.pixels, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).pixels);
  }
}

TEST_F(FontImport, DrawsThePreviewAtTheConfiguredSize) {
  const std::string font = copy(kDejaVuSans);
  const CInterfacePtr<IPixmap> standard = preview(font, kTTF);
  ASSERT_TRUE(standard);
  const tPicture large = pictureOf(standard);
  // 72 pixels, three lines 160 % apart: wider and higher than the text.
  EXPECT_GT(large.width, 400u);
  EXPECT_GT(large.height, 3u * 72);

  CFontFormatParameters small;
  small.size = 24;
  store("ttf", small);
  const tPicture smaller = pictureOf(preview(font, kTTF));
  EXPECT_LT(smaller.width, large.width / 2);
  EXPECT_LT(smaller.height, large.height / 2);

  // A thumbnail size of 0 makes the thumbnail the preview.
  options.setOptionIntegerValue(oidThumbnailSize, 0);
  EXPECT_EQ(smaller.pixels, pictureOf(read(font, kTTF)->pixmap(g_fidThumbnail)).pixels);

  CFontFormatParameters huge;
  huge.size = 1u << 30;
  store("ttf", huge);
  EXPECT_FALSE(preview(font, kTTF));
}

TEST_F(FontImport, AnswersPreviewsOfOtherTypesWithoutReadingTheFile) {
  CTestFileAsset asset(copy(kDejaVuSans));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, kTTF, IID_IUnknown, 10, 10, &out));
  EXPECT_EQ(0u, asset.dataStreamOpens());
  EXPECT_EQ(nullptr, out);
}

TEST_F(FontImport, RefusesWhatIsNotAFontOfTheFormat) {
  const std::string dejaVu = copy(kDejaVuSans), otf = copy(kNimbusRomanOTF), text = file("plain text, no font");
  struct tCase {
    const char* name;
    std::string path;
    unsigned format;
  };
  const tCase cases[] = {
      {"OpenType as TrueType", otf, kTTF}, {"TrueType as OpenType", dejaVu, kOTF}, {"text as TrueType", text, kTTF},
      {"text as Type 1", text, kPFB},      {"text as Windows font", text, kFON},  {"a format past the table", dejaVu, 4},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = read(c.path, c.format, kcomFailure);
    EXPECT_EQ(0u, info->count());
    EXPECT_FALSE(preview(c.path, c.format));
  }
  CTestFileAsset asset(dejaVu);
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(&asset, kTTF, nullptr));
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(nullptr, kTTF, information().get()));
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, kTTF, IID_IPixmap, 0, 0, nullptr));
}

TEST_F(FontImport, GivesOnlyTheFileFormatOfFontsItCannotOpenOrDraw) {
  std::string cut = readFile(kDejaVuSans).substr(0, 40);
  std::string noGlyphs = sfntWithNames({{1, 0, 0, 4, "Only Names"}});
  struct tCase {
    const char* name;
    std::string path;
    unsigned format;
    const char* fileFormat;
    bool fontNames;
  };
  const tCase cases[] = {
      {"PE file named .fon", file(peFile()), kFON, "Windows Bitmap Font", false},
      {"cut TrueType", file(cut), kTTF, "TrueType Font", false},
      {"names without glyphs", file(noGlyphs), kTTF, "TrueType Font", true},
      {"Windows font FreeType cannot draw", file(neFont({{"FileDescription", "X"}})), kFON, "Windows Font", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = read(c.path, c.format);
    EXPECT_EQ(c.fileFormat, info->text(g_fidFileFormat));
    EXPECT_EQ(c.fontNames, info->has(g_fidFontNames));
    EXPECT_FALSE(info->has(g_fidThumbnail));
    EXPECT_FALSE(preview(c.path, c.format));
    // Each began as a font of its format: what could not be read is told.
    EXPECT_EQ(0u, info->text(g_fidReadProblems).find("Font: ")) << info->text(g_fidReadProblems);
  }
}

// Cut and bit-flipped copies of real fonts: each keeps its format and
// tells what could not be read, none crashes the reader.
TEST_F(FontImport, TellsWhatItCannotReadOfDamagedFonts) {
  const std::string dejaVu = readFile(kDejaVuSans), nimbus = readFile(kNimbusRomanPFB);
  std::string flipped = dejaVu;
  // The name table's record offsets: the names point past the file.
  for (size_t at = 12; at < 12 + 16 * 20 && at + 16 <= flipped.size(); at += 16) {
    if (flipped.compare(at, 4, "name") == 0) flipped[at + 8] = char(0x7F);
  }
  const struct {
    const char* name;
    std::string bytes;
    unsigned format;
    const char* fileFormat;
  } cases[] = {
      {"TrueType cut in its tables", dejaVu.substr(0, dejaVu.size() / 3), kTTF, "TrueType Font"},
      {"TrueType with its name table moved away", flipped, kTTF, "TrueType Font"},
      {"TrueType cut in its directory", dejaVu.substr(0, 100), kTTF, "TrueType Font"},
      {"PFB cut in its clear text", nimbus.substr(0, 200), kPFB, "PostScript Type 1 Font"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = read(file(c.bytes), c.format);
    EXPECT_EQ(c.fileFormat, info->text(g_fidFileFormat));
    EXPECT_EQ(0u, info->text(g_fidReadProblems).find("Font: ")) << info->text(g_fidReadProblems);
  }
}

// A PFB file's segments as the 'POST' resources of a font suitcase's
// printer font: from 501 on, each the segment kind, a zero byte and the
// segment's bytes.
std::vector<rsrc_builder::tResource> postResourcesOf(const std::string& pfb) {
  std::vector<rsrc_builder::tResource> resources;
  size_t at = 0;
  int16_t id = 501;
  while (at + 2 <= pfb.size() && u8(pfb[at]) == 0x80 && pfb[at + 1] != 3) {
    const size_t length = size_t(u8(pfb[at + 2])) | size_t(u8(pfb[at + 3])) << 8 | size_t(u8(pfb[at + 4])) << 16 |
                          size_t(u8(pfb[at + 5])) << 24;
    resources.push_back({"POST", id++, "", std::string{pfb[at + 1], '\0'} + pfb.substr(at + 6, length)});
    at += 6 + length;
  }
  resources.push_back({"POST", id, "", std::string("\5\0", 2)});
  return resources;
}

TEST_F(FontImport, ReadsFontsKeptInResources) {
  const std::string dejaVu = readFile(kDejaVuSans), nimbus = readFile(kNimbusRomanOTF);
  const std::string pfb = readFile(kNimbusRomanPFB);
  std::vector<rsrc_builder::tResource> missingSegment = postResourcesOf(pfb);
  missingSegment[1].id = 600;
  struct tCase {
    const char* name;
    std::string data;
    std::vector<rsrc_builder::tResource> fork;
    unsigned format;
    const char* fontNames;
  };
  const tCase cases[] = {
      {"two 'sfnt' resources: the first font", "", {{"sfnt", 128, "", dejaVu}, {"sfnt", 129, "", nimbus}}, kTTF,
       "DejaVu Sans"},
      {"an OpenType 'sfnt' resource", "", {{"sfnt", 128, "", nimbus}}, kOTF, nullptr},
      {"a resource file in the data fork", rsrc_builder::forkBytes({{"sfnt", 256, "DejaVu Sans", dejaVu}}), {}, kTTF,
       "DejaVu Sans"},
      {"'POST' resources", "", postResourcesOf(pfb), kPFB, "Nimbus Roman Regular"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.data);
    if (!c.fork.empty()) folder.writeFile(std::to_string(files) + ".rsrc", rsrc_builder::forkBytes(c.fork));
    const auto info = read(path, c.format);
    EXPECT_FALSE(info->text(g_fidFileFormat).empty());
    if (c.fontNames) {
      EXPECT_EQ(c.fontNames, info->text(g_fidFontNames));
    }
    EXPECT_TRUE(info->has(g_fidCopyright));
    EXPECT_TRUE(info->has(g_fidThumbnail));
  }
  // Drawn from the first resource as from the font file itself.
  const std::string suitcase = file("");
  folder.writeFile(std::to_string(files) + ".rsrc",
                   rsrc_builder::forkBytes({{"sfnt", 128, "", dejaVu}, {"sfnt", 129, "", nimbus}}));
  EXPECT_EQ(pictureOf(read(copy(kDejaVuSans), kTTF)->pixmap(g_fidThumbnail)).pixels,
            pictureOf(read(suitcase, kTTF)->pixmap(g_fidThumbnail)).pixels);
  EXPECT_TRUE(preview(suitcase, kTTF));

  // A printer font missing a segment is a Type 1 font that does not open.
  const std::string broken = file("");
  folder.writeFile(std::to_string(files) + ".rsrc", rsrc_builder::forkBytes(missingSegment));
  const auto info = read(broken, kPFB);
  EXPECT_EQ("PostScript Type 1 Font", info->text(g_fidFileFormat));
  EXPECT_FALSE(info->has(g_fidFontNames));
  // Resources of another kind are no font.
  const std::string other = file("");
  folder.writeFile(std::to_string(files) + ".rsrc", rsrc_builder::forkBytes({{"STR ", 128, "", "text"}}));
  for (unsigned format : {kTTF, kOTF, kPFB}) read(other, format, kcomFailure);
}

}  // namespace font_import_test
