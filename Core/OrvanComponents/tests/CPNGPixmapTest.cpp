// The PNG pixmap of the base library. Its temporary files and the sub-streams
// of its data loader come from the module's components factory. The PNG
// data are written by libpng itself (PNGTestSupport.h).

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "FakeAssetAccess.h"
#include "IPixmap.h"
#include "OpenTemporaryFiles.h"
#include "OrvanComponentsTestSupport.h"
#include "PNGTestSupport.h"
#include "PixelMapTestSupport.h"
#include "PixmapTestSupport.h"
#include "TestStreams.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "upmPictureMemory.h"

namespace {

// Decodes PNG data that encodePNG builds in memory with CPNGPixmap::createPixmap and checks what
// comes out: pixels, sample depth, error details, temporary files and the bytes counted for large
// pictures. Most tests go through decode and compare allPixels with bytes worked out by hand or
// with a second decoding. Three kinds of state outlive a single call and tie the steps together:
// the pending error, which takeErrorDetails reads, the set of open temporary files, and the count
// behind upmPictureBytesHeld. Tests on files or the count therefore record the state first and
// drop their pixmaps before the last comparison.
typedef CInterfacePtr<IPixmap> tPixmapRef;

class PNGPixmap : public OrvanComponentsTest {
 protected:
  void SetUp() override {
    OrvanComponentsTest::SetUp();
    // Takes an error still pending from before, so that the first one a test takes is its own.
    takeErrorDetails();
  }
};

// The check in here does not end the calling test: after a failed decode the caller gets whatever
// createPixmap left, so a caller that goes on to use the pixmap directly asserts it first.
tPixmapRef decode(const std::string& png) {
  tPixmapRef pixmap;
  EXPECT_EQ(1, CPNGPixmap::createPixmap(png.data(), unsigned(png.size()), &pixmap));
  return pixmap;
}

TEST_F(PNGPixmap, EveryColourTypeBecomesEightBitSamples) {
  const png_color palette[] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
  // Samples under eight bits are packed from the high bit down. 0xA0 is 1010 in its first four
  // bits, so white, black, white, black, which become gray indices 0, 255, 0, 255. The palette
  // bytes 0x21 0x00 give entries 2, 1 and 0. The 16-bit samples repeat one byte (0x8080 becomes
  // 0x80), so rounding and cutting give the same result.
  const struct {
    const char* name;
    PNGImage image;
    unsigned bits;
    std::vector<u8> pixels;
  } cases[] = {
      // Gray becomes gray indices: black 255, white 0.
      {"gray", {3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 100}}, 8, {255, 0, 155}},
      {"1-bit gray", {4, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}}, 8, {0, 255, 0, 255}},
      {"16-bit gray", {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xFF, 0xFF, 0, 0}}, 8, {0, 255}},
      {"gray and alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 255, 255, 128}}, 16, {255, 255, 0, 128}},
      {"RGB", {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}}, 24, {1, 2, 3}},
      {"16-bit RGBA",
       {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x40, 0x40}},
       32,
       {0xFF, 0x80, 0, 0x40}},
      {"4-bit palette",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21, 0x00}, {palette, palette + 3}},
       24,
       {0, 255, 0, 200, 100, 50, 10, 20, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tPixmapRef pixmap = decode(encodePNG(c.image));
    ASSERT_TRUE(pixmap);
    const PixmapInfo info = infoOf(pixmap);
    EXPECT_EQ(c.bits, info.bits);
    EXPECT_EQ(unsigned(c.image.width), info.width);
    EXPECT_EQ(c.pixels, allPixels(pixmap));
  }
}

