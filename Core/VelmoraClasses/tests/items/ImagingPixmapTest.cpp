// The picture of the imaging pixmap read from previews of every kind the
// filters answer (also through a temporary file when memory for its map
// runs out), its display copy, rectangles and edits, and its IICCPixmap;
// the pixmap of a record item, also of a version of its asset. Profiles
// are made by the test with Little CMS.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CImagingPixmap.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CPixelMap.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IAssetAccessVersions.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "PreparedPicture.h"
#include "assetrefs/ResolutionDoubles.h"
#include "items/CImagingPicture.h"
#include "items/CImagingPixmapImpl.h"
#include "items/ImagingExportParameters.h"
#include "items/ItemSaveTestSupport.h"
#include "items/PixmapTestSupport.h"
#include "runtime/ommMemoryInternal.h"
#include "session/AssetStoreDoubles.h"
#include "session/ClassLibraryErrors.h"
#include "upmColorConversion.h"

namespace {

typedef std::vector<u8> tBytes;

// Takes over the profile: the handle is closed here, so a caller passes a freshly made one and
// must not use it again. The bytes returned stand on their own.
tBytes profileBytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // With no buffer Little CMS only reports the size needed; the second call then fills a vector of
  // exactly that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  tBytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// A wide-gamut RGB profile (primaries far outside sRGB's, gamma 2.2): its
// colours visibly change when converted.
tBytes wideGamutProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}};
  // One curve serves all three channels. The profile keeps its own copy, so the curve is freed
  // once, after the profile has been made.
  cmsToneCurve* const gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  const tBytes bytes = profileBytes(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(gamma);
  return bytes;
}

// The whole picture as packed rows, each rounded up to full bytes: 10 pixels of 1 bit take (10 +
// 7) / 8 = 2 bytes. Tests compare these bytes directly, so there is no padding beyond that
// rounding.
tBytes picturePixels(const CImagingPicture& picture) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(1, picture.getInfo(&bits, &width, &height, nullptr));
  tBytes pixels((size_t(width) * bits + 7) / 8 * height);
  EXPECT_EQ(1, picture.getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));
  return pixels;
}

// The picture as 4 bytes a pixel, in the order blue, green, red, alpha. The buffer starts as 0x5A,
// so bytes the copy leaves out show up as a wrong value instead of passing as zero.
tBytes displayCopy(const CImagingPicture& picture) {
  unsigned width = 0, height = 0;
  EXPECT_EQ(1, picture.getInfo(nullptr, &width, &height, nullptr));
  tBytes out(size_t(width) * height * 4, 0x5A);
  EXPECT_EQ(1, picture.copyTo(out.data(), unsigned(out.size())));
  return out;
}

// getInfo takes null for each answer that is not wanted, so only the colour space is asked for.
tICCColorSpace colorSpaceOf(const CImagingPicture& picture) {
  tICCColorSpace colorSpace = 0;
  EXPECT_EQ(1, picture.getInfo(nullptr, nullptr, nullptr, &colorSpace));
  return colorSpace;
}

// A 4 x 3 RGB picture of distinct, saturated colours.
tBytes rgbPixels() {
  tBytes pixels;
  // The factors keep every value within a byte: the last pixel, i = 11, is 220, 90, 250. Blue
  // alternates between 5 and 250, so neighbours differ strongly and a swapped pixel or channel is
  // noticed.
  for (unsigned i = 0; i < 12; ++i) pixels.insert(pixels.end(), {u8(20 * i), u8(255 - 15 * i), u8(i % 2 ? 250 : 5)});
  return pixels;
}

