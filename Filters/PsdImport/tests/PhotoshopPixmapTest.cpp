// The merged-image pixmaps over documents built byte by byte: row tables,
// depths, the matte, grey conventions, multichannel, indexed, CMYK, Lab,
// HSL and HSB, colour management through embedded profiles (the expected
// pixels are Little CMS's own transform of the same samples), and the
// profile operations of the colour-managed form.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PhotoshopPixmap.h"
#include "PhotoshopResourcesBuilder.h"
#include "PsdComponents.h"
#include "PsdFileBuilder.h"
#include "PsdTestSupport.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "upmColorConversion.h"

namespace {

using psd_file::floatBE;
using psd_file::u16be;
using psd_file::tDocument;

// Builds documents from sample planes and compares the pixels, depth and colour space of their
// merged image with expected values. Most tests go from document() through readMerged(), which
// reads a whole image in the plain or the colour-managed form; those about rectangles, errors and
// interfaces create the pixmap from a tDescribed themselves. Expected pixels are literals, the
// result of colorConvertPixelToRGB, or a Little CMS transform of the same samples. The RGB and
// CMYK profiles are read from the system's colour directory, so the tests that embed them need
// those files installed.
constexpr char kRGBProfile[] = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr char kCMYKProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A file that cannot be opened gives an empty string and no error of its own.
std::string profileFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string labProfile() {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsUInt32Number size = 0;
  // Saving takes two passes: without a buffer the call only reports the size, and the second call
  // fills a string of that size.
  cmsSaveProfileToMem(lab, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(lab, bytes.data(), &size);
  cmsCloseProfile(lab);
  return bytes;
}

// A document of `mode` with one plane per channel of width x height
// samples (bytes as given).
tDocument document(u16 mode, u32 width, u32 height, const std::vector<std::string>& planes, u16 depth = 8,
                   u16 compression = 0) {
  tDocument doc;
  doc.mode = mode, doc.width = width, doc.height = height, doc.depth = depth;
  // The channel count follows the planes, so a test leaves out a plane to get a document with too
  // few channels.
  doc.channels = u16(planes.size());
  doc.image(planes, compression);
  return doc;
}

// Takes numbers so that zero bytes can be part of a plane; a string literal converted to
// std::string would end at the first one.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += char(value);
  return text;
}

tMerged readMerged(const tDocument& doc, tForm form) { return readMerged(doc.bytes(), doc.psb() ? 1 : 0, form); }

// The model decides how many input bytes are read: callers pass four for CMYK and three for Lab.
// The result is one RGB pixel.
std::vector<u8> viaBaseConverter(int model, std::vector<u8> in) {
  std::vector<u8> out(3);
  colorConvertPixelToRGB(model, reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()));
  return out;
}

// Little CMS's transform of `in` from the profile to sRGB.
std::vector<u8> viaLittleCMS(const std::string& profile, cmsUInt32Number inFormat, const std::vector<u8>& in,
                             size_t pixels, cmsUInt32Number outFormat = TYPE_RGB_8) {
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(source, inFormat, sRGB, outFormat, INTENT_PERCEPTUAL, 0);
  // Room for colour and extra channels at one byte each, so only 8-bit output formats fit:
  // TYPE_RGB_8 takes 3 bytes a pixel.
  std::vector<u8> out(pixels * T_CHANNELS(outFormat) + pixels * T_EXTRA(outFormat), 0);
  cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(pixels));
  cmsDeleteTransform(transform);
  cmsCloseProfile(sRGB);
  cmsCloseProfile(source);
  return out;
}

class PhotoshopPixmap : public ::testing::Test {
 protected:
  void SetUp() override { registerPsdTestComponents(); }
};