TEST_F(PNGPixmap, TransparentPixelsTakeTheBackgroundColourOrWhite) {
  const png_color palette[] = {{10, 20, 30}, {200, 100, 50}};
  PNGImage paletted{2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {palette, palette + 2}};
  // One alpha for each palette entry: entry 0 is fully transparent, entry 1 opaque. Only the
  // colour of the transparent pixel is replaced; its alpha stays 0 in the result.
  paletted.transparency = {0, 255};
  EXPECT_EQ((std::vector<u8>{255, 255, 255, 0, 200, 100, 50, 255}), allPixels(decode(encodePNG(paletted))));
  // The first member is a palette index, so the background is entry 1, (200, 100, 50).
  paletted.background = png_color_16{1, 0, 0, 0, 0};
  EXPECT_EQ((std::vector<u8>{200, 100, 50, 0, 200, 100, 50, 255}), allPixels(decode(encodePNG(paletted))));

  // Gray backgrounds are brightness, kept as gray indices.
  PNGImage gray{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 0, 20, 255}};
  // White is gray index 0, which the transparent pixel takes. The opaque brightness 20 becomes 255
  // - 20 = 235.
  EXPECT_EQ((std::vector<u8>{0, 0, 235, 255}), allPixels(decode(encodePNG(gray))));
  // The last member is the gray level: brightness 64 becomes index 255 - 64 = 191.
  gray.background = png_color_16{0, 0, 0, 0, 64};
  EXPECT_EQ((std::vector<u8>{191, 0, 235, 255}), allPixels(decode(encodePNG(gray))));
}

TEST_F(PNGPixmap, DataMayLackOnlyTheFinalCRC) {
  const std::string png = encodePNG({3, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<u8>(18, 7)});
  const std::vector<u8> expected(18, 7);
  // A PNG ends with the 12-byte IEND chunk: four bytes of length, four of type, four of CRC.
  // Cutting one to four bytes touches nothing but that CRC, and decoding must succeed without
  // leaving an error.
  for (size_t missing = 1; missing <= 4; ++missing) {
    SCOPED_TRACE(missing);
    const tPixmapRef pixmap = decode(png.substr(0, png.size() - missing));
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(expected, allPixels(pixmap));
    EXPECT_EQ(0u, takeErrorDetails().number);
  }
  // Five bytes cut into the type of the IEND chunk, and 20 reach eight bytes into the chunk before
  // it.
  for (const size_t cut : {size_t(5), png.size() / 2, size_t(20)}) {
    SCOPED_TRACE(cut);
    tPixmapRef pixmap;
    // The string keeps all its bytes and just the size is smaller, so this also shows that the
    // decoder stops at the size it is given.
    EXPECT_EQ(0, CPNGPixmap::createPixmap(png.data(), unsigned(png.size() - cut), &pixmap));
    EXPECT_FALSE(pixmap);
    const tTakenError error = takeErrorDetails();
    EXPECT_EQ(2020u, error.number);
    EXPECT_EQ("Unexpected end of data reached.", error.param);
  }
  tPixmapRef pixmap;
  // All 16 characters are passed, more than the eight of a PNG signature, so the data are wrong
  // rather than too short.
  EXPECT_EQ(0, CPNGPixmap::createPixmap("not a PNG at all", 16, &pixmap));
  EXPECT_EQ(2020u, takeErrorDetails().number);
}

// Decodes on a thread of its own, which has been asked to stop.
class StoppedDecoder : public CCthThread {
 public:
  explicit StoppedDecoder(std::string png) : png_(std::move(png)) {}
  // Joins here, while png_ and the results still exist, because run() uses them. A test that
  // returns early on a failed assertion would otherwise destroy them under the running thread.
  ~StoppedDecoder() override { join(kcthWaitForever); }
  void run() override {
    // The request is made before decoding begins, so the outcome does not depend on timing between
    // two threads.
    stop();
    IPixmap* pixmap = nullptr;
    created = CPNGPixmap::createPixmap(png_.data(), unsigned(png_.size()), &pixmap);
    handedOut = pixmap != nullptr;
    // Taken on the decoding thread, right after the call that raised it.
    error = takeErrorDetails().number;
  }
  // The starting values are the opposite of what the test expects (0, false and 1), so a run()
  // that never got this far cannot pass. The test reads them only after join.
  int created = -1;
  bool handedOut = true;
  unsigned error = 0;

