// Photoshop image data turned into pixmaps: binary and hex rows of every
// image mode, the interleave of pad channels and planes, CMYK through an
// embedded profile and through the base library's tables, JPEG data in
// binary, hex and ASCII85 form, the colour-managed pixmap, and bad data.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

#include "ColorSyncPixmap.h"
#include "EpsImageData.h"
#include "EpsPreview.h"
#include "EpsPreviewSupport.h"
#include "PixelSink.h"
#include "TestErrors.h"
#include "upmColorConversion.h"

namespace {

// Read from the system's Ghostscript files. The conversion test stops at its first ASSERT if
// nothing can be read from here.
constexpr char kCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

class EpsImageDataTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, whereas the error reset below runs before each
  // of them.
  static void SetUpTestSuite() { registerPreviewComponents(); }
  void SetUp() override { uerResetError(); }

  // Kind 0 of the file: the pixels, or none.
  static tPixels fullImage(const std::string& bytes) {
    PreviewFile file(bytes);
    EXPECT_TRUE(file.parsed());
    CInterfacePtr<IPixmap> pixmap;
    // A failed call gives an empty tPixels, which the tests of bad data recognise by its empty
    // bytes.
    if (epsGetPixmap(file.info(), file.reader(), kepsPreviewFull, 0, 0, 0, &pixmap) != 0) return tPixels();
    return pixelsOf(pixmap);
  }
  // The image data alone, with errors recorded: the error raised, 0 when
  // the decode succeeded.
  static unsigned decodeError(const std::string& bytes) {
    // Calls the decoder directly with a memory pixmap of its own instead of going through
    // epsGetPixmap(), so the number returned is the decoder's.
    PreviewFile file(bytes);
    CInterfacePtr<IPixmap> pixmap;
    CInterfacePtr<IPixmapOperations> operations;
    EXPECT_EQ(0, createMemoryPixmapInstance(&pixmap));
    EXPECT_EQ(0, pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
    CDataPixelSinkOps sink(operations, file.info()->iccProfile);
    // Drops whatever the header parse and the setup recorded, so that the error taken below comes
    // from the decode.
    uerResetError();
    const tResultCode result = getPhotoshopPreview(file.reader(), &sink);
    const unsigned error = takeError();
    // A failure that recorded no error gives 1, so 0 means success and nothing else.
    return result == 0 ? 0 : error ? error : 1;
  }
};

// Grey and one-bit results are the complement of the bytes in the file: 0x10 becomes 0xEF.
std::string inverted(std::string bytes) {
  for (char& c : bytes) c = char(~c);
  return bytes;
}

// The base library's RGB of CMYK or Lab pixels of `size` bytes.
std::vector<u8> throughTables(const std::string& pixels, int model, size_t size) {
  std::vector<u8> rgb;
  // Steps by whole pixels, 4 bytes for CMYK and 3 for Lab, and leaves out an incomplete one at the
  // end.
  for (size_t at = 0; at + size <= pixels.size(); at += size) {
    char out[3];
    colorConvertPixelToRGB(model, pixels.data() + at, out);
    rgb.insert(rgb.end(), out, out + 3);
  }
  return rgb;
}

// Plain hex lines of up to 64 digits without the leading percent sign that the header blocks
// carry.
std::string hexText(const std::string& bytes) { return eps_builder::hexLines(bytes, ""); }

// The numbers of a tEpsImage are, in order, columns, rows, depth, mode, pad channels, block size
// and encoding, followed by the data. Encoding 1 is binary and 2 is hex; the JPEG tests use 5.
TEST_F(EpsImageDataTest, GreyHexAndOneBitBinaryGiveTheInvertedBytes) {
  // The length is given because the first byte is zero and would otherwise end the string.
  const std::string grey("\x00\x10\x80\xFF\x01\x02\x03\x04\x7F\x81\xC0\xEE", 12);
  const struct {
    const char* name;
    tEpsImage image;
    unsigned bits;
    std::string expected;
  } cases[] = {
      {"grey hex", {4, 3, 8, 1, 0, 1, 2, hexText(grey)}, 8, inverted(grey)},
      {"grey binary", {4, 3, 8, 1, 0, 1, 1, grey}, 8, inverted(grey)},
      // Two bytes a row of ten one-bit pixels.
      {"one bit binary", {10, 2, 1, 1, 0, 1, 1, std::string("\xF0\xC0\x0F\x40", 4)}, 1,
       std::string("\x0F\x3F\xF0\xBF", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tPixels pixels = fullImage(photoshopEps(c.image));
    EXPECT_EQ(c.bits, pixels.bits);
    EXPECT_EQ(u32(c.image.columns), pixels.width);
    EXPECT_EQ(u32(c.image.rows), pixels.height);
    if (c.bits == 1) {
      // Bits beyond the tenth pixel of a row are padding.
      ASSERT_EQ(4u, pixels.bytes.size());
      for (size_t at = 0; at < 4; ++at) {
        // Odd positions hold the second byte of a row, of which the top two bits are pixels nine
        // and ten.
        const u8 mask = at % 2 ? 0xC0 : 0xFF;
        EXPECT_EQ(u8(c.expected[at]) & mask, pixels.bytes[at] & mask) << at;
      }
    } else {
      EXPECT_EQ(bytesOf(c.expected), pixels.bytes);
    }
  }
}

TEST_F(EpsImageDataTest, PadChannelsAndPlanesInterleaveToTheSamePixels) {
  // 3 x 2 RGB pixels.
  const std::string rgb = "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\x01\x02\x03";
  // The same image in two layouts. Padded puts 0x77 behind each pixel. Planar stores a row as runs
  // of three bytes, one run for each channel, so the first row is 10 40 70, 20 50 80, 30 60 90 and
  // then three pad bytes.
  std::string padded, planar;
  for (int row = 0; row < 2; ++row) {
    for (int pixel = 0; pixel < 3; ++pixel) padded += rgb.substr(row * 9 + pixel * 3, 3) + "\x77";
    for (int channel = 0; channel < 3; ++channel) {
      for (int pixel = 0; pixel < 3; ++pixel) planar += rgb[row * 9 + pixel * 3 + channel];
    }
    // The pad plane follows the colour planes.
    planar += "\x55\x55\x55";
  }
  const tPixels fromPadded = fullImage(photoshopEps({3, 2, 8, 3, 1, 1, 1, padded}));
  // Block size 3 equals the row width, which makes each block one channel of a row. The two pad
  // values differ, so a pad byte that leaked into the pixels would also show up as a difference
  // between the results.
  const tPixels fromPlanar = fullImage(photoshopEps({3, 2, 8, 3, 1, 3, 1, planar}));
  EXPECT_EQ(24u, fromPadded.bits);
  EXPECT_EQ(bytesOf(rgb), fromPadded.bytes);
  EXPECT_EQ(fromPadded.bytes, fromPlanar.bytes);
}

TEST_F(EpsImageDataTest, CmykAndLabConvertThroughTheProfileOrTheTables) {
  const std::string cmyk = gradient(8, 4, 4), lab = gradient(8, 4, 3);
  const std::string profile = readWholeFile(kCmykProfile);
  ASSERT_FALSE(profile.empty());

  // The expected pixels come from a separate lcms2 transform over the same 32 pixels. The
  // comparison is exact, so the perceptual intent, the zero flags and the sRGB target here have to
  // match what the decoder uses.
  std::vector<u8> throughProfile(8 * 4 * 3);
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_CMYK_8, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(nullptr, transform);
  cmsDoTransform(transform, cmyk.data(), throughProfile.data(), 8 * 4);
  cmsDeleteTransform(transform);
  cmsCloseProfile(sRGB);
  cmsCloseProfile(source);

  tEpsImage withProfile{8, 4, 8, 4, 0, 1, 1, cmyk};
  withProfile.profile = profile;
  const struct {
    const char* name;
    tEpsImage image;
    std::vector<u8> expected;
  } cases[] = {
      {"CMYK with a profile", withProfile, throughProfile},
      {"CMYK without one", {8, 4, 8, 4, 0, 1, 1, cmyk}, throughTables(cmyk, kupmModelCMYK, 4)},
      {"CMYK hex planes", {8, 4, 8, 4, 0, 8, 2, ""}, throughTables(cmyk, kupmModelCMYK, 4)},
      {"Lab", {8, 4, 8, 2, 0, 1, 1, lab}, throughTables(lab, kupmModelLab, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the table is const and the planar case gets its data below.
    tEpsImage image = c.image;
    // Empty data mark the planar case. Each row becomes 8 bytes of every channel in turn, matching
    // the block size of 8, and the result is hex-coded.
    if (image.data.empty()) {
      std::string planes;
      for (int row = 0; row < 4; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
          // Picks one channel out of the interleaved pixels: row 1, pixel 2, channel 3 is byte (8
          // + 2) * 4 + 3 = 43.
          for (int pixel = 0; pixel < 8; ++pixel) planes += cmyk[(row * 8 + pixel) * 4 + channel];
        }
      }
      image.data = hexText(planes);
    }
    const tPixels pixels = fullImage(photoshopEps(image));
    EXPECT_EQ(24u, pixels.bits);
    EXPECT_EQ(c.expected, pixels.bytes);
  }
}

// Error 37 stands for a description or data that cannot be used, 1000 for sizes above the limits.
// Cases such as depth 16 (72 bytes) and the wrong block sizes (36 bytes) carry the full amount of
// data, so a lack of bytes cannot be what fails them. 0x4000 x 0x4001 is 2^28 + 16384 pixels, just
// above the limit.
TEST_F(EpsImageDataTest, BadImageDataFailsWithItsError) {
  const std::string grey(12, '\x40');
  const struct {
    const char* name;
    tEpsImage image;
    unsigned error;
  } cases[] = {
      {"mode 5", {4, 3, 8, 5, 0, 1, 1, grey}, 37},
      {"depth 16", {4, 3, 16, 3, 0, 1, 1, grey + grey + grey + grey + grey + grey}, 37},
      {"depth 1 in RGB", {4, 3, 1, 3, 0, 1, 1, grey}, 37},
      {"encoding 7", {4, 3, 8, 1, 0, 1, 7, grey}, 37},
      {"zero columns", {0, 3, 8, 1, 0, 1, 1, grey}, 37},
      {"negative rows", {4, -3, 8, 1, 0, 1, 1, grey}, 37},
      {"negative pad channels", {4, 3, 8, 3, -1, 1, 1, grey}, 37},
      // The line reader's error for reading past the end comes first.
      {"shorter than declared", {4, 4, 8, 1, 0, 1, 1, grey}, 2016},
      {"odd hex digits", {4, 3, 8, 1, 0, 1, 2, hexText(grey).substr(0, 23)}, 37},
      {"block size past the row", {4, 3, 8, 3, 0, 5, 1, grey + grey + grey}, 37},
      {"block size 0", {4, 3, 8, 3, 0, 0, 1, grey + grey + grey}, 37},
      // Checked before anything is allocated.
      {"a row above 2^28 bytes", {0x7FFFFFFF, 1, 8, 4, 0, 1, 1, grey}, 1000},
      {"more than 2^28 pixels", {0x4000, 0x4001, 8, 1, 0, 1, 1, grey}, 1000},
      {"pad channels overflowing", {0x10000, 1, 8, 3, 0x7FFFFFFF, 1, 1, grey}, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error, decodeError(photoshopEps(c.image)));
    // The same input through the public call must give no pixels at all, not a partly filled
    // pixmap.
    EXPECT_TRUE(fullImage(photoshopEps(c.image)).bytes.empty());
  }
}

TEST_F(EpsImageDataTest, TheDataMustFollowTheirStartLine) {
  const std::string grey(12, '\x40');
  std::string noStartLine = photoshopEps({4, 3, 8, 1, 0, 1, 1, grey});
  // One added letter is enough: the start line has to match as a whole, line end included.
  noStartLine.replace(noStartLine.find("\nbeginimage\n"), 12, "\nbeginimagex\n");
  // The header parse ends at the 21st body line, so an ImageData comment behind it is never seen,
  // although start line and data are in order.
  std::string lateComment = std::string(eps_builder::kFirstLine) + eps_builder::bodyLines(21) +
                            imageDataLine({4, 3, 8, 1, 0, 1, 1}) + "beginimage\n" + grey;
  // Ends with error 2016 (no more lines), after the header's own lines.
  EXPECT_NE(0u, decodeError(noStartLine));
  EXPECT_EQ(37u, decodeError(lateComment));
  // The same input with one body line less decodes, which fixes the limit from both sides.
  std::string twentyLines = std::string(eps_builder::kFirstLine) + eps_builder::bodyLines(20) +
                            imageDataLine({4, 3, 8, 1, 0, 1, 1}) + "beginimage\n" + grey;
  EXPECT_EQ(0u, decodeError(twentyLines));
}

TEST_F(EpsImageDataTest, JpegDataInEveryFormDecodeAsTheJpegItself) {
  TestFolder folder;
  const struct {
    const char* name;
    u32 components;
  } kinds[] = {{"grey", 1}, {"RGB", 3}, {"CMYK", 4}};
  for (const auto& kind : kinds) {
    const std::string jpeg = jpegOf(folder, 24, 16, kind.components, gradient(24, 16, kind.components));
    ASSERT_FALSE(jpeg.empty()) << kind.name;
    // JPEG is lossy, so the reference is the same JPEG decoded by itself, not the gradient it was
    // made from. A row has 24 bytes for grey and 24 x 3 = 72 otherwise; CMYK too is expected as
    // RGB.
    const std::vector<u8> expected = decodedForDisplay(jpeg, kind.components == 1 ? 24 : 72);
    const struct {
      const char* name;
      // All three forms are declared with encoding 5, so the decoder has to tell them apart by the
      // data.
      std::string data;
    } forms[] = {{"binary", jpeg}, {"hex", hexText(jpeg)}, {"ASCII85", ascii85(jpeg)}};
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(kind.name) + " " + form.name);
      // The image mode is the component count here: 1 for grey, 3 for RGB and 4 for CMYK.
      const tPixels pixels = fullImage(photoshopEps({24, 16, 8, int(kind.components == 1 ? 1 : kind.components),
                                                     0, 1, 5, form.data}));
      EXPECT_EQ(kind.components == 1 ? 8u : 24u, pixels.bits);
      EXPECT_EQ(24u, pixels.width);
      EXPECT_EQ(16u, pixels.height);
      EXPECT_EQ(expected, pixels.bytes);
    }
  }
}

TEST_F(EpsImageDataTest, CutJpegTextFailsWithoutAPixmap) {
  TestFolder folder;
  const std::string jpeg = jpegOf(folder, 24, 16, 3, gradient(24, 16, 3));
  ASSERT_FALSE(jpeg.empty());
  // Puts the ASCII85 end mark back behind the cut, so the text is properly closed and it is the
  // JPEG stream inside that ends too early.
  const std::string cut = ascii85(jpeg).substr(0, 120) + "~>";
  EXPECT_EQ(37u, decodeError(photoshopEps({24, 16, 8, 3, 0, 1, 5, cut})));
  EXPECT_TRUE(fullImage(photoshopEps({24, 16, 8, 3, 0, 1, 5, cut})).bytes.empty());
}

TEST_F(EpsImageDataTest, TheColourManagedPixmapKeepsTheSourceBytes) {
  const std::string cmyk = gradient(5, 3, 4);
  tEpsImage image{5, 3, 8, 4, 0, 1, 1, cmyk};
  image.profile = readWholeFile(kCmykProfile);
  PreviewFile file(photoshopEps(image));
  ASSERT_TRUE(file.parsed());
  // Counted by reference: it is given back with ExternalRelease(), not with delete.
  CColorSyncPixmap* pixmap = new CColorSyncPixmap();
  ASSERT_EQ(0, epsGetColorSyncPixmap(file.info(), file.reader(), pixmap));
  u32 bits = 0, width = 0, height = 0;
  tICCColorSpace space = 0;
  pixmap->getInfo(&bits, &width, &height, &space);
  // Four channels of 8 bits: the CMYK pixels are kept as they are, where fullImage() would give
  // 24-bit RGB.
  EXPECT_EQ(32u, bits);
  EXPECT_EQ(5u, width);
  EXPECT_EQ(3u, height);
  EXPECT_EQ(10u, space);
  std::vector<u8> pixels(cmyk.size());
  // Returns true on success, unlike the calls above that return 0. The buffer has the size of the
  // source, 5 x 3 pixels of 4 bytes.
  ASSERT_TRUE(pixmap->getPixelsInRect(0, 0, 5, 3, 0, pixels.data()));
  EXPECT_EQ(bytesOf(cmyk), pixels);
  pixmap->ExternalRelease();

  // One-bit images have no colour-managed form.
  PreviewFile oneBit(photoshopEps({8, 1, 1, 1, 0, 1, 1, "\x0F"}));
  CColorSyncPixmap* refused = new CColorSyncPixmap();
  EXPECT_NE(0, epsGetColorSyncPixmap(oneBit.info(), oneBit.reader(), refused));
  // The caller still holds the pixmap after the refusal and has to release it.
  refused->ExternalRelease();
}

}  // namespace