// The two forms disagree on purpose in several cases. Plain grey is inverted (0 and 200 give 255
// and 55), while managed grey is left as stored. Managed CMYK is turned from its inverted storage
// into ink values (0x40 gives 0xBF). Samples of 16 bits keep their high byte, so 0x00FF gives 0.
TEST_F(PhotoshopPixmap, MergedImagesReadAsTheirModeAndDepthSay) {
  const float hdrSample = 0.5f;
  tDocument hdr = document(3, 1, 1, {floatBE(hdrSample), floatBE(0.25f), floatBE(1.0f)}, 32);
  hdr.colorModeData = psd_builder::hdrToning(1, 0, 2.2f);
  // The gamma is applied to the linear sample and the result rounded: 0.5 gives 55 and 0.25 gives
  // 12.
  const u8 hdrRed = u8(255 * std::pow(hdrSample, 2.2f) + 0.5f), hdrGreen = u8(255 * std::pow(0.25f, 2.2f) + 0.5f);
  tDocument psbPackBits = document(1, 3, 2, {"\x10\x10\x10\x20\x30\x40"}, 8, 1);
  psbPackBits.version = 2;
  // The planes are packed again now that the version is 2, because the row table made by
  // document() was for a PSD, whose row lengths are 2 bytes and not 4.
  psbPackBits.image({"\x10\x10\x10\x20\x30\x40"}, 1);
  tDocument indexed = document(2, 2, 1, {bytes({1, 2})});
  // The table is planar, 256 reds, then 256 greens, then 256 blues, so entry 1 lies at 1, 257 and
  // 513 and gives the colour 10, 20, 30.
  indexed.colorModeData = std::string(768, '\0');
  indexed.colorModeData[1] = 10, indexed.colorModeData[256 + 1] = 20, indexed.colorModeData[512 + 1] = 30;
  indexed.colorModeData[2] = 40, indexed.colorModeData[256 + 2] = 50, indexed.colorModeData[512 + 2] = 60;

  // Rows of 12 bits in 2 bytes each.
  tDocument bitmap = document(0, 12, 2, {bytes({0xFF, 0xF0, 0x16, 0xD0})}, 1);
  bitmap.image({bytes({0xFF, 0xF0, 0x16, 0xD0})}, 0, 2);
  // Mode 0 has one bit per pixel by definition, so a depth of 87 in the header must not matter.
  tDocument bogusDepthBitmap = document(0, 12, 2, {bytes({0xFF, 0xF0, 0x16, 0xD0})}, 87, 0);
  bogusDepthBitmap.image({bytes({0xFF, 0xF0, 0x16, 0xD0})}, 0, 2);

  // With alpha, the white matte is taken out of the colours: 0x7F at alpha 0x80 gives (255 * 127 -
  // 255 * 127) / 128 = 0, while 0xFF stays 255. At alpha 0 that division is impossible, so the
  // colour has to come through unchanged.
  const struct {
    const char* label;
    tDocument doc;
    tForm form;
    unsigned bits;
    std::vector<u8> pixels;
    // Compared in the colour-managed form only; the plain cases leave it at 0.
    tICCColorSpace colorSpace = 0;
  } cases[] = {
      {"bitmap", bitmap, kPlain, 1, {0xFF, 0xF0, 0x16, 0xD0}},
      {"bitmap whatever its depth field", bogusDepthBitmap, kColorManaged, 1, {0xFF, 0xF0, 0x16, 0xD0}, 7},
      {"RGB", document(3, 2, 1, {bytes({1, 2}), bytes({3, 4}), bytes({5, 6})}), kPlain, 24, {1, 3, 5, 2, 4, 6}},
      {"RGB managed", document(3, 1, 1, {"\x01", "\x02", "\x03"}), kColorManaged, 24, {1, 2, 3}, 6},
      {"RGB + alpha", document(3, 1, 1, {"\xFF", "\x7F", "\x7F", "\x80"}), kPlain, 32, {255, 0, 0, 128}},
      {"RGB + alpha managed", document(3, 1, 1, {"\xFF", "\x7F", "\x7F", "\x80"}), kColorManaged, 32,
       {255, 0, 0, 128}, 15},
      {"RGB + alpha 0 keeps its colour", document(3, 1, 1, {"\x11", "\x22", "\x33", bytes({0})}), kPlain, 32,
       {0x11, 0x22, 0x33, 0}},
      {"grey", document(1, 2, 1, {bytes({0, 200})}), kPlain, 8, {255, 55}},
      {"grey managed", document(1, 2, 1, {bytes({0, 200})}), kColorManaged, 8, {0, 200}, 7},
      {"grey + alpha", document(1, 1, 1, {"\xFF", "\x80"}), kColorManaged, 16, {255, 128}, 16},
      {"duotone", document(8, 1, 1, {"\x28"}), kPlain, 8, {255 - 0x28}},
      {"16 bits", document(3, 1, 1, {"\x12\x34", "\xFF\xFF", bytes({0, 0xFF})}, 16), kPlain, 24, {0x12, 0xFF, 0}},
      {"32 bits, gamma 2.2", hdr, kPlain, 24, {hdrRed, hdrGreen, 255}},
      {"PSB PackBits", psbPackBits, kColorManaged, 8, {0x10, 0x10, 0x10, 0x20, 0x30, 0x40}, 7},
      {"PSD PackBits", document(3, 4, 1, {"\x05\x05\x05\x05", "\x01\x02\x03\x04", "\x09\x09\x08\x08"}, 8, 1),
       kPlain, 24, {5, 1, 9, 5, 2, 9, 5, 3, 8, 5, 4, 8}},
      {"multichannel 2 as grey", document(7, 1, 1, {"\x30", "\x99"}), kColorManaged, 8, {0x30}, 7},
      {"multichannel 5 as grey", document(7, 1, 1, {"\x30", "\x99", "\x01", "\x02", "\x03"}), kPlain, 8,
       {255 - 0x30}},
      {"multichannel 3 as RGB", document(7, 1, 1, {"\x30", "\x31", "\x32"}), kPlain, 24, {0x30, 0x31, 0x32}},
      {"indexed", indexed, kPlain, 24, {10, 20, 30, 40, 50, 60}},
      {"indexed managed", indexed, kColorManaged, 24, {10, 20, 30, 40, 50, 60}, 6},
      {"CMYK managed, inverted from storage", document(4, 1, 1, {"\xFF", bytes({0}), "\x40", "\xF0"}), kColorManaged,
       32, {0, 255, 0xBF, 0x0F}, 10},
      {"CMYK + alpha managed", document(4, 1, 1, {"\xFF", "\xFF", "\xFF", "\xFF", "\x80"}), kColorManaged, 40,
       {0, 0, 0, 0, 128}, 19},
      {"CMYK", document(4, 1, 1, {"\xFF", bytes({0}), "\x40", "\xF0"}), kPlain, 24,
       viaBaseConverter(kupmModelCMYK, {0, 255, 0xBF, 0x0F})},
      {"Lab", document(9, 1, 1, {"\xA0", "\x90", "\x60"}), kPlain, 24,
       viaBaseConverter(kupmModelLab, {0xA0, 0x90, 0x60})},
      {"Lab managed", document(9, 1, 1, {"\xA0", "\x90", "\x60"}), kColorManaged, 24, {0xA0, 0x90, 0x60}, 2},
      {"Lab + alpha managed", document(9, 1, 1, {"\xA0", "\x90", "\x60", "\xFF"}), kColorManaged, 32,
       {0xA0, 0x90, 0x60, 255}, 18},
      {"HSL", document(5, 5, 1, {bytes({0, 64, 200, 9, 9}), bytes({128, 128, 90, 0, 99}), bytes({100, 100, 180, 77, 0})}),
       kPlain, 24, {150, 49, 49, 99, 150, 49, 190, 153, 206, 77, 77, 77, 0, 0, 0}},
      {"HSB", document(6, 6, 1, {bytes({100, 170, 230, 255, 0, 50}), bytes({128, 60, 200, 128, 255, 0}),
                                 bytes({200, 90, 250, 100, 200, 77})}),
       kPlain, 24, {99, 200, 135, 68, 68, 90, 250, 53, 169, 100, 49, 49, 200, 0, 0, 77, 77, 77}},
      {"HSB managed is stored", document(6, 1, 1, {"\x01", "\x02", "\x03"}), kColorManaged, 24, {1, 2, 3}, 0},
  };
  // The first HSL pixel has hue 0, saturation 128 and lightness 100. The colours lie about 50.2 on
  // either side of the lightness, which gives 150 and 49 once the fractions are dropped. A
  // saturation of 0 gives a grey of the lightness or brightness itself, 77 in both cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const tMerged merged = readMerged(c.doc, c.form);
    ASSERT_TRUE(merged.created);
    EXPECT_EQ(c.bits, merged.bits);
    EXPECT_EQ(c.pixels, merged.pixels);
    if (c.form == kColorManaged) {
      EXPECT_EQ(c.colorSpace, merged.colorSpace);
    }
  }
}