 private:
  std::string png_;
};

TEST_F(PNGPixmap, AStopRequestOnTheCreatingThreadCancels) {
  StoppedDecoder decoder(encodePNG({4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<u8>(16, 1)}));
  ASSERT_EQ(1, decoder.start());
  ASSERT_EQ(1, decoder.join(kcthWaitForever));
  EXPECT_EQ(0, decoder.created);
  EXPECT_FALSE(decoder.handedOut);
  EXPECT_EQ(1u, decoder.error);
}

// An ICC profile of linear RGB with the sRGB primaries and white point.
std::string linearRGBProfile() {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  // An exponent of 1.0 makes the curve a straight line. All three channels share this one curve,
  // so it is freed once.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsUInt32Number size = 0;
  // Without a buffer the call only reports the size needed; the second call writes the bytes.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(linear);
  return bytes;
}

TEST_F(PNGPixmap, ColourInformationIsConvertedToSRGB) {
  // Linear 128 is sRGB 188.
  const std::vector<u8> mid = {128, 128, 128, 77};
  const std::string linear = linearRGBProfile();
  // A gamma of 0 and an intent of -1 leave that information out, as in the first row. Linear 128
  // is 128 / 255 = 0.502, which the sRGB curve raises to 0.737, or 188. In the last row a gamma of
  // 0.45455 alone would give about 129, so 188 shows that the profile was used.
  const struct {
    const char* name;
    double gamma;
    bool primaries;
    int sRGBIntent;
    std::string profile;
    int expected;
  } cases[] = {
      {"no colour information", 0, false, -1, "", 128},
      {"sRGB", 0, false, 0, "", 128},
      {"gAMA", 1.0, false, -1, "", 188},
      {"cHRM and gAMA", 1.0, true, -1, "", 188},
      {"iCCP", 0, false, -1, linear, 188},
      // The profile wins over the other chunks.
      {"iCCP and gAMA", 0.45455, false, -1, linear, 188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PNGImage image{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, mid};
    image.colour = {c.gamma, c.primaries, c.sRGBIntent, c.profile};
    const std::vector<u8> pixel = allPixels(decode(encodePNG(image)));
    ASSERT_EQ(4u, pixel.size());
    // The colour conversion may round, hence the tolerance of 2. Alpha takes no part in it and
    // must be exact.
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(c.expected, pixel[channel], 2) << channel;
    EXPECT_EQ(77, pixel[3]);
  }
  // Gray stays as it is.
  PNGImage gray{1, 1, PNG_COLOR_TYPE_GRAY, 8, {128}};
  gray.colour.gamma = 1.0;
  // Index 127 is 255 - 128. Had the gamma been applied, brightness 188 would have given 67.
  EXPECT_EQ(std::vector<u8>{127}, allPixels(decode(encodePNG(gray))));
}

TEST_F(PNGPixmap, WithoutMemoryForTheWholeImageBandsPassThroughATemporaryFile) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    PNGImage image{200, 100, PNG_COLOR_TYPE_RGB_ALPHA, 8, patternBytes(200 * 100 * 4)};
    image.interlaced = interlaced;
    const std::string png = encodePNG(image);
    // The reference is decoded before the memory limit is set.
    const std::vector<u8> inMemory = allPixels(decode(png));

    const std::set<std::string> before = openTemporaryFiles("PNGPixmap");
    tPixmapRef banded;
    {
      // No room for 50 rows: bands of 25 rows.
      const AllocationWatch watch(AllocationWatch::FailAbove{200 * 4 * 49});
      // The limit is 39200 bytes: the whole image needs 80000 and 50 rows need 40000, but 25 rows
      // need 20000. It ends with this block, so allPixels can allocate the full 80000 bytes below.
      ASSERT_EQ(1, CPNGPixmap::createPixmap(png.data(), unsigned(png.size()), &banded));
    }
    const std::set<std::string> open = openTemporaryFiles("PNGPixmap");
    std::vector<std::string> made;
    // Both sets are sorted, as set_difference requires. What remains are the files opened by this
    // decoding alone.
    std::set_difference(open.begin(), open.end(), before.begin(), before.end(), std::back_inserter(made));
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(inMemory, allPixels(banded));
    std::vector<u8> part(2 * 3 * 4);
    // Right and bottom are exclusive: columns 5 and 6 of rows 10 to 12, so 2 * 3 * 4 = 24 bytes,
    // packed at 8 bytes a row. The first row is found at byte (10 * 200 + 5) * 4 = 8020 of the
    // whole image.
    ASSERT_EQ(kcomSuccess, banded->getPixelsInRect(5, 10, 7, 13, unsigned(part.size()), part.data()));
    for (size_t row = 0; row < 3; ++row) {
      EXPECT_EQ(0, std::memcmp(part.data() + row * 8, inMemory.data() + ((10 + row) * 200 + 5) * 4, 8)) << row;
    }
    // Dropping the pixmap must also remove its file.
    banded = nullptr;
    EXPECT_FALSE(std::filesystem::exists(made[0]));
  }
}

