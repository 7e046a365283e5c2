// The DirectDraw Surface filter plug-in, made by class ID as the filter
// manager makes it, over files the tests lay out: the fields, the formats
// converted row by row (masks, luminance, Direct3D 10 formats, half and
// single floats, packed YUV and RGB pairs), the formats without a pixmap,
// and damaged files.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "DDSReader.h"
#include "DdsFile.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "RasterFilterTest.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace dds_import_test {

using namespace dds_test;

// {21DBC021-F407-45E6-8CC1-825B61AA2061}
constexpr _GUID kDdsImportClass = {0x21DBC021, 0xF407, 0x45E6, {0x8C, 0xC1, 0x82, 0x5B, 0x61, 0xAA, 0x20, 0x61}};

// Flags of the pixel format, combined with `|`: colour with alpha is 0x41. They take the place of
// the 0x4 that `tDds` sets for files with a four-letter code.
enum : u32 { kRGB = 0x40, kAlphaPixels = 0x1, kAlphaOnly = 0x2, kLuminance = 0x20000, kYUV = 0x200 };

class DdsImport : public RasterFilterTest {
 protected:
  DdsImport() : RasterFilterTest(DDS_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kDdsImportClass) {}

  tRasterPicture pictureOf(const tDds& dds) { return picture(preview(dds.file())); }
};

TEST_F(DdsImport, ReadsTheFieldsOfATexture) {
  tDds dds = tDds::withMasks(kRGB | kAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  dds.width = 512, dds.height = 256;
  // The full 512 x 256 x 4 bytes are there, so the thumbnail can be made and no read problem is
  // recorded.
  dds.data = std::string(512 * 256 * 4, '\x40');
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(dds.file(), info));
  EXPECT_EQ("DirectDraw Surface", info->text(g_fidFileFormat));
  EXPECT_EQ("image/dds", info->text(g_fidFormatIdentifier));
  // The file is laid out without a resolution, so 72 pixels per inch is expected, and the size
  // fields are in inches: 512 / 72 is about 7.11.
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(512 / 72.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(256 / 72.0, info->real(g_fidHeight));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_NE(nullptr, static_cast<IPixmap*>(info->pixmap(g_fidThumbnail)));
  EXPECT_FALSE(info->has(g_fidReadProblems));

  tDds grey = tDds::withMasks(kLuminance, 8, 0xFF, 0, 0, 0);
  // The default 4 x 4 size at 8 bits needs 16 bytes. The luminance flag is what turns the expected
  // colour mode from 2 to 1.
  grey.data = std::string(16, '\0');
  info = information();
  ASSERT_EQ(kcomSuccess, readBytes(grey.file(), info));
  EXPECT_EQ(1, info->integer(g_fidColorMode));

  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  // Starts at 0, so the 1 expected below can come only from the call.
  int priority = 0;
  ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(0, &priority));
  EXPECT_EQ(1, priority);
}