TEST(ImagingPicture, AnEmbeddedProfileTurnsRGBIntoSRGBAtLoadAndIsDropped) {
  const tBytes profile = wideGamutProfile();
  // The arguments are bits per pixel, width, height, colour space, pixels and, where there is one,
  // the profile.
  CPreparedPicture preview(24, 4, 3, 6, rgbPixels(), profile);
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(&preview, nullptr));

  // The expected pixels come from the same conversion done by hand, in place. The 12 counts pixels
  // (4 x 3), not bytes. The comparison is exact, so another rendering intent in the load could
  // already make it fail.
  tBytes expected = rgbPixels();
  cmsHPROFILE input = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(input, TYPE_RGB_8, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  cmsDoTransform(transform, expected.data(), expected.data(), 12);
  cmsDeleteTransform(transform);
  cmsCloseProfile(sRGB);
  cmsCloseProfile(input);

  EXPECT_NE(rgbPixels(), expected) << "the profile must change the colours for the test to show anything";
  EXPECT_EQ(expected, picturePixels(picture));
  // The pixels are sRGB by now; a profile still attached would describe colours they no longer
  // have and could be applied a second time.
  EXPECT_EQ(0u, picture.profileSize());
  EXPECT_EQ(6u, colorSpaceOf(picture));
}

TEST(ImagingPicture, AProfileOfAnotherColourSpaceIsKeptButNotApplied) {
  // A CMYK picture whose profile describes RGB: the transform is refused
  // and the display goes through the plain CMYK conversion.
  const tBytes cmyk = {0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255};
  // Four CMYK pixels in one row: no ink, full cyan, full magenta and full black.
  CPreparedPicture preview(32, 4, 1, 10, cmyk, wideGamutProfile());
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(&preview, nullptr));
  EXPECT_GT(picture.profileSize(), 0u);
  const tBytes copy = displayCopy(picture);
  for (unsigned x = 0; x < 4; ++x) {
    char rgb[3] = {};
    // Each pixel is converted alone with the plain conversion, which answers red, green, blue. The
    // display copy holds them reversed and followed by an opaque 255.
    colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(&cmyk[4 * x]), rgb);
    EXPECT_EQ((tBytes{u8(rgb[2]), u8(rgb[1]), u8(rgb[0]), 255}), tBytes(&copy[4 * x], &copy[4 * x + 4])) << x;
  }
}

TEST(ImagingPicture, APlainPixmapsDepthGivesItsColourSpace) {
  // A plain pixmap carries no colour space of its own, so the load derives it from the depth
  // alone. These five depths are accepted; a depth of 4 is refused, as a later test shows.
  const struct {
    unsigned depth;
    tICCColorSpace colorSpace;
  } cases[] = {{1, 14}, {8, 7}, {16, 16}, {24, 6}, {32, 15}};
  for (const auto& c : cases) {
    const tPixmapRef plain = memoryPixmap(c.depth, 3, 2);
    CImagingPicture picture;
    ASSERT_EQ(1, picture.load(nullptr, plain)) << c.depth;
    EXPECT_EQ(c.colorSpace, colorSpaceOf(picture)) << c.depth;
  }
}

TEST(ImagingPicture, PlainGrayIsInvertedSoThatAllZeroLoadsWhite) {
  CImagingPicture gray;
  // No pixels are given, so the pixmap is all zero. Its 3 x 2 gray bytes become 255, and the
  // display copy is 6 pixels of 4 bytes, all 255.
  ASSERT_EQ(1, gray.load(nullptr, memoryPixmap(8, 3, 2)));
  EXPECT_EQ(tBytes(6, 255), picturePixels(gray));
  EXPECT_EQ(tBytes(24, 255), displayCopy(gray));

  // Gray with alpha: only the gray byte turns.
  CImagingPicture grayAlpha;
  ASSERT_EQ(1, grayAlpha.load(nullptr, solidPixmap(16, 2, 1, {10, 77})));
  // 255 - 10 = 245 for the gray byte, while the alpha of 77 passes through. Inverting whole rows
  // without regard to the depth would turn the alpha into 178.
  EXPECT_EQ((tBytes{245, 77, 245, 77}), picturePixels(grayAlpha));
}

