// The plain-text filter plug-in, built as every filter is and created
// through the component registry by class ID: its interfaces and formats,
// which assets it takes, the fields, text and thumbnail it reads with each
// setting, its previews, and a text too large for memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "CFreeTypeUtilities.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPlainTextOptions.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "ReadingFilterInterfaces.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TestUnknown.h"
#include "TextAssets.h"
#include "comRegistry.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"

namespace text_import_test {

// {E61BAAC2-978F-47E3-A09B-0DBCA2366F21}
constexpr _GUID kTextImportClass = {0xE61BAAC2, 0x978F, 0x47E3, {0xA0, 0x9B, 0x0D, 0xBC, 0xA2, 0x36, 0x6F, 0x21}};

// The tests measure this face's ascender at size 12 to bound the rows where the first line's ink
// may begin.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Takes over the string: it is copied to UTF-8 and then disposed of, so callers may reuse their
// pointer for the next call but must not read through it again.
std::string takeUTF8(unsigned short* units) {
  const std::string text = utf8Of(CXString(units));
  uStringDispose(units);
  return text;
}

// The alphabet over and over, so that text cut at the wrong place or joined wrongly differs from
// what is expected.
std::string letters(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += char('a' + i % 26);
  return text;
}

// Gives each test a newly created filter that has been initialized with the fixture's own host and
// options. Tests change the options between reads of the same filter, so they also check that a
// setting takes effect at the next read without another initialize.
class TextImport : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    // The string cache the base library's start makes in the application;
    // the plug-in's texts load through the DOM of the core components.
    ASSERT_EQ(1, xStringInit());
    // Both modules have to be registered before CoCreateInstance can find the class by its ID. A
    // failed ASSERT in SetUp keeps the test's body from running with a null filter.
    const osFileSpec plugIn(TEXT_IMPORT_MODULE), components(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kTextImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    // The filter object itself answers for the plug-in module; initialize hands it the host and
    // options that the reads depend on.
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&host, &options));
  }

  tResultCode read(IAssetAccess* asset, CRecordingAssetInformation* info) {
    return filter->readAssetInformation(asset, 0, info);
  }
  // The asset lives on the stack for this one call, under the extension "txt" and without a
  // Macintosh type.
  tResultCode read(const std::string& bytes, CRecordingAssetInformation* info) {
    CTextAsset asset(bytes, "txt");
    return read(&asset, info);
  }
  // A new recording for each read, so that a field found in it cannot come from an earlier case.
  std::unique_ptr<CRecordingAssetInformation> information() {
    return std::make_unique<CRecordingAssetInformation>(CRecordingAssetInformation::fieldsOf(filter));
  }

  // The first inked row and column of an 8-bit thumbnail (gray index above
  // 0); -1 when it is blank.
  static std::pair<int, int> firstInk(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    // One byte for each pixel and no padding between rows, which holds for 8-bit pixmaps only.
    std::vector<u8> pixels(size_t(width) * height);
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));
    // Row and column are found apart and need not belong to one pixel: ink at row 5, column 9 and
    // at row 7, column 3 gives {5, 3}. The row is set once, as rows are scanned downwards; the
    // column is the smallest of all rows.
    int row = -1, column = -1;
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        if (!pixels[size_t(y) * width + x]) continue;
        if (row < 0) row = int(y);
        if (column < 0 || int(x) < column) column = int(x);
      }
    }
    return {row, column};
  }

  // Declared before the filter, which was handed both: members are destroyed in reverse order, so
  // the filter's pointer goes first.
  CTestUnknown host;
  CMemoryOptions options;
  CInterfacePtr<IFilter1> filter;
};

TEST_F(TextImport, AnswersTheFilterInterfacesOfItsKindOnly) {
  expectReadingFilterInterfacesOnly(filter);
}