TEST_F(PhotoshopPixmap, OldDocumentsReadRawPlanesFromTheStartOfTheDataFork) {
  // One row of two columns at 8 bits; only the channels and the mode vary.
  const auto imageInfo = [](u16 channels, u16 mode) {
    return u16be(channels) + u16be(1) + u16be(2) + u16be(8) + u16be(mode);
  };
  std::string table(768, '\0');
  // Index 1 gets the colour 7, 8, 9. Index 0 stays black, and so does every pixel when the fork
  // has no table.
  table[1] = 7, table[256 + 1] = 8, table[512 + 1] = 9;
  const struct {
    const char* label;
    std::string data;
    std::vector<rsrc_builder::tResource> fork;
    std::vector<u8> pixels;
  } cases[] = {
      {"RGB", bytes({1, 2, 3, 4, 5, 6}), {{"8BIM", 1000, "", imageInfo(3, 3)}}, {1, 3, 5, 2, 4, 6}},
      {"indexed", bytes({1, 0}), {{"8BIM", 1000, "", imageInfo(1, 2)}, {"8BIM", 1003, "", table}}, {7, 8, 9, 0, 0, 0}},
      {"indexed without table", bytes({1, 0}), {{"8BIM", 1000, "", imageInfo(1, 2)}}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The data have neither header nor compression code: bytes 1, 2 are the reds, 3, 4 the greens
    // and 5, 6 the blues.
    tDescribed described(c.data, rsrc_builder::forkBytes(c.fork));
    ASSERT_TRUE(described.ok());
    CInterfacePtr<IPixmap> pixmap;
    ASSERT_EQ(kcomSuccess, CPhotoshopPixmap::createPixmap(described.info, 1, &pixmap));
    EXPECT_EQ(c.pixels, pixelsOf(static_cast<IPixmap*>(pixmap), 24, 0, 0, 2, 1));
    CInterfacePtr<IMultiPage> pages;
    // The page interface has to be there for old documents too, with the merged image as the
    // single page.
    ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, pages->getPageCount(&count));
    EXPECT_EQ(1u, count);
  }
}