TEST(ImagingPicture, OneBitCopiesAsOpaqueBlackAndWhiteAndAdjustsAsGray) {
  // Row of 10 pixels: 1 0 1 1 0 0 0 0 | 0 1.
  CPreparedPicture preview(1, 10, 1, 14, {0xB0, 0x40});
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(&preview, nullptr));
  const tBytes copy = displayCopy(picture);
  const char* const bits = "1011000001";
  for (unsigned x = 0; x < 10; ++x) {
    // A set bit is black and a clear one white, the reverse of gray, where 255 is white.
    const u8 level = bits[x] == '1' ? 0 : 255;
    EXPECT_EQ((tBytes{level, level, level, 255}), tBytes(&copy[4 * x], &copy[4 * x + 4])) << x;
  }
  // A gamma of 1.0 asks for no change in tone, yet the picture still moves from 1 bit to 8-bit
  // gray, because the result is kept in the picture when no buffer is given.
  ASSERT_EQ(1, picture.adjustGamma(1.0, 0, nullptr, 0));
  unsigned depth = 0;
  ASSERT_EQ(1, picture.getInfo(&depth, nullptr, nullptr, nullptr));
  EXPECT_EQ(8u, depth);
  EXPECT_EQ(7u, colorSpaceOf(picture));
}

TEST(ImagingPicture, RectanglesAreCheckedAndRepackedFromTheirFirstPixel) {
  CPreparedPicture preview(1, 10, 1, 14, {0xB0, 0x40});
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(&preview, nullptr));
  u8 out[2] = {0xEE, 0xEE};
  // Drops any error left from before, so that the check below sees only what the empty rectangle
  // raised.
  takeError();
  EXPECT_EQ(1, picture.getPixelsInRect(4, 0, 4, 1, 0, nullptr)) << "an empty rectangle";
  EXPECT_EQ(0u, takeError());
  // Right and bottom are exclusive, so 2 to 10 is 8 pixels and fits one byte. The rectangle starts
  // inside a byte: six bits come from the first byte and two from the second, giving 110000 and
  // 01.
  ASSERT_EQ(1, picture.getPixelsInRect(2, 0, 10, 1, 1, out));
  EXPECT_EQ(0xC1, out[0]) << "pixels 2 to 9: 1 1 0 0 0 0 0 1";

  // Each row breaks a single rule. In the last one, 10 pixels of 1 bit need 2 bytes and only 1 is
  // offered.
  const struct {
    const char* name;
    unsigned left, top, right, bottom, size;
  } refused[] = {
      {"right past the width", 0, 0, 11, 1, 16}, {"bottom past the height", 0, 0, 10, 2, 16},
      {"left above right", 5, 0, 4, 1, 16},      {"top above bottom", 0, 1, 10, 0, 16},
      {"buffer below the rows", 0, 0, 10, 1, 1},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(0, picture.getPixelsInRect(c.left, c.top, c.right, c.bottom, c.size, out)) << c.name;
    EXPECT_EQ(unsigned(kNotAllowed), takeError()) << c.name;
  }
}

TEST(ImagingPicture, WithoutAPictureOnlyTheRectangleRaisesAnError) {
  CImagingPicture picture;
  CPreparedPicture unreadable(24, 4, 3, 6, {});  // its pixels cannot be read
  EXPECT_EQ(0, picture.load(&unreadable, nullptr));
  EXPECT_EQ(0, picture.load(nullptr, memoryPixmap(4, 2, 2))) << "a plain depth without colour space";
  // The two refused loads may have left an error of their own; it is cleared so that the next
  // check belongs to the rectangle.
  takeError();
  u8 buffer[64] = {};
  EXPECT_EQ(0, picture.getPixelsInRect(0, 0, 1, 1, sizeof buffer, buffer));
  EXPECT_EQ(unsigned(kNoPicture), takeError());
  // These calls report the lack of a picture by their result only. The one check after the last of
  // them covers the whole group.
  EXPECT_EQ(0, picture.getInfo(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, picture.copyTo(buffer, sizeof buffer));
  EXPECT_EQ(0, picture.flip(0));
  EXPECT_EQ(0, picture.adjustGamma(1.5, 0, nullptr, 0));
  EXPECT_EQ(0u, takeError());
}

TEST(ImagingPicture, TheDisplayCopyRefusesAShortBufferWithoutWriting) {
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(nullptr, solidPixmap(24, 4, 3, {1, 2, 3})));
  // The full copy needs 4 x 3 x 4 = 48 bytes; 47 are offered. The size is checked before anything
  // is written, so the filling stays whole.
  tBytes out(4 * 3 * 4 - 1, 0x5A);
  EXPECT_EQ(0, picture.copyTo(out.data(), unsigned(out.size())));
  EXPECT_EQ(tBytes(out.size(), 0x5A), out);
  const tBytes copy = displayCopy(picture);
  EXPECT_EQ((tBytes{3, 2, 1, 255}), tBytes(copy.begin(), copy.begin() + 4)) << "red, green, blue as blue, green, red";
}

