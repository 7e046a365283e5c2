// The Photo CD filter plug-in created through the component registry by
// class ID: image packs that ImageMagick writes, their rotation byte and
// information record patched here, decoded and compared with ImageMagick's
// own reading of the samples; overview packs built here, whose pixels the
// conversion formula gives; the options that choose the preview and the
// thumbnail; and packs cut short.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// {74729BC1-510A-11D5-B555-0050BAEBA6C7}
constexpr _GUID kPhotoCdImportClass = {0x74729BC1, 0x510A, 0x11D5, {0xB5, 0x55, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1AD1AAB1-5BD2-11D5-B55E-0050BAEBA6C7}
constexpr _GUID kPreviewSizeOption = {0x1AD1AAB1, 0x5BD2, 0x11D5, {0xB5, 0x5E, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// A pack must be longer than this offset for the byte to be there; the tests patch it to turn the
// image.
constexpr size_t kRotationOffset = 194635;
constexpr unsigned kBaseWidth = 768, kBaseHeight = 512;

// A file that cannot be opened gives an empty string, which the callers' size checks then catch.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// True only when the program exits with 0. Its messages are discarded, so a failure shows up just
// as the false result.
bool run(const std::string& arguments) {
  return std::system((std::string(CONVERT_PROGRAM) + " " + arguments + " 2>/dev/null").c_str()) == 0;
}

// The conversion, written out independently of the filter's tables.
std::vector<u8> rgbOf(int y, int c1, int c2) {
  // Truncation comes before the clamp. Samples (200, 100, 180) give l = 271.68, d1 = -124.20 and
  // d2 = 78.32, so red 350.0 is clamped to 255, green 255.9 becomes 255 and blue 147.5 becomes
  // 147.
  const double l = 1.3584 * y, d1 = 2.2179 * (c1 - 156), d2 = 1.8215 * (c2 - 137);
  std::vector<u8> out;
  for (double v : {l + d2, l - 0.194 * d1 - 0.509 * d2, l + d1}) out.push_back(u8(std::clamp(std::trunc(v), 0.0, 255.0)));
  return out;
}

// An image pack of a blurred plasma that ImageMagick writes, made once.
const std::string& magickPack() {
  // Both statics live until the program ends, so the folder outlasts the first call and later
  // tests reuse the bytes without running ImageMagick again. The fixed seed keeps the picture the
  // same from run to run.
  static const TestFolder folder;
  static const std::string pack = [] {
    const std::string png = folder.path("source.png"), pcd = folder.path("source.pcd");
    EXPECT_TRUE(run("-size 768x512 -seed 7 plasma:fractal -blur 0x6 " + png));
    EXPECT_TRUE(run(png + " " + pcd));
    return fileBytes(pcd);
  }();
  return pack;
}

// The bytes are taken by value, so patching leaves the shared pack of magickPack untouched. The
// offset has to lie inside them.
std::string withByte(std::string bytes, size_t offset, u8 value) {
  bytes[offset] = char(value);
  return bytes;
}
// Exactly as many bytes are replaced as the text has, so everything behind it keeps its offset.
std::string withText(std::string bytes, size_t offset, const std::string& text) {
  bytes.replace(offset, text.size(), text);
  return bytes;
}

// An overview pack of `count` images, image i's samples all (luma, c1, c2)
// of `samples`[i].
std::string overviewPack(unsigned count, const std::vector<std::vector<u8>>& samples) {
  // Seven signature bytes and four zeros put the count at byte 11, where the filter reads it.
  std::string pack = "PCD_OPA" + std::string(4, '\0') + char(count);
  pack.resize(10240, '\0');
  for (unsigned i = 0; i < count; ++i) {
    // The sample sets repeat when there are more images than sets: with three sets, image 4 uses
    // set 1.
    const std::vector<u8>& s = samples[i % samples.size()];
    // One block is a pair of rows: 2 x 192 luma bytes and 96 of each chroma channel, 576 in all.
    // Sixty-four blocks make the 128 rows of an image, 36864 bytes.
    std::string block = std::string(384, char(s[0])) + std::string(96, char(s[1])) + std::string(96, char(s[2]));
    for (int k = 0; k < 64; ++k) pack += block;
  }
  return pack;
}

class PhotoCdImportTest : public FilterPlugInTest {
 protected:
  PhotoCdImportTest() : FilterPlugInTest(PHOTO_CD_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPhotoCdImportClass) {}

  // Writes the bytes to a file, reads it through the filter into a fresh recorder and checks the
  // result code. The recorder is returned after a failure too, so a test can look at what was set.
  CRecordingAssetInformation* readPack(const std::string& bytes, unsigned index = 0,
                                       tResultCode expected = kcomSuccess) {
    CRecordingAssetInformation* info = fresh();
    CTestFileAsset asset(folder.writeFile("image.pcd", bytes));
    EXPECT_EQ(expected, filter->readAssetInformation(&asset, index, info));
    return info;
  }
  CInterfacePtr<IPixmap> preview(const std::string& bytes, unsigned index = 0, tResultCode expected = kcomSuccess) {
    CTestFileAsset asset(folder.writeFile("preview.pcd", bytes));
    // Starting from null makes an expected failure come back as an empty pointer.
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(&asset, index, IID_IPixmap, 0, 0, &out));
    // The smart pointer takes its own reference before the one from getPreview is released; the
    // other way round the pixmap could be destroyed in between.
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
  // Returns the whole image as three bytes a pixel, rows top first and without padding, so pixel
  // (x, y) starts at (y * width + x) * 3. The pixmap must not be null.
  static std::string pixelsOf(IPixmap* pixmap, unsigned* width = nullptr, unsigned* height = nullptr) {
    unsigned bits = 0, w = 0, h = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &w, &h));
    EXPECT_EQ(24u, bits);
    if (width) *width = w;
    if (height) *height = h;
    std::string out(size_t(w) * h * 3, '\0');
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, w, h, unsigned(out.size()), out.data()));
    return out;
  }
};