TEST_F(PhotoshopPixmap, DocumentsThatCannotBeReadAreRefused) {
  tDocument zip = document(3, 1, 1, {"\x01", "\x02", "\x03"});
  // Only the code changes, the planes stay raw: the compression type alone is reason enough to
  // refuse.
  zip.compression = 2;
  tDocument tooFewChannels = document(3, 1, 1, {"\x01", "\x02"});
  // A row table that claims more rows than the image data hold, and a row
  // that claims more bytes than are left.
  tDocument shortTable = document(1, 1, 1000, {std::string(1000, '\x01')}, 8, 1);
  // 1000 rows need a table of 2000 bytes, and 100 bytes are left for everything.
  shortTable.imageData.resize(100);
  tDocument longRow = document(1, 1, 1, {"\x01"});
  longRow.compression = 1;
  longRow.imageData = u16be(60000) + "ab";
  for (const tDocument& doc : {zip, tooFewChannels, shortTable, longRow}) {
    // These fail when the pixmap is created, before any pixel is asked for. A raw image that is
    // merely too short is treated differently, as the next test shows.
    for (tForm form : {kPlain, kColorManaged}) EXPECT_FALSE(readMerged(doc, form).created);
  }
}

TEST_F(PhotoshopPixmap, ATruncatedImageFailsItsRowsWithoutReadingPastTheEnd) {
  tDocument doc = document(3, 4, 4, {std::string(16, 'r'), std::string(16, 'g'), std::string(16, 'b')});
  // The first row of every channel is there, the last rows of the last
  // channel are not.
  doc.imageData.resize(40);
  tDescribed described(doc.bytes());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, CPhotoshopPixmap::createPixmap(described.info, 0, &pixmap));
  // Of the 48 bytes 40 are left, so the blue plane ends after its second row. The whole rectangle
  // needs rows 2 and 3 and fails, and pixelsOf then returns nothing.
  EXPECT_TRUE(pixelsOf(static_cast<IPixmap*>(pixmap), 24, 0, 0, 4, 4).empty());
  // The same pixmap still reads a rectangle whose rows are complete.
  EXPECT_EQ(bytesOf("rgb"), pixelsOf(static_cast<IPixmap*>(pixmap), 24, 0, 0, 1, 1));
}

