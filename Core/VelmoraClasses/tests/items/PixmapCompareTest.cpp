// The comparison of two pictures (CPixmapCompare.h) on memory pixmaps of
// OrvanComponents: the difference rules, widened inputs, centred pictures
// of different sizes, the result's dimensions, refusals, and random pairs
// checked against the tolerance computed here.

#include "CPixmapCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "items/PixmapTestSupport.h"

namespace {

// No expected colour in these tests repeats this byte over a whole pixel, so a pixel still holding
// it in every channel after process was not painted.
constexpr u8 kUnwritten = 0x5A;

// The comparison of `first` and `second` painted into a result of the
// size getResultDimensions asks for, filled with kUnwritten beforehand.
std::vector<u8> compared(IPixmap* first, IPixmap* second, const CPixmapCompareParams& params) {
  // The size is taken from getResultDimensions and not worked out here because process refuses a
  // result that is too small or too shallow. The last argument is null: the scaled flag is
  // optional.
  unsigned depth = 0, width = 0, height = 0;
  EXPECT_EQ(1, CPixmapCompare::getResultDimensions(first, second, params, &depth, &width, &height, nullptr));
  // depth / 8 gives one fill byte for each channel, three at 24 bits and four at 32.
  const tPixmapRef result = solidPixmap(depth, width, height, std::vector<u8>(depth / 8, kUnwritten));
  EXPECT_EQ(1, CPixmapCompare::process(first, second, params, result));
  return pixelsOf(result);
}

// The pixel at (x, y) of packed `pixels` of `width` pixels a row.
std::vector<u8> pixelAt(const std::vector<u8>& pixels, unsigned width, unsigned bytes, unsigned x, unsigned y) {
  // The rows must be packed without padding. In a picture 2 pixels wide with 3 bytes each, (1, 1)
  // starts at (1 * 2 + 1) * 3 = byte 9.
  const size_t at = (size_t(y) * width + x) * bytes;
  return std::vector<u8>(pixels.begin() + at, pixels.begin() + at + bytes);
}

// The fields not named here keep their constructed values. The rules below therefore work on the
// default base 0x808080, which is 128 in each channel.
CPixmapCompareParams paramsWith(u32 tolerance, int blackOrWhiteBase, int invert) {
  CPixmapCompareParams params;
  params.tolerance = tolerance;
  params.blackOrWhiteBase = blackOrWhiteBase;
  params.invert = invert;
  return params;
}

// Each colour vector is one pixel's three bytes, in the same channel order for both inputs and the
// result.
struct tRule {
  const char* name;
  std::vector<u8> first, second;
  CPixmapCompareParams params;
  std::vector<u8> expected;
};

class CompareRules : public ::testing::TestWithParam<tRule> {};

// The difference is first minus second, channel by channel. For {200, 100, 50} against {100, 100,
// 100} that is 100, 0 and -50. Added to base 128 it gives 228, 128, 78, and inverted 28, 128, 178.
// In the black or white mode the sign is dropped: 100, 0, 50 on black and 255 minus these on
// white.
TEST_P(CompareRules, GiveTheResultColour) {
  const tRule& c = GetParam();
  const tPixmapRef first = solidPixmap(24, 3, 2, c.first);
  const tPixmapRef second = solidPixmap(24, 3, 2, c.second);
  const std::vector<u8> result = compared(first, second, c.params);
  // Both inputs are of one colour, so each of the six pixels has to show the same result,
  // including those at the row ends and in the second row.
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 3; ++x) EXPECT_EQ(c.expected, pixelAt(result, 3, 3, x, y)) << x << "," << y;
}