TEST_F(PhotoCdImportTest, TheBaseImageMatchesImageMagicksSamplesThroughTheConversion) {
  const std::string& pack = magickPack();
  // Guards against a failed or shortened conversion, which would otherwise look like a decoding
  // error further on.
  ASSERT_GT(pack.size(), kRotationOffset);
  unsigned width = 0, height = 0;
  const std::string pixels = pixelsOf(preview(pack), &width, &height);
  ASSERT_EQ(kBaseWidth, width);
  ASSERT_EQ(kBaseHeight, height);
  // ImageMagick's reading of the luma and chroma samples, which it
  // interpolates between the even rows and columns it keeps as stored.
  const std::string samplesFile = folder.path("samples.rgb");
  // Setting the colour space only relabels the image, so the raw output holds the luma and chroma
  // samples unconverted, and rgbOf can be applied to them.
  ASSERT_TRUE(run(folder.writeFile("magick.pcd", pack) + " -set colorspace sRGB -depth 8 rgb:" + samplesFile));
  const std::string samples = fileBytes(samplesFile);
  ASSERT_EQ(pixels.size(), samples.size());
  double difference = 0;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const size_t at = (size_t(y) * width + x) * 3;
      // The casts to u8 matter where char is signed: a sample of 200 would otherwise arrive as
      // -56.
      const std::vector<u8> expected = rgbOf(u8(samples[at]), u8(samples[at + 1]), u8(samples[at + 2]));
      for (int c = 0; c < 3; ++c) {
        const int delta = std::abs(int(u8(pixels[at + c])) - int(expected[c]));
        difference += delta;
        // At even rows and columns no interpolation is involved, so the colours must agree
        // exactly; elsewhere the two readers may differ a little.
        if (x % 2 == 0 && y % 2 == 0) {
          ASSERT_EQ(0, delta) << "at " << x << ", " << y;
        }
      }
    }
  }
  // The mean is taken over all colour bytes, 768 x 512 x 3 of them.
  EXPECT_LT(difference / double(pixels.size()), 1.0);
}