TEST_F(DdsImport, EachRowFormatHasItsOutput) {
  // Takes the description by value and makes it one row high, so that the expected bytes of a case
  // are just one or two pixels.
  const auto sized = [](tDds dds, u32 width, std::string data) {
    dds.width = width, dds.height = 1, dds.data = std::move(data);
    return dds;
  };
  const auto half = [](u16 v) { return le16(v); };
  // The expected output 127, 255, 0, 0 shows the rule for floats: 0.5 x 255 = 127.5 is rounded
  // down, values above 1 are capped, and negative values and NaN become 0.
  const std::string halves = half(0x3800) + half(0x4000) + half(0xBC00) + half(0x7E00);  // 0.5, 2, -1, NaN
  // The same four values in single precision, so both float formats share one expected output.
  const std::string floats = floatBytes(0.5f) + floatBytes(2.0f) + floatBytes(-1.0f) + floatBytes(std::nanf(""));
  // Grey comes out inverted while alpha is kept: 0x30 gives 255 - 48 = 0xCF, and an alpha-only
  // pixel has 255, the inverted 0, before its alpha. Colour channels that a format lacks are 255,
  // as in the 16-16 and one-half cases. 16-bit channels keep their high byte, and signed bytes are
  // moved up by 128, so 0x80 gives 0 and 0x10 gives 0x90.
  const struct {
    const char* what;
    // A code can also be a small number: "o\0\0\0" stands for 111, the letter's value in the low
    // byte and zeros above it. The literal's own terminator makes up the fifth character that
    // `withCode` wants.
    tDds dds;
    unsigned bits;
    // For Y 100, U 90, V 160 red is 100 + 1.402 x 32 = 144.9, green 90.2 and blue 100 - 1.772 x 38
    // = 32.7, all rounded down. In the paired formats two pixels share the chroma, or the red and
    // blue, and differ in Y or green: bytes 1, 2, 3, 4 under GRGB give 1, 2, 3 and 1, 4, 3.
    tBytes pixels;
  } cases[] = {
      {"32-bit masks",
       sized(tDds::withMasks(kRGB | kAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 1, bytes({30, 20, 10, 40})),
       32,
       {10, 20, 30, 40}},
      {"5-6-5 without alpha",
       sized(tDds::withMasks(kRGB, 16, 0xF800, 0x07E0, 0x001F, 0), 1, le16(0xF81F)),
       24,
       {255, 0, 255}},
      {"L8", sized(tDds::withMasks(kLuminance, 8, 0xFF, 0, 0, 0), 1, bytes({0x30})), 8, {0xCF}},
      {"A8L8",
       sized(tDds::withMasks(kLuminance | kAlphaPixels, 16, 0xFF, 0, 0, 0xFF00), 1, bytes({0x30, 0x80})),
       16,
       {0xCF, 0x80}},
      {"alpha only", sized(tDds::withMasks(kAlphaOnly, 8, 0, 0, 0, 0xFF), 1, bytes({0x40})), 16, {255, 0x40}},
      {"YUV masks",
       sized(tDds::withMasks(kYUV, 24, 0xFF, 0xFF00, 0xFF0000, 0), 1, bytes({100, 90, 160})),
       24,
       {144, 90, 32}},
      {"D3D10 28", sized(tDds::withExtension(28), 1, bytes({10, 20, 30, 40})), 32, {10, 20, 30, 40}},
      {"D3D10 24 (10-10-10-2)",
       sized(tDds::withExtension(24), 1, le32(0xC0000000u | 512u << 20 | 0x3FF)),
       32,
       {255, 0, 128, 255}},
      {"D3D10 35 (16-16)", sized(tDds::withExtension(35), 1, le16(0xAB00) + le16(0x1200)), 24, {0xAB, 0x12, 255}},
      {"D3D10 65 (A8)", sized(tDds::withExtension(65), 1, bytes({0x40})), 16, {255, 0x40}},
      {"D3D10 85 (5-6-5)", sized(tDds::withExtension(85), 1, le16(0x07E0)), 24, {0, 255, 0}},
      {"D3D10 10 (four halves)", sized(tDds::withExtension(10), 1, halves), 32, {127, 255, 0, 0}},
      {"D3D10 2 (four floats)", sized(tDds::withExtension(2), 1, floats), 32, {127, 255, 0, 0}},
      {"one half", sized(tDds::withCode("o\0\0\0"), 1, half(0x3800)), 24, {127, 255, 255}},
      {"two floats", sized(tDds::withCode("s\0\0\0"), 1, floatBytes(1.0f) + floatBytes(0.25f)), 24, {255, 63, 255}},
      {"16-bit RGBA",
       sized(tDds::withCode("$\0\0\0"), 1, le16(0x1234) + le16(0x5678) + le16(0x9ABC) + le16(0xFF00)),
       32,
       {0x12, 0x56, 0x9A, 0xFF}},
      {"signed pairs", sized(tDds::withCode("u\0\0\0"), 1, bytes({0x80, 0x10})), 24, {0, 0x90, 255}},
      {"YUY2", sized(tDds::withCode("YUY2"), 2, bytes({100, 90, 200, 160})), 24, {144, 90, 32, 244, 190, 132}},
      {"UYVY", sized(tDds::withCode("UYVY"), 2, bytes({90, 100, 160, 200})), 24, {144, 90, 32, 244, 190, 132}},
      {"GRGB", sized(tDds::withCode("GRGB"), 2, bytes({1, 2, 3, 4})), 24, {1, 2, 3, 1, 4, 3}},
      {"RGBG", sized(tDds::withCode("RGBG"), 2, bytes({2, 1, 4, 3})), 24, {1, 2, 3, 1, 4, 3}},
  };
  for (const auto& c : cases) {
    const tRasterPicture got = pictureOf(c.dds);
    // Depth and pixels are expected, not asserted, so one failing format does not hide the rest of
    // the table.
    EXPECT_EQ(c.bits, got.bits) << c.what;
    EXPECT_EQ(c.pixels, got.pixels) << c.what;
  }
}

TEST_F(DdsImport, AnOddRightEdgeOfAPairedFormatWritesTheLastPixelAlone) {
  for (const char* format : {"YUY2", "UYVY"}) {
    // `withCode` needs a literal, so the loop's pointer only selects between two calls.
    const bool yuy2 = format[0] == 'Y';
    tDds dds = yuy2 ? tDds::withCode("YUY2") : tDds::withCode("UYVY");
    dds.width = 3, dds.height = 1;
    // Two pairs: an odd width still stores its last pixel's pair whole.
    dds.data = yuy2 ? bytes({10, 128, 20, 128, 30, 128, 40, 128}) : bytes({128, 10, 128, 20, 128, 30, 128, 40});
    const CInterfacePtr<IPixmap> pixmap = preview(dds.file());
    ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap)) << format;
    // One 24-bit pixel fills three bytes. The fourth is a guard that must still be 0xEE
    // afterwards.
    tBytes out(4, 0xEE);
    // The rectangle from x 2 up to but not including 3 is the last pixel, the first half of the
    // second pair. With neutral chroma 128 its Y of 30 gives 30, 30, 30, and the pair's other Y,
    // 40, must not be written.
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(2, 0, 3, 1, 3, out.data())) << format;
    EXPECT_EQ((tBytes{30, 30, 30, 0xEE}), out) << format;
  }
}