TEST_F(PhotoshopPixmap, EmbeddedProfilesConvertToSRGBAsLittleCMSDoes) {
  const struct {
    const char* label;
    u16 mode;
    std::string profile;
    std::vector<std::string> planes;
    cmsUInt32Number inFormat;
    std::vector<u8> samples;  // as Little CMS takes them
  } cases[] = {
      {"RGB", 3, profileFile(kRGBProfile), {bytes({200, 10}), bytes({30, 250}), bytes({90, 128})}, TYPE_RGB_8,
       {200, 30, 90, 10, 250, 128}},
      {"CMYK", 4, profileFile(kCMYKProfile), {bytes({0, 255}), bytes({255, 200}), bytes({100, 255}), bytes({255, 255})},
       TYPE_CMYK_8, {255, 0, 155, 0, 0, 55, 0, 0}},
      {"Lab", 9, labProfile(), {bytes({200, 60}), bytes({100, 170}), bytes({150, 90})}, TYPE_Lab_8,
       {200, 100, 150, 60, 170, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_FALSE(c.profile.empty());
    tDocument doc = document(c.mode, 2, 1, c.planes);
    // Resource 1039 holds the embedded ICC profile.
    doc.resources = psd_builder::record(1039, c.profile);
    const tMerged merged = readMerged(doc, kPlain);
    // The planes are as stored and the samples interleaved as Little CMS wants them. For CMYK they
    // are inverted as well: the first pixel is stored as 0, 255, 100, 255 and becomes 255, 0, 155,
    // 0.
    const std::vector<u8> expected = viaLittleCMS(c.profile, c.inFormat, c.samples, 2);
    ASSERT_EQ(expected.size(), merged.pixels.size());
    // One step of difference is allowed for rounding. The sizes are asserted first, because the
    // loop indexes both vectors.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], merged.pixels[i], 1) << i;
  }
}

TEST_F(PhotoshopPixmap, CMYKWithAlphaKeepsItsAlphaThroughTheProfile) {
  const std::string profile = profileFile(kCMYKProfile);
  tDocument doc = document(4, 1, 1, {bytes({0}), "\xFF", "\xFF", "\xFF", "\x40"});
  doc.resources = psd_builder::record(1039, profile);
  const tMerged merged = readMerged(doc, kPlain);
  EXPECT_EQ(32u, merged.bits);
  // The matte comes off the stored values before they are inverted.
  const u8 cyan = u8(255 - std::clamp((255 * 0 - 255 * (255 - 0x40)) / 0x40, 0, 255));
  const std::vector<u8> expected = viaLittleCMS(profile, TYPE_CMYK_8, {cyan, 0, 0, 0}, 1);
  ASSERT_EQ(4u, merged.pixels.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], merged.pixels[i], 1);
  // The alpha goes round the profile and must arrive exactly, without the tolerance given to the
  // colours.
  EXPECT_EQ(0x40, merged.pixels[3]);
}

// Counts how far each PackBits row is decoded.
class CCountingPixmap final : public CPSColorSyncPixmap {
 public:
  std::vector<u32> counts;

 private:
  void decodeRow(const u8* source, u32 size, u8* destination, u32 count) override {
    counts.push_back(count);
    // The base class still does the decoding, so the test can check the pixels as well as the
    // counts.
    CPSColorSyncPixmap::decodeRow(source, size, destination, count);
  }
};

TEST_F(PhotoshopPixmap, ARectangleDecodesEachRowOnlyUpToItsRightEdge) {
  std::string plane;
  for (int i = 0; i < 40 * 3; ++i) plane += char(i);
  tDescribed described(document(1, 40, 3, {plane}, 8, 1).bytes());
  CCountingPixmap* pixmap = new CCountingPixmap;
  ASSERT_EQ(kcomSuccess, pixmap->initialize(described.info));
  std::vector<u8> pixels(10 * 2);
  // Left 10, top 1, right 20, bottom 3, with right and bottom exclusive: ten columns of two rows.
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(10, 1, 20, 3, unsigned(pixels.size()), pixels.data()));
  // A packed row can only be decoded from its start, so each of the two rows is decoded for 20
  // samples, not 10 and not the full 40.
  EXPECT_EQ(std::vector<u32>(2, 20), pixmap->counts);
  // Samples count up across the plane: the first is 40 + 10 = 50 and the second row starts at 90.
  for (u32 i = 0; i < pixels.size(); ++i) EXPECT_EQ(u8(40 * (1 + i / 10) + 10 + i % 10), pixels[i]);
  pixmap->ExternalRelease();
}