// The tolerance is compared as a square with the sum of the squared channel differences. At
// tolerance 10 the limit is 100: three differences of 5 sum to 75 and give the base, while three
// of 6 sum to 108 and show. Each difference is first limited to -128..127, so the sum is at most 3
// * 16384 = 49152, just under 222 * 222 = 49284. The square of 65536 is 2^32, which no longer fits
// in 32 bits, yet it must still admit every pair.
INSTANTIATE_TEST_SUITE_P(
    Rules, CompareRules,
    ::testing::Values(
        tRule{"IdenticalGiveTheBase", {10, 200, 30}, {10, 200, 30}, CPixmapCompareParams(), {0x80, 0x80, 0x80}},
        tRule{"BasePlusDifference", {200, 100, 50}, {100, 100, 100}, CPixmapCompareParams(), {228, 128, 78}},
        tRule{"BaseMinusDifferenceInverted", {200, 100, 50}, {100, 100, 100}, paramsWith(0, 0, 1), {28, 128, 178}},
        tRule{"MagnitudeOnBlack", {200, 100, 50}, {100, 100, 100}, paramsWith(0, 1, 0), {100, 0, 50}},
        tRule{"MagnitudeOnWhite", {200, 100, 50}, {100, 100, 100}, paramsWith(0, 1, 1), {155, 255, 205}},
        tRule{"ClampedAtBothEnds", {255, 0, 128}, {0, 255, 128}, CPixmapCompareParams(), {255, 0, 128}},
        tRule{"WithinTheTolerance", {105, 105, 105}, {100, 100, 100}, paramsWith(10, 0, 0), {128, 128, 128}},
        tRule{"JustPastTheTolerance", {106, 106, 106}, {100, 100, 100}, paramsWith(10, 0, 0), {134, 134, 134}},
        tRule{"ToleranceOnBlackPushesUp", {106, 106, 106}, {100, 100, 100}, paramsWith(10, 1, 0), {6, 6, 6}},
        tRule{"ToleranceOfTwoHundredTwentyTwoAdmitsAll",
              {255, 0, 255},
              {0, 255, 0},
              paramsWith(222, 0, 0),
              {128, 128, 128}},
        tRule{"ToleranceTooLargeToSquareAdmitsAll",
              {255, 0, 255},
              {0, 255, 0},
              paramsWith(65536, 0, 0),
              {128, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixmapCompare, WidensShallowerInputsToTheDeeper) {
  CPixmapCompareParams params;
  // Grey 100 replicated into the three channels.
  const tPixmapRef rgb = solidPixmap(24, 2, 2, {120, 130, 140});
  const tPixmapRef grey = solidPixmap(8, 2, 2, {100});
  // Grey 100 counts as {100, 100, 100}, so the differences are 20, 30 and 40 above the base of
  // 128.
  EXPECT_EQ((std::vector<u8>{148, 158, 168}), pixelAt(compared(rgb, grey, params), 2, 3, 1, 1));

  // A 24-bit input is opaque beside a 32-bit one; the larger alpha is kept.
  const tPixmapRef translucent = solidPixmap(32, 2, 2, {120, 130, 140, 100});
  EXPECT_EQ((std::vector<u8>{128, 128, 128, 255}), pixelAt(compared(rgb, translucent, params), 2, 4, 0, 1));
  // Neither input is opaque here, so the 100 expected below can only be the larger of alphas 40
  // and 100, not a constant 255 and not a difference.
  const tPixmapRef faint = solidPixmap(32, 2, 2, {120, 130, 140, 40});
  EXPECT_EQ((std::vector<u8>{128, 128, 128, 100}), pixelAt(compared(faint, translucent, params), 2, 4, 1, 0));
}

// A picture whose pixels differ row by row and column by column.
tPixmapRef gradient(unsigned width, unsigned height, u8 salt) {
  // The first two channels hold the column and the row, so a shift between two such pictures
  // appears as a difference of just that many steps. The sides used here stay at or below 100, so
  // no value wraps at 256.
  std::vector<u8> pixels;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) pixels.insert(pixels.end(), {u8(x), u8(y), salt});
  return memoryPixmap(24, width, height, pixels);
}

// The lower picture is centred with (100 - 60) / 2 = 20 rows above and below. Rows 0 to 19 and 80
// to 99 have no partner and are copied unchanged, while rows 20 to 79 are compared. The tested
// rows lie on both sides of each border.
TEST(PixmapCompare, CopiesTheTallerPicturesMarginsAndComparesTheCentredOverlap) {
  const tPixmapRef tall = gradient(100, 100, 1);
  const tPixmapRef low = gradient(100, 60, 1);
  const std::vector<u8> tallPixels = pixelsOf(tall);
  const std::vector<u8> result = compared(tall, low, CPixmapCompareParams());
  // The sizes must agree before pixelAt indexes both arrays with the same coordinates.
  ASSERT_EQ(tallPixels.size(), result.size());
  for (unsigned y : {0u, 19u, 80u, 99u}) EXPECT_EQ(pixelAt(tallPixels, 100, 3, 7, y), pixelAt(result, 100, 3, 7, y));
  // Row 20 of the tall picture against row 0 of the low one: green differs
  // by 20.
  for (unsigned y : {20u, 79u}) EXPECT_EQ((std::vector<u8>{128, 148, 128}), pixelAt(result, 100, 3, 7, y)) << y;
}

// The margins come from the larger picture whichever argument it is, but the difference keeps its
// direction. Column 20 is 0 in the first picture against 20 in the second, so 128 - 20 = 108.
TEST(PixmapCompare, CopiesTheWiderPicturesMarginsWhenTheSecondIsWider) {
  const tPixmapRef narrow = gradient(60, 10, 1);
  const tPixmapRef wide = gradient(100, 10, 1);
  const std::vector<u8> widePixels = pixelsOf(wide);
  const std::vector<u8> result = compared(narrow, wide, CPixmapCompareParams());
  for (unsigned x : {0u, 19u, 80u, 99u}) EXPECT_EQ(pixelAt(widePixels, 100, 3, x, 4), pixelAt(result, 100, 3, x, 4));
  // Column 0 of the narrow one against column 20 of the wide one.
  EXPECT_EQ((std::vector<u8>{108, 128, 128}), pixelAt(result, 100, 3, 20, 4));
}

// The top margin is (10 - 9) / 2 = 0 rows, so rows 0 to 8 are compared and row 9 is neither
// compared nor copied. A caller who needs a defined colour there has to fill the result before
// calling process.
TEST(PixmapCompare, LeavesTheLastRowWhenTheHeightsDifferByOne) {
  const std::vector<u8> result = compared(gradient(10, 10, 1), gradient(10, 9, 1), CPixmapCompareParams());
  EXPECT_EQ((std::vector<u8>{128, 128, 128}), pixelAt(result, 10, 3, 4, 8));
  EXPECT_EQ((std::vector<u8>{kUnwritten, kUnwritten, kUnwritten}), pixelAt(result, 10, 3, 4, 9));
}

// The first four sizes and scaleToFit are input; width, height and scaled are what
// getResultDimensions must report.
struct tDimensions {
  const char* name;
  unsigned width1, height1, width2, height2;
  int scaleToFit;
  unsigned width, height;
  int scaled;
};

class CompareDimensions : public ::testing::TestWithParam<tDimensions> {};

TEST_P(CompareDimensions, FollowTheAspectRatios) {
  const tDimensions& c = GetParam();
  // The depths differ on purpose: the result takes the deeper one, 24 bits.
  const tPixmapRef first = memoryPixmap(24, c.width1, c.height1);
  const tPixmapRef second = memoryPixmap(8, c.width2, c.height2);
  CPixmapCompareParams params;
  params.scaleToFit = c.scaleToFit;
  unsigned depth = 0, width = 0, height = 0;
  // Starting at -1 tells a flag that was stored as 0 from one that was left alone.
  int scaled = -1;
  ASSERT_EQ(1, CPixmapCompare::getResultDimensions(first, second, params, &depth, &width, &height, &scaled));
  EXPECT_EQ(24u, depth);
  EXPECT_EQ(c.width, width);
  EXPECT_EQ(c.height, height);
  EXPECT_EQ(c.scaled, scaled);
}

// 400:300 is 1.333 and 200:151 is 1.325, close enough to scale to the smaller size, but only when
// asked. A square at 1.0 is too far off, so the larger size stays. Equal sizes report no scaling
// even when it is asked for, since there is nothing to scale.
INSTANTIATE_TEST_SUITE_P(Sizes, CompareDimensions,
                         ::testing::Values(tDimensions{"NearlySameAspectScaled", 400, 300, 200, 151, 1, 200, 151, 1},
                                           tDimensions{"SameAspectUnasked", 400, 300, 200, 151, 0, 400, 300, 0},
                                           tDimensions{"SquareAgainstLandscape", 400, 300, 300, 300, 1, 400, 300, 0},
                                           tDimensions{"PortraitOrientation", 300, 400, 151, 200, 1, 151, 200, 1},
                                           tDimensions{"EqualSizes", 5, 7, 5, 7, 1, 5, 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixmapCompare, RefusesWhatItCannotCompare) {
  const tPixmapRef rgb = solidPixmap(24, 4, 4, {1, 2, 3});
  const tPixmapRef greyA = solidPixmap(8, 4, 4, {1});
  const tPixmapRef greyB = solidPixmap(8, 4, 4, {2});
  const tPixmapRef bits = memoryPixmap(1, 4, 4);
  // Large and deep enough for a valid comparison, so each refusal that uses it is due to the
  // inputs. It starts as zeros, which the last check relies on.
  const tPixmapRef fits = memoryPixmap(24, 4, 4);
  // One column too narrow, with the right depth and height.
  const tPixmapRef small = memoryPixmap(24, 3, 4);
  const tPixmapRef shallow = memoryPixmap(8, 4, 4);
  PagedPixmapDouble readOnly({memoryPixmap(24, 4, 4)});
  const CPixmapCompareParams params;

  // Equal depths need no widening, so two grey pictures stay at 8 bits. Grey is accepted only
  // beside a deeper picture that it can be widened to.
  EXPECT_EQ(0, CPixmapCompare::process(greyA, greyB, params, fits)) << "8 bits have no rule";
  EXPECT_EQ(0, CPixmapCompare::process(rgb, bits, params, fits)) << "1 bit cannot be widened";
  EXPECT_EQ(0, CPixmapCompare::process(rgb, rgb, params, &readOnly)) << "the result must be writable";
  EXPECT_EQ(0, CPixmapCompare::process(rgb, rgb, params, small));
  EXPECT_EQ(0, CPixmapCompare::process(rgb, rgb, params, shallow));
  EXPECT_EQ(0, CPixmapCompare::process(rgb, nullptr, params, fits));
  EXPECT_EQ(0, CPixmapCompare::process(nullptr, rgb, params, fits));
  EXPECT_EQ(0, CPixmapCompare::process(rgb, rgb, params, nullptr));
  EXPECT_EQ(0, CPixmapCompare::getResultDimensions(rgb, nullptr, params, nullptr, nullptr, nullptr, nullptr));
  // 4 * 4 pixels of 3 bytes make the 48 bytes. A refusal has to come before the first row is
  // painted.
  EXPECT_EQ(std::vector<u8>(48, 0), pixelsOf(fits)) << "nothing was written";
}

TEST(PixmapCompare, RandomPairsKeepTheBaseExactlyWithinTheTolerance) {
  // The fixed seed gives the same pictures in each run, so a failing round and pixel can be
  // repeated.
  std::mt19937 random(20261219);
  for (int round = 0; round < 40; ++round) {
    const unsigned width = 1 + random() % 17, height = 1 + random() % 9;
    // Never 0: identical pixels give the base at tolerance 0 too, though their distance 0 is not
    // less than 0, and the test below would not hold for them.
    const u32 tolerance = 1 + random() % 120;
    std::vector<u8> a(size_t(width) * height * 3), b(a.size());
    // Even rounds move each byte by -10 to 10. The sum is cut to a byte, so 250 + 10 becomes 4 and
    // counts as a large difference.
    for (size_t i = 0; i < a.size(); ++i) {
      a[i] = u8(random());
      // Mostly near the first picture, so that both outcomes occur.
      b[i] = round % 2 ? u8(random()) : u8(a[i] + int(random() % 21) - 10);
    }
    const tPixmapRef first = memoryPixmap(24, width, height, a);
    const tPixmapRef second = memoryPixmap(24, width, height, b);
    CPixmapCompareParams params;
    params.tolerance = tolerance;
    const std::vector<u8> result = compared(first, second, params);
    for (size_t p = 0; p < size_t(width) * height; ++p) {
      unsigned distance = 0;
      for (int k = 0; k < 3; ++k) {
        // The same limits as in the comparison. Up to tolerance 120 they do not change the
        // outcome, because 127 * 127 = 16129 is already past 14400.
        const int d = std::clamp(int(a[3 * p + k]) - int(b[3 * p + k]), -128, 127);
        distance += unsigned(d * d);
      }
      const bool atBase = result[3 * p] == 0x80 && result[3 * p + 1] == 0x80 && result[3 * p + 2] == 0x80;
      // The limit is strict: a distance equal to the squared tolerance counts as a difference.
      // Such a pixel differs in at least one channel, so it cannot land on the base by chance.
      ASSERT_EQ(distance < tolerance * tolerance, atBase) << "round " << round << " pixel " << p;
    }
  }
}

struct tWidening {
  const char* name;
  unsigned from, to;
  std::vector<u8> row, expected;
};

class RowWidening : public ::testing::TestWithParam<tWidening> {};

TEST_P(RowWidening, WidensInPlaceFromTheLastPixel) {
  const tWidening& c = GetParam();
  std::vector<u8> row = c.row;
  // Four bytes at 16 bits are 4 * 8 / 16 = 2 pixels.
  const unsigned width = unsigned(c.row.size() * 8 / c.from);
  // The caller provides room for the widened row before the call. Work has to start at the last
  // pixel, because widening grey {1, 2} from the front would write the first pixel over the 2. No
  // expected row contains 0xEE, so an added byte left unwritten shows up.
  row.resize(size_t(width) * c.to / 8, 0xEE);
  ASSERT_EQ(1, CPixmapCompare::expandToRGBA(row.data(), width, c.from, c.to));
  EXPECT_EQ(c.expected, row);
}

// Grey is repeated in three channels. A missing alpha becomes 255, an existing one is kept at 32
// bits and dropped at 24.
INSTANTIATE_TEST_SUITE_P(Depths, RowWidening,
                         ::testing::Values(tWidening{"GreyToRGB", 8, 24, {1, 2}, {1, 1, 1, 2, 2, 2}},
                                           tWidening{"GreyToRGBA", 8, 32, {1, 2}, {1, 1, 1, 255, 2, 2, 2, 255}},
                                           tWidening{"GreyAlphaToRGB", 16, 24, {1, 9, 2, 8}, {1, 1, 1, 2, 2, 2}},
                                           tWidening{"GreyAlphaToRGBA", 16, 32, {1, 9, 2, 8}, {1, 1, 1, 9, 2, 2, 2, 8}},
                                           tWidening{
                                               "RGBToRGBA", 24, 32, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixmapCompare, WideningRefusesOtherDepthsAndANullRow) {
  u8 row[16] = {};
  EXPECT_EQ(0, CPixmapCompare::expandToRGBA(nullptr, 1, 8, 24));
  // Equal depths are refused as well, so a caller has to skip the call when a row already has the
  // wanted depth.
  for (const auto& [from, to] : {std::pair{24u, 24u}, {32u, 32u}, {1u, 24u}, {32u, 24u}, {8u, 16u}})
    EXPECT_EQ(0, CPixmapCompare::expandToRGBA(row, 2, from, to)) << from << " to " << to;
}

TEST(PixmapCompare, RowsWithALeadingAlphaByteStartOneByteLater) {
  const u8 first[] = {10, 200, 100, 50, 30, 0};
  const u8 second[] = {90, 100, 100, 100, 20, 0};
  u8 out[6] = {};
  // Byte 0 takes the larger of 10 and 90, and bytes 1 to 3 are compared as colour. Byte 4 takes
  // the larger of 30 and 20, so even a single pixel reaches one byte past its four. The sixth byte
  // stays 0.
  CPixmapCompare::calcBuffDifference32Alpha(first, second, 1, 1, 0x808080, 0, 0, 0, out);
  EXPECT_EQ((std::vector<u8>{90, 228, 128, 78, 30, 0}), std::vector<u8>(out, out + 6));
}

TEST(PixmapCompareParams, ResetRestoresTheDefaultsAndAssignmentCopiesAll) {
  // Each field is moved off its default first, so both the copy and the later reset have something
  // to show.
  CPixmapCompareParams changed;
  changed.noDiffColor = 0x102030;
  changed.tolerance = 5;
  changed.scaleToFit = changed.blackOrWhiteBase = changed.invert = 1;
  changed.reserved = 9;
  CPixmapCompareParams copy;
  copy = changed;
  EXPECT_EQ(0x102030u, copy.noDiffColor);
  EXPECT_EQ(9u, copy.reserved);
  EXPECT_EQ(1, copy.invert);
  copy.reset();
  EXPECT_EQ(0x808080u, copy.noDiffColor);
  EXPECT_EQ(0u, copy.tolerance);
  EXPECT_EQ(0, copy.scaleToFit + copy.blackOrWhiteBase + copy.invert);
  EXPECT_EQ(0u, copy.reserved);
}

}  // namespace