TEST(ImagingPicture, RGBWithAlphaThroughItsProfileKeepsItsAlpha) {
  // Two pixels of red, green, blue and alpha, with alphas 40 and 80. Little CMS does not carry
  // extra channels over unless told to, so the display copy has to see to the alpha apart from the
  // colours.
  CPreparedPicture preview(32, 2, 1, 15, {10, 20, 30, 40, 50, 60, 70, 80}, profileBytes(cmsCreate_sRGBProfile()));
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(&preview, nullptr));
  EXPECT_GT(picture.profileSize(), 0u) << "only 24-bit RGB is converted at load";
  const tBytes copy = displayCopy(picture);
  EXPECT_EQ(40, copy[3]);
  EXPECT_EQ(80, copy[7]);
  // The first byte of the copy is blue, 30 in the source. One step of difference is allowed for
  // rounding in the transform.
  EXPECT_NEAR(30, copy[0], 1) << "sRGB to sRGB keeps the colour";
}

// Memory running out for blocks of at least `bytes`: the first such
// allocation fails, or every one when `always`.
class LargeAllocationsFail {
 public:
  // The allocator is a pair of plain functions without a context, so the settings are static and
  // shared. Only one object may be alive at a time; a new one starts the count of failures at
  // zero.
  explicit LargeAllocationsFail(size_t bytes, bool always = false) {
    s_bytes = bytes;
    s_always = always;
    s_failed = 0;
    ommSetAllocator({allocate, reallocate});
  }
  // Also runs when an ASSERT leaves the test early, so the failing functions do not stay in place
  // for later tests.
  ~LargeAllocationsFail() { ommSetAllocator({nullptr, nullptr}); }
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;

  unsigned failed() const { return s_failed; }

 private:
  static bool fails(size_t bytes) {
    // Small blocks always pass. Without `always`, a single failure is enough: large requests after
    // it succeed, so code that recovers can be told from code that gives up.
    if (bytes < s_bytes || (s_failed && !s_always)) return false;
    ++s_failed;
    return true;
  }
  static void* allocate(size_t bytes) { return fails(bytes) ? nullptr : std::calloc(1, bytes); }
  // On a refusal the old block is left untouched and still belongs to the caller, as with the
  // standard realloc.
  static void* reallocate(void* block, size_t bytes) { return fails(bytes) ? nullptr : std::realloc(block, bytes); }

  static inline size_t s_bytes = 0;
  static inline bool s_always = false;
  static inline unsigned s_failed = 0;
};