// The nine pixels asked for do not start on a byte boundary, so they have to be shifted to the top
// bit: 1011 0110 and 1, filled up with zeros, make 0xB6 and 0x80.
TEST_F(PhotoshopPixmap, BitmapRectanglesStartAtTheirLeftColumn) {
  tDocument bitmap = document(0, 12, 2, {bytes({0xFF, 0xF0, 0x16, 0xD0})}, 1);
  bitmap.image({bytes({0xFF, 0xF0, 0x16, 0xD0})}, 1, 2);
  tDescribed described(bitmap.bytes());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, CPhotoshopPixmap::createPixmap(described.info, 0, &pixmap));
  // Columns 3 to 11 of 0001 0110 1101 0000.
  EXPECT_EQ(std::vector<u8>({0xB6, 0x80}), pixelsOf(static_cast<IPixmap*>(pixmap), 1, 3, 1, 12, 2));
}

TEST_F(PhotoshopPixmap, RectanglesOutsideTheImageAreRefused) {
  tDescribed described(document(3, 2, 2, {"abcd", "efgh", "ijkl"}).bytes());
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, CPhotoshopPixmap::createPixmap(described.info, 0, &pixmap));
  u8 buffer[64];
  // On a 2 x 2 image: right past the width, bottom past the height, left beyond right, and top
  // beyond bottom.
  const unsigned rects[][4] = {{0, 0, 3, 1}, {0, 0, 1, 3}, {2, 0, 1, 1}, {0, 2, 1, 1}};
  for (const auto& r : rects) {
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(r[0], r[1], r[2], r[3], sizeof buffer, buffer));
    // The error is taken after each refusal, so that the next rectangle has to raise its own.
    EXPECT_EQ(8000u, takeError());
  }
  // Pixel (1, 1) is the fourth sample of each plane. The refused calls have not harmed the pixmap.
  EXPECT_EQ(bytesOf("dhl"), pixelsOf(static_cast<IPixmap*>(pixmap), 24, 1, 1, 2, 2));
}