// The count of large pictures held whole: small ones are not counted, a
// picture above the most is refused even alone, and a second gets only
// what is left.
TEST(PictureMemory, CountsLargePicturesUpToTheMostAndNeverBeyondIt) {
  const u64 before = upmPictureBytesHeld();
  // The count is shared by the whole process and the sums below start from zero, so going on with
  // another value would be pointless.
  ASSERT_EQ(0u, before) << "a picture of another test is still held";
  EXPECT_TRUE(upmMayHoldPicture(kupmPictureCountedFrom - 1));
  EXPECT_EQ(0u, upmPictureBytesHeld());
  EXPECT_FALSE(upmMayHoldPicture(kupmPicturesHeldMost + 1)) << "one alone above the most";
  EXPECT_EQ(0u, upmPictureBytesHeld());
  // Leaves room for exactly kupmPictureCountedFrom bytes. The next call fills it, the one after is
  // refused, and a picture one byte under the counted size still passes although nothing is left.
  ASSERT_TRUE(upmMayHoldPicture(kupmPicturesHeldMost - kupmPictureCountedFrom));
  EXPECT_TRUE(upmMayHoldPicture(kupmPictureCountedFrom));
  EXPECT_FALSE(upmMayHoldPicture(kupmPictureCountedFrom));
  EXPECT_TRUE(upmMayHoldPicture(kupmPictureCountedFrom - 1));
  // Each counted size that was accepted is given back with the same number; refused and uncounted
  // ones are not.
  upmGiveBackPicture(kupmPictureCountedFrom);
  upmGiveBackPicture(kupmPicturesHeldMost - kupmPictureCountedFrom);
  EXPECT_EQ(0u, upmPictureBytesHeld());
  ASSERT_TRUE(upmMayHoldPicture(kupmPicturesHeldMost)) << "exactly the most";
  upmGiveBackPicture(kupmPicturesHeldMost);
}