// A picture whose map cannot be had while the preview is held goes through
// a temporary file and ends as the same picture a direct load gives.
TEST(ImagingPicture, APictureWithoutMemoryForItsMapGoesThroughATemporaryFile) {
  tBytes rgb, oneBit(2048);
  // The three channels run at different rates, so rows differ from each other and a row written
  // twice or in the wrong place changes the result.
  for (unsigned i = 0; i < 64 * 48; ++i) rgb.insert(rgb.end(), {u8(i), u8(i / 7), u8(255 - i % 251)});
  for (size_t i = 0; i < oneBit.size(); ++i) oneBit[i] = u8(i * 37);
  CPreparedPicture profiled(24, 64, 48, 6, rgb, wideGamutProfile());
  // 256 x 64 pixels of 1 bit fill 2048 bytes, the size given to oneBit above.
  CPreparedPicture lineArt(1, 256, 64, 14, oneBit);
  const tPixmapRef gray = memoryPixmap(8, 64, 48);
  const struct {
    const char* name;
    IICCPixmap* icc;
    IPixmap* plain;
    size_t bytes;
  } cases[] = {
      {"RGB converted to sRGB after the spool", &profiled, nullptr, rgb.size()},
      {"1-bit", &lineArt, nullptr, oneBit.size()},
      {"plain gray, inverted row by row", nullptr, gray, 64 * 48},
  };
  // Each source is loaded twice, directly and with the first large allocation failing. The direct
  // load is the reference, so the loop needs no expected pixels of its own.
  for (const auto& c : cases) {
    CImagingPicture direct;
    ASSERT_EQ(1, direct.load(c.icc, c.plain)) << c.name;
    EXPECT_FALSE(direct.spooled()) << c.name;

    CImagingPicture spooled;
    {
      // The limit is the size of the pixels, so the map is refused while smaller blocks are still
      // granted. The scope ends before finishLoad, which then gets its memory.
      LargeAllocationsFail noMemory(c.bytes);
      takeError();
      // A load that had to spool also answers 1. A caller must therefore look at spooled() and
      // call finishLoad() before using the picture.
      ASSERT_EQ(1, spooled.load(c.icc, c.plain)) << c.name;
      EXPECT_EQ(1u, noMemory.failed()) << c.name;
      EXPECT_EQ(0u, takeError()) << c.name << ": the spool answers the failed allocation";
    }
    ASSERT_TRUE(spooled.spooled()) << c.name;
    EXPECT_FALSE(spooled.loaded()) << c.name << ": loaded only once read back";
    ASSERT_EQ(1, spooled.finishLoad()) << c.name;
    EXPECT_FALSE(spooled.spooled()) << c.name;
    EXPECT_EQ(picturePixels(direct), picturePixels(spooled)) << c.name;
    // The profile must end the same on both ways: dropped for the RGB picture, which is converted
    // only when it is read back, and absent for the others.
    EXPECT_EQ(direct.profileSize(), spooled.profileSize()) << c.name;
    EXPECT_EQ(colorSpaceOf(direct), colorSpaceOf(spooled)) << c.name;
  }
}

TEST(ImagingPicture, AFailedSpoolLeavesNoPicture) {
  tBytes rgb(64 * 48 * 3, 9);
  CPreparedPicture preview(24, 64, 48, 6, rgb);
  {
    // Nor is there memory once the preview has gone.
    CImagingPicture picture;
    {
      // Every large block fails here: the first in load, which spools and still answers 1, the
      // second in finishLoad, which has nothing left to fall back on.
      LargeAllocationsFail noMemory(rgb.size(), true);
      ASSERT_EQ(1, picture.load(&preview, nullptr));
      EXPECT_EQ(0, picture.finishLoad());
      EXPECT_EQ(2u, noMemory.failed());
    }
    EXPECT_EQ(unsigned(kOutOfMemory), takeError());
    EXPECT_FALSE(picture.loaded());
    // The failed finishLoad gives up the spooled picture as well, so it cannot simply be called
    // again; the picture has to be loaded anew.
    EXPECT_FALSE(picture.spooled());
    EXPECT_EQ(0, picture.getInfo(nullptr, nullptr, nullptr, nullptr));
  }
  {
    // The preview's rows cannot be read one at a time.
    CPreparedPicture truncated(24, 64, 48, 6, tBytes(rgb.begin(), rgb.begin() + 64 * 3 * 10));
    CImagingPicture picture;
    // The preview holds 10 of its 48 rows. Only the map's allocation fails, so the spool begins,
    // but it cannot be completed and load itself answers 0, leaving nothing for finishLoad.
    LargeAllocationsFail noMemory(rgb.size());
    EXPECT_EQ(0, picture.load(&truncated, nullptr));
    EXPECT_FALSE(picture.spooled());
    EXPECT_FALSE(picture.loaded());
  }
}