TEST_F(DdsImport, FormatsWithoutAPixmapAreRefused) {
  tDds unknownExtension = tDds::withExtension(87);
  // 64 bytes are enough for 4 x 4 pixels at 32 bits, so the refusals in this test come from the
  // format and not from missing data.
  unknownExtension.data = std::string(64, '\0');
  tDds fourBits = tDds::withMasks(kRGB, 4, 0x8, 0x4, 0x2, 0);
  fourBits.data = std::string(64, '\0');
  tDds twelveBits = tDds::withMasks(kRGB, 12, 0xF00, 0xF0, 0xF, 0);
  twelveBits.data = std::string(64, '\0');
  tDds unknownCode = tDds::withCode("ABCD");
  unknownCode.data = std::string(64, '\0');
  for (const tDds* dds : {&unknownExtension, &fourBits, &twelveBits, &unknownCode}) {
    const std::string path = newFile(dds->file());
    CRecordingAssetInformation* info = information();
    ASSERT_EQ(kcomSuccess, readFileInto(path, info));
    // An unsupported format is not a damaged file: the size is still recorded, and there is
    // neither a thumbnail nor a read problem.
    EXPECT_TRUE(info->has(g_fidWidth));
    EXPECT_FALSE(info->has(g_fidThumbnail));
    EXPECT_FALSE(info->has(g_fidReadProblems));
    tResultCode result = kcomSuccess;
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(previewOfFile(path, 0, &result)));
    EXPECT_EQ(kcomFailure, result);
    // Asking for a preview, unlike reading the fields, does leave an error.
    EXPECT_EQ(8000u, takeError());
    // The reader itself refuses the interface.
    CTestFileAsset asset(path);
    CDDSReader* reader = CDDSReader::newReader();
    ASSERT_EQ(1, reader->initialize(&asset));
    // A value other than null shows that the refused call clears its output. It is only compared,
    // never followed.
    IPixmap* pixmap = reinterpret_cast<IPixmap*>(1);
    EXPECT_EQ(kcomNoInterface, reader->getPixmap(&pixmap));
    EXPECT_EQ(nullptr, pixmap);
    // The reader is held by a plain pointer, so its reference is given back by hand.
    reader->ExternalRelease();
  }
}