TEST_F(PhotoCdImportTest, RotationBitsTurnPortraitImagesUpright) {
  const std::string& pack = magickPack();
  unsigned width = 0, height = 0;
  const std::string stored = pixelsOf(preview(pack), &width, &height);
  // Only the two low bits count: 0xFC has all the others set, yet 0xFC & 3 is 0 and the image
  // stays as stored.
  const struct {
    u8 rotation;
    unsigned width, height;
  } cases[] = {{0x01, 512, 768}, {0x03, 512, 768}, {0x02, 768, 512}, {0xFC, 768, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.rotation));
    const std::string rotated = withByte(pack, kRotationOffset, c.rotation);
    CRecordingAssetInformation* info = readPack(rotated);
    EXPECT_DOUBLE_EQ(c.width / 72.0, info->real(g_fidWidth));
    EXPECT_DOUBLE_EQ(c.height / 72.0, info->real(g_fidHeight));
    EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
    EXPECT_EQ(2, info->integer(g_fidColorMode));
    unsigned w = 0, h = 0;
    const std::string pixels = pixelsOf(preview(rotated), &w, &h);
    ASSERT_EQ(c.width, w);
    ASSERT_EQ(c.height, h);
    // Stored pixel (x, y) lands at column y, row 767 - x for rotation 1,
    // at column 511 - y, row x for 3, and where it is otherwise.
    for (unsigned y = 0; y < kBaseHeight; y += 37) {
      // Steps of 37 and 41 are odd, so even and odd rows and columns are both visited, with 14 x
      // 19 = 266 pixels checked instead of every one.
      for (unsigned x = 0; x < kBaseWidth; x += 41) {
        unsigned column = x, row = y;
        // Stored pixel (0, 0) goes to column 0, row 767 here, and to column 511, row 0 for
        // rotation 3.
        if ((c.rotation & 3) == 1) column = y, row = kBaseWidth - 1 - x;
        if ((c.rotation & 3) == 3) column = kBaseHeight - 1 - y, row = x;
        ASSERT_EQ(stored.substr((size_t(y) * kBaseWidth + x) * 3, 3), pixels.substr((size_t(row) * w + column) * 3, 3))
            << x << ", " << y;
      }
    }
  }
}

TEST_F(PhotoCdImportTest, TheInformationRecordGivesTheDateAndTrimmedTexts) {
  std::string pack = magickPack();
  // The length is given because the last byte is zero; a plain literal would end after three
  // bytes.
  pack = withText(pack, 2061, std::string("\x3B\x9A\xCA\x00", 4));
  // Thirteen letters and spaces of text and seven mixed blanks fill the 20 bytes, so trimming has
  // to work without a zero to stop at.
  pack = withText(pack, 2090, "Scanner Works   \t\xFF  ");
  // A field of nothing but blanks must leave the scanner model unset, not set to an empty text.
  pack = withText(pack, 2110, std::string(16, ' '));
  pack = withText(pack, 2126, "2.10");
  // The first zero ends the text, so neither the word behind it nor the four bytes that
  // ImageMagick left in the field may show.
  pack = withText(pack, 2138, std::string("SN-42\0\0\0 ignored", 16));
  pack = withText(pack, 2213, "Lab of Light" + std::string(48, ' '));
  CRecordingAssetInformation* info = readPack(pack);
  EXPECT_EQ(1000000000, info->integer(g_fidDateCaptured));
  EXPECT_EQ("Scanner Works", info->text(g_fidScannerManufacturer));
  EXPECT_FALSE(info->has(g_fidScannerModel));
  EXPECT_EQ("2.10", info->text(g_fidFirmwareVersion));
  EXPECT_EQ("SN-42", info->text(g_fidSerialNumber));
  EXPECT_EQ("Lab of Light", info->text(g_fidAuthor));
  EXPECT_EQ("Photo CD Image Pack", info->text(g_fidFileFormat));
  EXPECT_EQ("image/pcdi", info->text(g_fidFormatIdentifier));
}