// The same edits on a pixel map made of the same pixels.
TEST(ImagingPicture, EditsGiveThePixelMapsResults) {
  const tBytes pixels = rgbPixels();
  // Each case pairs an edit of the picture with the pixel map call it must equal. Flip 0 matches
  // flipPixelMap(1, 0), flip 1 matches (0, 1), and flip 2 succeeds without changing anything.
  // Adjustments get a null buffer and so change the picture itself.
  const struct {
    const char* name;
    int (*edit)(CImagingPicture&);
    int (*reference)(CPixelMap&);
  } cases[] = {
      {"flip 0", [](CImagingPicture& p) { return p.flip(0); }, [](CPixelMap& m) { return m.flipPixelMap(1, 0); }},
      {"flip 1", [](CImagingPicture& p) { return p.flip(1); }, [](CPixelMap& m) { return m.flipPixelMap(0, 1); }},
      {"flip 2", [](CImagingPicture& p) { return p.flip(2); }, [](CPixelMap&) { return 1; }},
      {"rotate", [](CImagingPicture& p) { return p.rotate(1); }, [](CPixelMap& m) { return m.rotatePixelMap(1); }},
      {"scale", [](CImagingPicture& p) { return p.scale(2, 1); },
       [](CPixelMap& m) { return m.scale(24, upmOrderRGB, 2, 1); }},
      {"crop", [](CImagingPicture& p) { return p.crop(1, 1, 2, 2); },
       [](CPixelMap& m) { return m.cropPixelMap(1, 1, 2, 2); }},
      {"gamma", [](CImagingPicture& p) { return p.adjustGamma(1.8, 0, nullptr, 0); },
       [](CPixelMap& m) { return m.adjustGamma(1.8, 0, nullptr, upmOrderARGB); }},
      {"brightness", [](CImagingPicture& p) { return p.adjustBrightnessContrast(0.2, 0.3, 0, nullptr, 0); },
       [](CPixelMap& m) { return m.adjustBrightnessContrast(0.2, 0.3, 0, nullptr, upmOrderARGB); }},
      {"colours",
       [](CImagingPicture& p) {
         double values[4] = {0.1, -0.2, 0.3, 0};
         return p.adjustColors(values, nullptr, 0);
       },
       [](CPixelMap& m) {
         const double values[4] = {0.1, -0.2, 0.3, 0};
         return m.adjustColors(values, nullptr, upmOrderARGB);
       }},
      {"blur", [](CImagingPicture& p) { return p.filter(upmFilterBlur, 1.0, 0, nullptr, 0); },
       [](CPixelMap& m) {
         const sUpmFilterParams params = {upmFilterBlur, 1.0, 0};
         return m.filterPixelMap(&params);
       }},
  };
  for (const auto& c : cases) {
    // Picture and map are made afresh for each case, so one edit does not build on the one before.
    CImagingPicture picture;
    ASSERT_EQ(1, picture.load(nullptr, memoryPixmap(24, 4, 3, pixels)));
    CPixelMap map;
    // Byte alignment leaves no padding: a row is 4 x 3 = 12 bytes, which lets the pixels be copied
    // in one block and compared with the packed rows of picturePixels.
    ASSERT_EQ(1, map.newPixelMap(4, 3, 24, upmOrderRGB, upmAlignByte, 1, 0));
    std::memcpy(map.lockPixels(), pixels.data(), pixels.size());
    map.unlockPixels();
    ASSERT_EQ(1, c.edit(picture)) << c.name;
    ASSERT_EQ(1, c.reference(map)) << c.name;
    // The size is taken from the map after the edit, since an edit such as cropping may change its
    // dimensions.
    tBytes expected(size_t(map.rowBytes) * map.height);
    std::memcpy(expected.data(), map.lockPixels(), expected.size());
    map.unlockPixels();
    EXPECT_EQ(expected, picturePixels(picture)) << c.name;
  }
}

TEST(ImagingPicture, AnAdjustmentIntoABufferLeavesThePictureAlone) {
  const tBytes pixels = rgbPixels();
  CImagingPicture picture;
  ASSERT_EQ(1, picture.load(nullptr, memoryPixmap(24, 4, 3, pixels)));
  // The result in a buffer has 4 bytes a pixel although the picture has 3, so 48 bytes are needed.
  tBytes buffer(4 * 3 * 4, 0);
  ASSERT_EQ(1, picture.adjustGamma(2.0, 0, buffer.data(), unsigned(buffer.size())));
  EXPECT_EQ(pixels, picturePixels(picture));
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(4, 3, 24, upmOrderRGB, upmAlignByte, 1, 0));
  std::memcpy(map.lockPixels(), pixels.data(), pixels.size());
  map.unlockPixels();
  // Starts as zero like the picture's buffer, so bytes that the adjustment may leave alone compare
  // equal on both sides.
  tBytes expected(buffer.size(), 0);
  ASSERT_EQ(1, map.adjustGamma(2.0, 0, expected.data(), upmOrderBGRA));
  EXPECT_EQ(expected, buffer);
  EXPECT_EQ(0, picture.adjustGamma(2.0, 0, buffer.data(), unsigned(buffer.size() - 1))) << "a short buffer";
}