TEST_F(DdsImport, DamagedFilesFailWithAnErrorAndReadNothingOutsideTheStream) {
  tDds whole = tDds::withMasks(kRGB | kAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  whole.data = std::string(4 * 4 * 4, '\x22');
  tDds wrongSize = whole;
  std::string wrongSizeFile = wrongSize.file();
  // Byte 4 is the low byte of the header size, which follows "DDS ": 124 becomes 100.
  wrongSizeFile[4] = 100;
  tDds noExtension = tDds::withExtension(28);
  // The complete header would be 148 bytes, so the cut at 140 falls inside the extension, after
  // the first 128.
  const std::string noExtensionFile = noExtension.file().substr(0, 140);
  tDds zeroWidth = whole;
  zeroWidth.width = 0;
  tDds cutRows = whole;
  // A row is 4 x 4 = 16 bytes, so two of the four rows remain.
  cutRows.data.resize(2 * 16);
  tDds cutBlocks = tDds::withCode("DXT1");
  cutBlocks.width = cutBlocks.height = 8;
  // 8 x 8 pixels need four blocks of 8 bytes, and the last one is missing.
  cutBlocks.data = std::string(3 * 8, '\x11');
  tDds hugeBlocks = tDds::withCode("DXT5");
  // Rounded up, each side has 2^30 blocks. 2^60 blocks of 16 bytes make 2^64, which wraps to 0 in
  // 64 bits, and a needed size of 0 would seem to fit any stream.
  hugeBlocks.width = hugeBlocks.height = 0xFFFFFFFFu;
  hugeBlocks.data = std::string(64, '\x11');
  tDds hugeRows = whole;
  // Nearly 2^32 x 2^32 pixels of 4 bytes come close to 2^66, also beyond 64 bits.
  hugeRows.width = hugeRows.height = 0xFFFFFFFFu;
  // The first four files must give no size at all, even the one with all 128 header bytes but
  // nothing after them. The last four have a readable header, so their size is recorded together
  // with a read problem.
  const struct {
    const char* what;
    std::string file;
    bool described;  // whether the header gives a size
    bool told;       // whether the record tells a read problem
  } cases[] = {
      {"128 bytes", whole.file().substr(0, 128), false, false},
      {"a header size of 100", wrongSizeFile, false, false},
      {"an extension header cut short", noExtensionFile, false, false},
      {"a zero width", zeroWidth.file(), false, false},
      {"rows cut short", cutRows.file(), true, true},
      {"blocks cut short", cutBlocks.file(), true, true},
      {"blocks whose count overflows", hugeBlocks.file(), true, true},
      {"rows whose size overflows", hugeRows.file(), true, true},
  };
  for (const auto& c : cases) {
    CRecordingAssetInformation* info = information();
    // Damage after the signature does not fail the read: the file is still recognised and its
    // format recorded.
    ASSERT_EQ(kcomSuccess, readBytes(c.file, info)) << c.what;
    EXPECT_TRUE(info->has(g_fidFileFormat)) << c.what;
    EXPECT_EQ(c.described, info->has(g_fidWidth)) << c.what;
    EXPECT_FALSE(info->has(g_fidThumbnail)) << c.what;
    EXPECT_EQ(c.told, info->has(g_fidReadProblems)) << c.what;
    // Reading the fields leaves no error, while the preview of the same bytes must leave 8000,
    // whether it fails at once or when its pixels are fetched.
    EXPECT_EQ(0u, takeError()) << c.what;
    tResultCode result = kcomSuccess;
    const CInterfacePtr<IPixmap> pixmap = preview(c.file, 0, &result);
    if (pixmap) {
      // Rows the stream holds are delivered; the image whole is not.
      EXPECT_TRUE(picture(pixmap).pixels.empty()) << c.what;
    } else {
      EXPECT_EQ(kcomFailure, result) << c.what;
    }
    EXPECT_EQ(8000u, takeError()) << c.what;
  }
  // Not a DDS file at all.
  CRecordingAssetInformation* info = information();
  // Dropping the space after "DDS" breaks the signature, so here the read itself fails and not one
  // field is set.
  EXPECT_EQ(kcomFailure, readBytes("DDS" + whole.file().substr(4), info));
  EXPECT_EQ(0u, info->count());
}

// A file of another format (here a JPEG's first bytes) gets no preview and
// leaves no error: the filter manager asks the next filter, whose answer
// must not carry this one's error.
TEST_F(DdsImport, AFileOfAnotherFormatLeavesNoError) {
  tResultCode result = kcomSuccess;
  // With 604 bytes the file is longer than either form of the DDS header, so it is its first bytes
  // that rule it out, not its length.
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(std::string("\xFF\xD8\xFF\xE0") + std::string(600, '\0'), 0, &result)));
  EXPECT_EQ(kcomFailure, result);
  EXPECT_EQ(0u, takeError());
}

}  // namespace dds_import_test