TEST_F(PhotoCdImportTest, ThePreviewSizeOptionChoosesTheKindAndIsStoredWhenMissing) {
  const std::string& pack = magickPack();
  int stored = 0;
  // The option has to be missing at the start, or the default and its storing would not be tested.
  ASSERT_NE(kcomSuccess, options.getOptionIntegerValue(kPreviewSizeOption, &stored));
  unsigned width = 0, height = 0;
  pixelsOf(preview(pack), &width, &height);
  EXPECT_EQ(768u, width);
  EXPECT_EQ(512u, height);
  ASSERT_EQ(kcomSuccess, options.getOptionIntegerValue(kPreviewSizeOption, &stored));
  // The first preview stored the base, kind 3, as a side effect.
  EXPECT_EQ(3, stored);
  // Kinds 0 and 4 are real resolutions that are not decoded, 7 is the overview sheet, which an
  // image pack lacks, and -1 is no kind at all.
  const struct {
    int kind;
    unsigned width;  // 0: refused
  } cases[] = {{1, 192}, {2, 384}, {3, 768}, {0, 0}, {4, 0}, {7, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    options.setOptionIntegerValue(kPreviewSizeOption, c.kind);
    const CInterfacePtr<IPixmap> pixmap = preview(pack, 0, c.width ? kcomSuccess : kcomFailure);
    if (c.width) {
      pixelsOf(pixmap, &width);
      EXPECT_EQ(c.width, width);
    }
  }
}

TEST_F(PhotoCdImportTest, TheThumbnailSourceChoosesAKindAndFallsBackToTheBase) {
  const std::string& pack = magickPack();
  // Sizes 192, 384 and 385 test the limits of source 2, which are inclusive. Sources 0 and 1
  // ignore the size: 1 gives 192 even for 1024. Source 5 is unknown and gives nothing.
  const struct {
    int source, size;
    unsigned width;  // 0: no thumbnail
  } cases[] = {{2, 256, 384}, {2, 192, 192}, {2, 384, 384}, {2, 385, 768}, {0, 128, 768}, {1, 1024, 192}, {5, 256, 0}};
  for (const auto& c : cases) {
    // Puts both numbers into one trace value: source 2 with size 256 shows as 20256.
    SCOPED_TRACE(c.source * 10000 + c.size);
    options.setOptionIntegerValue(thSrcOptionID, c.source);
    options.setOptionIntegerValue(thSizeOptionID, c.size);
    const CInterfacePtr<IPixmap> thumbnail = readPack(pack)->pixmap(g_fidThumbnail);
    ASSERT_EQ(c.width != 0, bool(thumbnail));
    if (!thumbnail) continue;
    unsigned width = 0;
    pixelsOf(thumbnail, &width);
    EXPECT_EQ(c.width, width);
  }
  // A pack cut inside the 384 x 256 image falls back to the base, which
  // lies past it but is cut too: no thumbnail.
  options.setOptionIntegerValue(thSrcOptionID, 2);
  options.setOptionIntegerValue(thSizeOptionID, 256);
  EXPECT_FALSE(readPack(pack.substr(0, 100000))->pixmap(g_fidThumbnail));
}

TEST_F(PhotoCdImportTest, AnOverviewPackBecomesASheetOfSixColumns) {
  // Three different colours, so a cell placed wrongly by one column shows up. The second and third
  // also drive channels below 0 and above 255.
  const std::vector<std::vector<u8>> samples = {{128, 156, 137}, {60, 200, 90}, {200, 100, 180}};
  // One image narrows the sheet, six just fill a row, and 8 and 13 leave part of their last row
  // empty.
  const struct {
    unsigned count, width, height;
  } cases[] = {{8, 1152, 256}, {1, 192, 128}, {6, 1152, 128}, {13, 1152, 384}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const std::string pack = overviewPack(c.count, samples);
    CRecordingAssetInformation* info = readPack(pack, 1);
    EXPECT_DOUBLE_EQ(c.width / 72.0, info->real(g_fidWidth));
    EXPECT_DOUBLE_EQ(c.height / 72.0, info->real(g_fidHeight));
    EXPECT_EQ("Photo CD Overview Pack", info->text(g_fidFileFormat));
    ASSERT_TRUE(info->pixmap(g_fidThumbnail));
    unsigned width = 0, height = 0;
    const std::string pixels = pixelsOf(preview(pack, 1), &width, &height);
    ASSERT_EQ(c.width, width);
    ASSERT_EQ(c.height, height);
    // Cells beyond the count are checked as well: 8 images make a sheet of 12 cells, and the last
    // four must be black.
    for (unsigned cell = 0; cell < (width / 192) * (height / 128); ++cell) {
      // One pixel inside each cell is sampled, at (100, 77) from its corner; for cell 7 that is
      // column 292, row 205.
      const unsigned left = cell % 6 * 192 + 100, top = cell / 6 * 128 + 77;
      const std::string pixel = pixels.substr((size_t(top) * width + left) * 3, 3);
      const std::vector<u8> expected = cell < c.count ? rgbOf(samples[cell % 3][0], samples[cell % 3][1],
                                                              samples[cell % 3][2])
                                                      : std::vector<u8>{0, 0, 0};
      EXPECT_EQ(std::string(expected.begin(), expected.end()), pixel) << "cell " << cell;
    }
  }
  // Luma 128 with chroma 156 and 137 is grey 173.
  EXPECT_EQ((std::vector<u8>{173, 173, 173}), rgbOf(128, 156, 137));
  const std::string grey = pixelsOf(preview(overviewPack(1, samples), 1));
  EXPECT_EQ(std::string(3, char(173)), grey.substr(0, 3));
  // Cut inside its second image: the cut rows stay black.
  const std::string cut = overviewPack(2, samples).substr(0, 10240 + 36864 + 576 * 10);
  const std::string sheet = pixelsOf(preview(cut, 1));
  EXPECT_NE(std::string(3, '\0'), sheet.substr((size_t(19) * 384 + 192) * 3, 3));
  EXPECT_EQ(std::string(3, '\0'), sheet.substr((size_t(20) * 384 + 192) * 3, 3));
}

TEST_F(PhotoCdImportTest, ShortAndForeignFilesSetWhatTheirBytesHold) {
  const std::string& pack = magickPack();
  // The lengths sit on either side of each limit: 2415 is the end of the information record, 2055
  // + 360, and 194636 the first length that includes the rotation byte. The shortened overview has
  // 10 bytes and so ends before its count at byte 11.
  const struct {
    const char* name;
    std::string file;
    unsigned index;
    tResultCode read;
    bool sized, texts;
  } cases[] = {
      {"no signature", withByte(pack, 2048, 'X'), 0, kcomFailure, false, false},
      {"overview index of an image pack", pack, 1, kcomFailure, false, false},
      {"format index 2", pack, 2, kcomFailure, false, false},
      {"signature only", pack.substr(0, 2056), 0, kcomSuccess, false, false},
      {"cut in the record", pack.substr(0, 2414), 0, kcomSuccess, false, false},
      {"record whole", pack.substr(0, 2415), 0, kcomSuccess, false, true},
      {"cut before the rotation", pack.substr(0, kRotationOffset), 0, kcomSuccess, false, true},
      {"rotation byte last", pack.substr(0, kRotationOffset + 1), 0, kcomSuccess, true, true},
      {"overview of no images", overviewPack(0, {{0, 0, 0}}), 1, kcomSuccess, false, false},
      {"overview header cut", std::string("PCD_OPA\0\0\0", 10), 1, kcomSuccess, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A known author is written where the record is whole, so the check on that field does not
    // depend on what ImageMagick put there.
    const std::string file = c.texts ? withText(c.file, 2213, "Lab") : c.file;
    CRecordingAssetInformation* info = readPack(file, c.index, c.read);
    EXPECT_EQ(c.sized, info->has(g_fidWidth));
    EXPECT_EQ(c.texts, info->has(g_fidAuthor));
    EXPECT_EQ(c.texts, info->has(g_fidDateCaptured));
    // A file that can be read but gives no size has no image to decode either, so its preview must
    // fail.
    if (c.read == kcomSuccess && !c.sized) {
      preview(file, c.index, kcomFailure);
    }
  }
  // Null pointers are fine here because the type is refused before either is used.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(nullptr, 0, IID_IUnknown, 0, 0, nullptr));
}

TEST_F(PhotoCdImportTest, ItHasNoSetupDialog) {
  // The answers are checked through both interfaces, the module's own and the filter's, which
  // takes an extra first argument.
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  EXPECT_EQ(1, module->hasSetup());
  int changed = 5;
  EXPECT_EQ(kcomFailure, module->showSetupDialog(&changed));
  EXPECT_EQ(1, filter->hasSetup(1));
  EXPECT_EQ(kcomFailure, filter->showSetupDialog(0, &changed));
}

}  // namespace