TEST_F(TextImport, NamesItsOneFormat) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(1u, count);
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(0, 0, &text));
  EXPECT_EQ("Plain Text", takeUTF8(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(0, &text));
  EXPECT_EQ("txt", takeUTF8(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(0, &text));
  EXPECT_EQ("TEXT", takeUTF8(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(0, &text));
  EXPECT_EQ("R*ch", takeUTF8(text));
  // The identifier is not part of IFilter1; it is asked of the same object through IFilter4.
  CInterfacePtr<IFilter4> identified;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identified)));
  ASSERT_EQ(kcomSuccess, identified->getIndSupportedFormatIdentifier(0, &text));
  EXPECT_EQ("text/plain", takeUTF8(text));
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &text));
  EXPECT_EQ("Plain Text Files", takeUTF8(text));
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  // The filter says that it has a setup, yet asking it to show the dialog answers
  // kcomNotImplemented. The test holds it to both answers.
  EXPECT_EQ(1, filter->hasSetup(0));
  int changed = 1;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(0, &changed));
}

TEST_F(TextImport, TakesTextByNameOrTypeAndByItsFirstKilobyte) {
  struct tCase {
    const char* name;
    std::string bytes;
    const char* extension;
    const char* macType;
    bool recognised;
  };
  // The first kilobyte is bytes 0 to 1023. A control byte at 1000 or at 1023, the last one looked
  // at, refuses the asset; at 1024, the first one past it, it does no harm.
  std::string controlInside(2000, 'x'), controlAfter(2000, 'x'), controlLast(2000, 'x');
  controlInside[1000] = '\x01';
  controlAfter[1024] = '\x01';
  controlLast[1023] = '\x01';
  // Name or type lets an asset in, in either letter case, and its bytes may still refuse it. The
  // PostScript signature has to be whole: "%!PS-Adob" lacks one letter of "%!PS-Adobe" and passes
  // as text. A byte-order mark excuses the zero and 0x01 bytes of wide units. Some literals are
  // split because a letter such as b right after \xFE would be read as another hex digit.
  const tCase cases[] = {
      {"x.dat of type TEXT", "printable text", "dat", "TEXT", true},
      {"type ttro", "printable text", "dat", "ttro", true},
      {"type in lower case", "printable text", "dat", "text", true},
      {"x.LOG", "a log line\n", "LOG", nullptr, true},
      {"neither name nor type", "printable text", "dat", "BINA", false},
      {"nothing to tell", "printable text", nullptr, nullptr, false},
      {"PDF", "%PDF-1.4\n", "txt", nullptr, false},
      {"PostScript", "%!PS-Adobe-3.0\n", "txt", nullptr, false},
      {"a short %!PS", "%!PS-Adob", "txt", nullptr, true},
      {"PJTF", "%JTF-1.0", "txt", nullptr, false},
      {"RTF", "{\\rtf1\\ansi plain words}", "txt", nullptr, false},
      {"RTF of type TEXT", "{\\rtf1\\ansi plain words}", "rtf", "TEXT", false},
      {"0x01 in the first kilobyte", controlInside, "txt", nullptr, false},
      {"0x01 as its last byte", controlLast, "txt", nullptr, false},
      {"0x01 after it", controlAfter, "txt", nullptr, true},
      {"0xFE without a mark",
       "a\xFE"
       "b",
       "txt", nullptr, false},
      {"0xFF without a mark", "a\xFF", "txt", nullptr, false},
      {"tabs and line breaks", "a\tb\r\nc\n", "txt", nullptr, true},
      {"UTF-16 with a mark",
       std::string("\xFF\xFE"
                   "a\0\x01\0",
                   6),
       "txt", nullptr, true},
      {"UTF-32 with a mark", std::string("\x00\x00\xFE\xFF\0\0\0a", 8), "txt", nullptr, true},
      {"UTF-16 without a mark", std::string("a\0b\0", 4), "txt", nullptr, false},
      {"empty", "", "txt", nullptr, false},
      {"one letter", "a", "txt", nullptr, true},
      {"XML", "<?xml version=\"1.0\"?>\n<a>text</a>\n", "txt", nullptr, false},
      // A web page is the web-page filter's, whatever its type says.
      {"a web page", "\n<!DOCTYPE html><html><body>text</body></html>", "html", "TEXT", false},
      {"text that mentions a tag", "see <html> in the manual", "txt", nullptr, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTextAsset asset(c.bytes, c.extension, c.macType);
    const std::unique_ptr<CRecordingAssetInformation> info = information();
    uerResetError();
    EXPECT_EQ(c.recognised ? kcomSuccess : kcomFailure, read(&asset, info.get()));
    EXPECT_EQ(c.recognised, info->has(g_fidFileFormat));
    void* preview = nullptr;
    // The preview has to reach the same verdict as the read, so that no asset is refused by one
    // and drawn by the other.
    EXPECT_EQ(c.recognised ? kcomSuccess : kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview));
    if (preview) static_cast<IPixmap*>(preview)->Release();
  }
}