// A large picture is held whole while the count of large pictures held
// whole has room; beyond it, it passes through a temporary file, with the
// same pixels. Each gives its bytes back when its pixmap goes.
TEST_F(PNGPixmap, LargePicturesBeyondTheCountPassThroughATemporaryFile) {
  PNGImage image{1100, 1000, PNG_COLOR_TYPE_RGB_ALPHA, 8, patternBytes(1100 * 1000 * 4)};
  const std::string png = encodePNG(image);
  const u64 whole = u64(1100) * 1000 * 4;
  ASSERT_GE(whole, kupmPictureCountedFrom);
  const u64 before = upmPictureBytesHeld();
  const std::set<std::string> filesBefore = openTemporaryFiles("PNGPixmap");
  // This picture must stay alive while the second is decoded: its 4,400,000 counted bytes are what
  // leaves too little room.
  tPixmapRef held = decode(png);
  EXPECT_EQ(before + whole, upmPictureBytesHeld());
  EXPECT_EQ(filesBefore, openTemporaryFiles("PNGPixmap"));

  // A second one beside it finds no room left.
  ASSERT_GT(2 * whole, kupmPicturesHeldMost);
  tPixmapRef passed = decode(png);
  EXPECT_EQ(filesBefore.size() + 1, openTemporaryFiles("PNGPixmap").size());
  // The second picture went to a file, so it adds nothing to the count.
  EXPECT_EQ(before + whole, upmPictureBytesHeld());
  EXPECT_EQ(allPixels(held), allPixels(passed));
  passed = nullptr;
  held = nullptr;
  EXPECT_EQ(before, upmPictureBytesHeld());
  EXPECT_EQ(filesBefore, openTemporaryFiles("PNGPixmap"));
}

TEST_F(PNGPixmap, RectanglesAreCheckedAgainstThePictureAndTheBuffer) {
  std::vector<u8> rgb(4 * 3 * 3);
  // The 36 bytes all differ, so a row or column read from the wrong place shows.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = u8(i);
  const tPixmapRef pixmap = decode(encodePNG({4, 3, PNG_COLOR_TYPE_RGB, 8, rgb}));
  expectRectanglesChecked(pixmap, rgb, 1003);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
}

TEST_F(PNGPixmap, StreamsHandlesAndAssetsAreReadFromTheStart) {
  const std::vector<u8> pixels = patternBytes(200 * 150 * 3);
  const std::string png = encodePNG({200, 150, PNG_COLOR_TYPE_RGB, 8, pixels});
  // More than the data loader's buffer holds.
  ASSERT_GT(png.size(), 32768u);
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, stream->write(png.data(), png.size()));
  tPixmapRef pixmap;
  // The stream is not rewound after the write, so createPixmap has to find the beginning itself.
  // The cast selects the overload for streams.
  ASSERT_EQ(1, CPNGPixmap::createPixmap(static_cast<IDataStream*>(stream), &pixmap));
  EXPECT_EQ(pixels, allPixels(pixmap));

  StreamAsset asset(stream);
  ASSERT_EQ(1, CPNGPixmap::createPixmap(static_cast<IAssetAccess*>(&asset), &pixmap));
  EXPECT_EQ(pixels, allPixels(pixmap));
  // Everything borrowed from the asset must have been returned.
  EXPECT_EQ(0, asset.outstanding());

  unsigned char** handle = nullptr;
  ASSERT_EQ(1, ummNewHdlFromPtr(png.data(), u32(png.size()), &handle));
  ASSERT_EQ(1, CPNGPixmap::createPixmap(handle, &pixmap));
  EXPECT_EQ(pixels, allPixels(pixmap));
  // The lock count must be back at zero before the handle is disposed of.
  EXPECT_EQ(0, ommGetHdlLock(handle));
  ommDisposeHdl(handle);

  // A stream that cannot be read is the image library's error.
  MemoryStream failing;
  failing.bytes = png;
  failing.failAt = 6;
  EXPECT_EQ(0, CPNGPixmap::createPixmap(static_cast<IDataStream*>(&failing), &pixmap));
  // The variable held the picture from the handle before this call, so a failed call must not
  // leave the old one in place.
  EXPECT_FALSE(pixmap);
  EXPECT_EQ(2020u, takeErrorDetails().number);

  EXPECT_EQ(0, CPNGPixmap::createPixmap(static_cast<IDataStream*>(nullptr), &pixmap));
  EXPECT_EQ(0, CPNGPixmap::createPixmap(static_cast<unsigned char**>(nullptr), &pixmap));
  EXPECT_FALSE(pixmap);
}

}  // namespace