TEST(ImagingPixmapImpl, WithoutAPixmapEveryCallFailsWithError25) {
  CInterfacePtr<IICCPixmap> icc;
  // Creating the object without a pixmap succeeds; it is the calls on it that fail.
  ASSERT_EQ(1, CImagingPixmapImpl::createInstance(nullptr, &icc));
  takeError();
  unsigned value = 0;
  u8 buffer[4] = {};
  EXPECT_EQ(kcomFailure, icc->getInfo(&value, &value, &value, &value));
  EXPECT_EQ(unsigned(kNoPicture), takeError());
  EXPECT_EQ(kcomFailure, icc->getPixelsInRect(0, 0, 1, 1, 4, buffer));
  EXPECT_EQ(unsigned(kNoPicture), takeError());
  EXPECT_EQ(kcomFailure, icc->getProfileSize(&value));
  EXPECT_EQ(unsigned(kNoPicture), takeError());
  const unsigned char* data = nullptr;
  // The two calls for the profile's data answer that they are not implemented, which differs from
  // the plain failure of the calls above.
  EXPECT_EQ(kcomNotImplemented, icc->getProfileDataPtr(&data));
  EXPECT_EQ(kcomNotImplemented, icc->releaseProfileDataPtr());
}

// A record of a real local catalog whose asset reference field is empty
// has no preview to show.
TEST(ImagingPixmap, AnItemWithoutAssetReferenceMakesNoPixmap) {
  inChildProcess([] {
    // An ASSERT inside the lambda leaves only the lambda, not the test around it.
    OneItem scope;
    ASSERT_TRUE(scope.item);
    CImagingPixmap* pixmap = nullptr;
    EXPECT_EQ(0, CImagingPixmap::newObject(scope.item, CXString(), 0, &pixmap));
    EXPECT_EQ(nullptr, pixmap);
    // The first refusal may leave an error; without clearing it the check below could not tell
    // that the missing item raised its own.
    takeError();
    EXPECT_EQ(0, CImagingPixmap::newObject(nullptr, CXString(), 0, &pixmap));
    EXPECT_EQ(unsigned(kMissingMember), takeError());
  });
}

// The record's asset is a file of four versions in the test store, read
// through a file store of the manager double, whose filters answer the
// picture of the version the asset uses.
struct VersionedPreviews : OneItem {
  VersionedPreviews() : store(folder.root()) {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    // The pixels name their version: version 3 is the two gray pixels 3 and 30. A picture of the
    // wrong version is thus recognised by its bytes.
    for (u8 version = 1; version <= 4; ++version) pictures.emplace_back(8, 2, 1, 7, tBytes{version, u8(10 * version)});
    // Stands in for the filters: it asks the asset which version it uses and answers that picture.
    // The conditions depend on their order, as getVersion may be called only once the versions
    // interface was obtained. Versions count from 1, so 0 and numbers past the last are refused
    // before the index is formed.
    manager.filters.previewOf = [this](IAssetAccess* asset, const _GUID& iid, void** preview) {
      CInterfacePtr<IAssetAccessVersions> versions;
      u32 version = 0;
      if (!(iid == IID_IColorSyncPixmap) ||
          comFailed(asset->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions))) ||
          comFailed(versions->getVersion(&version)) || version < 1 || version > pictures.size())
        return kcomFailure;
      return pictures[version - 1].QueryInterface(IID_IColorSyncPixmap, preview);
    };
    folder.writeFile("photo.tif", "tiff");
    store.addVersions("photo.tif", 4);
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CAssetReference> reference;
    CXString setName;
    // The chain stops at the first step that fails, and saving comes last, once the reference is
    // in the field. A constructor cannot use ASSERT, so the outcome is kept in a flag that the
    // test checks first.
    referenced = item && catalog->getVelmoraSession(&session) &&
                 session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) &&
                 CAssetReference::newObject(session, newStoreAsset(session, &store, folder.path("photo.tif")), 1,
                                            setName, &reference) &&
                 item->setAssetReferenceValue(g_fidAssetReference, reference) && item->save();
  }

  // Members are built in the order declared: the store is given the folder's root and so must come
  // after it.
  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{
      &store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}, true};
  // Pointers to these pictures are handed out as interfaces. A deque leaves its elements in place
  // when one is added at the end, where a vector may move them.
  std::deque<CPreparedPicture> pictures;
  bool referenced = false;
};