// A text file has no pixel size: the thumbnail's square is no size of the
// file's, so no size or resolution is set.
TEST_F(TextImport, FillsItsFieldsWithoutASize) {
  const std::unique_ptr<CRecordingAssetInformation> info = information();
  ASSERT_EQ(kcomSuccess, read("a", info.get()));
  for (const _GUID* size : {&g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidWidth, &g_fidHeight}) {
    EXPECT_FALSE(info->has(*size));
  }
  EXPECT_TRUE(info->has(g_fidThumbnail));
  EXPECT_TRUE(info->has(g_fidColorMode));
  EXPECT_EQ(0, info->integer(g_fidColorMode));
  EXPECT_EQ("Plain Text", info->text(g_fidFileFormat));
  EXPECT_EQ("text/plain", info->text(g_fidFormatIdentifier));
  EXPECT_EQ("a", info->text(g_fidDocumentText));
}

TEST_F(TextImport, TheThumbnailShowsTheFirstLineFromItsBaseline) {
  // The test measures the face itself instead of fixing the ascender as a number, so the bound
  // follows the installed font.
  CFreeTypeUtilities face;
  u32 size = 0, ascender = 0;
  ASSERT_TRUE(face.initialize(CXString(kDejaVu)));
  ASSERT_TRUE(face.setFontSize(12, &size));
  ASSERT_TRUE(face.getAscender(&ascender));
  const std::unique_ptr<CRecordingAssetInformation> info = information();
  ASSERT_EQ(kcomSuccess, read("a", info.get()));
  const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
  // With no options set, the thumbnail is 8 bits deep and 1024 pixels square.
  EXPECT_EQ(std::vector<unsigned>({8, 1024, 1024}), std::vector<unsigned>({bits, width, height}));
  const auto [row, column] = firstInk(thumbnail);
  ASSERT_GE(row, 0) << "blank thumbnail";
  // The letter a stands on the baseline (row 18) and reaches up to its
  // x-height, below the ascender.
  EXPECT_GE(row, 18 - int(ascender));
  EXPECT_LT(row, 18);
  // The line starts at about column 8; the range leaves room for the letter's own side bearing and
  // its smoothed edge.
  EXPECT_GE(column, 7);
  EXPECT_LE(column, 10);
}