TEST_F(PhotoshopPixmap, TheProfileOperationsAnswerForTheEmbeddedProfile) {
  const std::string profile = profileFile(kRGBProfile);
  tDocument withProfile = document(3, 1, 1, {"\x01", "\x02", "\x03"});
  withProfile.resources = psd_builder::record(1039, profile);
  tDocument emptyProfile = withProfile;
  // The record is there but has no bytes. The pixmap must still be created and answer as one
  // without a profile: size 0, and failure for the data.
  emptyProfile.resources = psd_builder::record(1039, "");

  for (const tDocument* doc : {&withProfile, &emptyProfile}) {
    const bool has = doc == &withProfile;
    tDescribed described(doc->bytes());
    void* out = nullptr;
    ASSERT_EQ(kcomSuccess, CPSColorSyncPixmap::createPixmap(described.info, &out));
    // The pointer comes back as void*, so the cast must name the very interface createPixmap
    // stored. This reference and the one from QueryInterface are each released at the end of the
    // loop.
    IColorSyncPixmap* colorSync = static_cast<IColorSyncPixmap*>(out);
    IICCPixmap* icc = nullptr;
    ASSERT_EQ(kcomSuccess, colorSync->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
    void* platformProfile = nullptr;
    unsigned bits = 0, width = 0, height = 0, format = 0;
    EXPECT_EQ(kcomNotImplemented, colorSync->getProfile(&platformProfile));
    EXPECT_EQ(kcomNotImplemented, colorSync->getInfo(&bits, &width, &height, &format));
    // Starts at 99 so that a call which succeeds without writing the size is noticed.
    unsigned size = 99;
    EXPECT_EQ(kcomSuccess, icc->getProfileSize(&size));
    EXPECT_EQ(has ? profile.size() : 0u, size);
    std::string copy(10, '\0');
    // Ten bytes are asked for, far fewer than the profile has: a partial copy is allowed.
    EXPECT_EQ(has ? kcomSuccess : kcomFailure, icc->getProfileData(copy.data(), 10));
    if (has) {
      EXPECT_EQ(profile.substr(0, 10), copy);
    }
    const unsigned char* data = nullptr;
    EXPECT_EQ(has ? kcomSuccess : kcomFailure, icc->getProfileDataPtr(&data));
    if (has) {
      EXPECT_EQ(0, std::memcmp(profile.data(), data, profile.size()));
    }
    EXPECT_EQ(has ? kcomSuccess : kcomFailure, icc->releaseProfileDataPtr());
    // Releasing a second time gives the same answer, so the calls need not pair up with
    // getProfileDataPtr.
    EXPECT_EQ(has ? kcomSuccess : kcomFailure, icc->releaseProfileDataPtr());
    icc->Release();
    colorSync->Release();
  }
}

TEST_F(PhotoshopPixmap, NothingIsAnsweredBeforeInitialisation) {
  // Constructed directly, without initialize(), which createPixmap callers never see. Each call
  // must fail with error 8000, and the error is taken every time so that one failure cannot stand
  // in for the next.
  CPSColorSyncPixmap* pixmap = new CPSColorSyncPixmap;
  unsigned size = 0, bits = 0, width = 0, height = 0;
  tICCColorSpace space = 0;
  const unsigned char* data = nullptr;
  u8 buffer[4];
  EXPECT_EQ(kcomFailure, pixmap->getProfileSize(&size));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, pixmap->getProfileData(buffer, 4));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, pixmap->getProfileDataPtr(&data));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, pixmap->releaseProfileDataPtr());
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height, &space));
  EXPECT_EQ(8000u, takeError());
  // Even an empty rectangle, which needs no pixels, is refused.
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 0, 0, 4, buffer));
  EXPECT_EQ(8000u, takeError());
  pixmap->ExternalRelease();
}

}  // namespace