// Version 0 takes the asset as it is: its newest version here.
TEST(ImagingPixmap, AVersionAskedForShowsThatVersionsPicture) {
  inChildProcess([] {
    VersionedPreviews scope;
    ASSERT_TRUE(scope.referenced) << takeError();
    // The pixels come back as prepared, {4, 40} for version 0. Gray read through a colour pixmap
    // is not inverted, unlike that of a plain pixmap.
    const struct {
      unsigned version;
      tBytes pixels;
    } cases[] = {{0, {4, 40}}, {3, {3, 30}}, {1, {1, 10}}};
    for (const auto& c : cases) {
      CImagingPixmap* pixmap = nullptr;
      ASSERT_EQ(1, CImagingPixmap::newObject(scope.item, CXString(), c.version, &pixmap)) << c.version << takeError();
      tBytes pixels(2);
      EXPECT_EQ(1, pixmap->getPixelsInRect(0, 0, 2, 1, 2, pixels.data())) << c.version;
      EXPECT_EQ(c.pixels, pixels) << c.version;
      // newObject hands a reference to the caller, who has to release it.
      pixmap->Release();
    }
  });
}

TEST(ImagingExportParameters, TheChoicesBecomeTheConvertersItemsInOrder) {
  const struct {
    // The values are given by position. The fourth becomes JPEGQuality for JPEG and PDF but
    // CompressionRate for PNG and compressed TIFF; with Compression=None it is left out. An
    // unlisted colour choice such as 99 gives no ColorSpace, a scale of 0 or -3 gives no Scale,
    // and a nonzero flag such as 7 is written as 1.
    tImagingExportChoices choices;
    const char* expected;  // null: refused
  } cases[] = {
      {{0, 6, 0, 80, 0, 0, 0, 0}, "Format=JPEG JPEGQuality=80 ColorSpace=RGB Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{1, 99, 1, 5, 1, 200, 1, 1},
       "Format=TIFF Compression=Flate CompressionRate=5 Resolution=300 StoreIPTC=1 StoreXMP=1 "
       "ShowTransparencyGrid=1 EnlargeImage=1 Scale=200"},
      {{1, 14, 0, 5, 0, -3, 7, 0},
       "Format=TIFF Compression=None ColorSpace=LineArt Resolution=300 StoreIPTC=1 "
       "StoreXMP=0"},
      {{2, 2, 0, 1, 0, 0, 0, 0}, "Format=BMP ColorSpace=LAB Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{3, 7, 0, 60, 0, 0, 0, 0}, "Format=PDF JPEGQuality=60 ColorSpace=GRAY Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{4, 10, 0, 1, 0, 0, 0, 0}, "Format=SCT ColorSpace=CMYK Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{5, 0, 0, 9, 0, 0, 0, 0}, "Format=PNG CompressionRate=9 Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{6, 0, 0, 9, 0, 0, 0, 0}, "Format=PCX Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{7, 0, 0, 9, 0, 0, 0, 0}, "Format=GIF Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {{8, 6, 0, 80, 0, 0, 0, 0}, nullptr},
      {{-1, 6, 0, 80, 0, 0, 0, 0}, nullptr},
      {{1, 6, 2, 80, 0, 0, 0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    // Old text in the string must not survive: an accepted choice replaces it, and a refused one,
    // such as format 8 or -1, leaves the string empty.
    std::string parameters = "stale";
    EXPECT_EQ(c.expected ? 1 : 0, imagingExportParameters(c.choices, &parameters)) << c.choices.format;
    EXPECT_EQ(c.expected ? c.expected : "", parameters) << c.choices.format;
  }
}

}  // namespace