TEST_F(TextImport, TheSettingsDecideTheTextAndThePictureSize) {
  // Far longer than the default maximum of 16000 characters, so the default case shows the cut and
  // the all-text case shows that it is lifted.
  const std::string longText = letters(100000);
  struct tCase {
    const char* name;
    std::vector<std::pair<const _GUID*, int>> settings;
    std::string bytes;
    std::string text;  // "" for none
    unsigned side;
  };
  // Where settings meet, all text overrides a maximum, even 0, and switching the text off
  // overrides all text. Each line break comes out as one carriage return, whether it was CR LF or
  // LF: "a\n\nb" gives "a\r\rb", and ignoring empty lines turns "a\r\n\r\nb" into "a\rb". A
  // rendering size of 0 or below means no picture.
  const tCase cases[] = {
      {"the defaults", {}, longText, longText.substr(0, 16000), 1024},
      {"all text", {{&OID_PLAINTEXT_ALL_TEXT, 1}}, longText, longText, 1024},
      {"a maximum", {{&OID_PLAINTEXT_MAX_CHARS, 5}}, longText, "abcde", 1024},
      {"maximum 0", {{&OID_PLAINTEXT_MAX_CHARS, 0}}, longText, "", 1024},
      {"maximum 0 with all text", {{&OID_PLAINTEXT_MAX_CHARS, 0}, {&OID_PLAINTEXT_ALL_TEXT, 1}}, "abc", "abc", 1024},
      {"no text", {{&OID_PLAINTEXT_ADD_TEXT, 0}, {&OID_PLAINTEXT_ALL_TEXT, 1}}, "abc", "", 1024},
      {"empty lines ignored", {{&OID_PLAINTEXT_IGNORE_EMPTY_LINES, 1}}, "a\r\n\r\nb", "a\rb", 1024},
      {"empty lines kept", {}, "a\n\nb", "a\r\rb", 1024},
      {"a smaller picture", {{&OID_PLAINTEXT_RENDERING_SIZE, 256}}, "abc", "abc", 256},
      {"no picture", {{&OID_PLAINTEXT_RENDERING_SIZE, 0}}, "abc", "abc", 0},
      {"a negative size", {{&OID_PLAINTEXT_RENDERING_SIZE, -20}}, "abc", "abc", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The options outlive each case, so settings of the one before would leak into this one.
    options.integers.clear();
    for (const auto& [key, value] : c.settings) options.setOptionIntegerValue(*key, value);
    const std::unique_ptr<CRecordingAssetInformation> info = information();
    ASSERT_EQ(kcomSuccess, read(c.bytes, info.get()));
    // With no text to give, the field is left unset rather than set to an empty string.
    EXPECT_EQ(!c.text.empty(), info->has(g_fidDocumentText));
    EXPECT_EQ(c.text, info->text(g_fidDocumentText));
    const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    // No picture is not a failure: the read above succeeded and only the thumbnail is absent.
    ASSERT_EQ(c.side != 0, bool(thumbnail));
    if (!thumbnail) continue;
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(std::vector<unsigned>({c.side, c.side}), std::vector<unsigned>({width, height}));
  }
}

// The cataloger's thumbnail size (the filter options' thumbnail size) is
// what the thumbnail is drawn at, by the whole reduction of the rendering
// size that keeps it at least that large; the preview keeps the rendering
// size.
TEST_F(TextImport, TheThumbnailIsDrawnNoLargerThanTheThumbnailSizeNeeds) {
  struct tCase {
    int thumbnailSize;  // 0: not set
    int renderingSize;  // 0: the default
    unsigned side;
  };
  // The side is the rendering size divided by a whole number and rounded up. For 300 of 1024, a
  // third is 342 while a quarter, 256, would be too small; for 513 even half, 512, is too small,
  // so 1024 stays. For 256 of 1000, a third gives 334. A size of 1 gives 4, a reduction by 256 and
  // no further. A negative size counts as not set, and 2048 does not enlarge the picture.
  const tCase cases[] = {
      {0, 0, 1024},    {256, 0, 256}, {300, 0, 342}, {512, 0, 512},  {513, 0, 1024}, {2048, 0, 1024},
      {-5, 0, 1024},   {1, 0, 4},     {256, 256, 256}, {100, 256, 128}, {256, 1000, 334},
  };
  CFreeTypeUtilities face;
  u32 size = 0, ascender = 0;
  ASSERT_TRUE(face.initialize(CXString(kDejaVu)));
  ASSERT_TRUE(face.setFontSize(12, &size));
  ASSERT_TRUE(face.getAscender(&ascender));
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.thumbnailSize) + " of " + std::to_string(c.renderingSize));
    options.integers.clear();
    // A 0 in the table leaves the option out altogether instead of storing 0, since a stored
    // rendering size of 0 would mean no picture.
    if (c.thumbnailSize) options.setOptionIntegerValue(oidThumbnailSize, c.thumbnailSize);
    if (c.renderingSize) options.setOptionIntegerValue(OID_PLAINTEXT_RENDERING_SIZE, c.renderingSize);
    const std::unique_ptr<CRecordingAssetInformation> info = information();
    ASSERT_EQ(kcomSuccess, read("a first line\nand a second", info.get()));
    const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(std::vector<unsigned>({8, c.side, c.side}), std::vector<unsigned>({bits, width, height}));
    // The first line keeps its place, scaled: its ink begins between the
    // ascender and the baseline (row 18) from column 8 of the rendering
    // size's square.
    const unsigned drawn = c.renderingSize ? unsigned(c.renderingSize) : 1024;
    // The place is checked only for reductions below 4; beyond that the line's few rows shrink too
    // far for the bounds to tell much. A side of 342 is checked (1368 is more than 1024), one of
    // 256 is not.
    if (c.side * 4 > drawn) {
      const auto [row, column] = firstInk(thumbnail);
      // At half size the scale is 0.5, so the ink must begin no lower than row 9 and between
      // columns 2 and 6. The extra pixel on some bounds allows for rounding and for ink smeared by
      // the reduction.
      const double scale = double(c.side) / drawn;
      EXPECT_GE(row, int((18 - int(ascender)) * scale) - 1);
      EXPECT_LE(row, int(18 * scale));
      EXPECT_GE(column, int(7 * scale) - 1);
      EXPECT_LE(column, int(10 * scale) + 1);
    }

    void* preview = nullptr;
    CTextAsset asset("preview", "txt");
    // The preview is asked for at the thumbnail's side but has to come back at the rendering size,
    // with the thumbnail option still set.
    ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, c.side, c.side, &preview));
    const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
    // The smart pointer holds a reference of its own, so the one handed out by getPreview is given
    // back here.
    static_cast<IPixmap*>(preview)->Release();
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(std::vector<unsigned>({drawn, drawn}), std::vector<unsigned>({width, height}));
  }
}

TEST_F(TextImport, RefusedFieldsAreLeftOut) {
  // The loop takes the addresses of the field identifiers themselves, so comparing the pointer
  // below is enough to tell which one is refused.
  for (const _GUID* refused : {&g_fidDocumentText, &g_fidThumbnail}) {
    SCOPED_TRACE(utf8Of(CXString(*refused)));
    const std::unique_ptr<CRecordingAssetInformation> info = information();
    info->refuse(*refused);
    ASSERT_EQ(kcomSuccess, read("some text", info.get()));
    EXPECT_FALSE(info->has(*refused));
    // Refusing the text must not cost the thumbnail; only a refused thumbnail is absent.
    EXPECT_EQ(refused != &g_fidThumbnail, bool(info->pixmap(g_fidThumbnail)));
    EXPECT_TRUE(info->has(g_fidFileFormat));
  }
}

TEST_F(TextImport, PreviewsArePixmapsOfTheRenderingSize) {
  CTextAsset text("Preview text\nsecond line", "txt"), binary("\x01\x02", "txt");
  void* preview = nullptr;
  // The 50 by 60 asked for does not shape the result, which keeps the default square of 1024.
  ASSERT_EQ(kcomSuccess, filter->getPreview(&text, 0, IID_IPixmap, 50, 60, &preview));
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
  static_cast<IPixmap*>(preview)->Release();
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(std::vector<unsigned>({8, 1024, 1024}), std::vector<unsigned>({bits, width, height}));
  EXPECT_GE(firstInk(pixmap).first, 0);

  preview = nullptr;
  // A text the filter takes still yields nothing but a pixmap: another interface is answered with
  // kcomNotImplemented, whereas content it refuses is answered with kcomFailure. Neither call may
  // leave a pointer behind.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&text, 0, IID_IFieldSupport, 0, 0, &preview));
  EXPECT_EQ(kcomFailure, filter->getPreview(&binary, 0, IID_IPixmap, 0, 0, &preview));
  EXPECT_EQ(nullptr, preview);
}

TEST_F(TextImport, ATextTooLargeForMemoryLeavesError1000AndNoText) {
  // Without this the default maximum would cut the text to 16000 characters and the whole 4 GB
  // would not be asked for.
  options.setOptionIntegerValue(OID_PLAINTEXT_ALL_TEXT, 1);
  CHugeTextAsset asset;
  const std::unique_ptr<CRecordingAssetInformation> info = information();
  // Clears any error left from before, so that the 1000 taken below belongs to this read.
  uerResetError();
  // The asset begins with plain letters and is named "txt", so it is recognised and the read
  // succeeds. Running out of memory costs the text and the thumbnail, but the format stays
  // recorded.
  EXPECT_EQ(kcomSuccess, read(&asset, info.get()));
  EXPECT_EQ(1000u, takeError());
  EXPECT_FALSE(info->has(g_fidDocumentText));
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
  EXPECT_TRUE(info->has(g_fidFileFormat));
}

}  // namespace text_import_test
