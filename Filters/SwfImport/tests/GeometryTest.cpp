// Matrices, rectangles, colour transforms and the fixed-point helpers of
// the player core, against values worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/CXform.h"
#include "render/Color.h"
#include "render/FixedMath.h"
#include "render/Matrix.h"
#include "render/Rect.h"

namespace {

void expectMatrix(_ddMatrix m, _ddMatrix want) {
  EXPECT_TRUE(ddMatrix_equals(m, want)) << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.dx << ' '
                                        << m.dy;
}

void expectRect(_ddRect r, _ddRect want) {
  EXPECT_TRUE(ddRect_equals(r, want)) << r.left << ' ' << r.right << ' ' << r.top << ' ' << r.bottom;
}

TEST(Matrix, MultiplyAppliesTheRightSideFirst) {
  const _ddMatrix scale2 = dd_makeScalingMatrix(2048, 2048);
  const _ddMatrix move = dd_makeTranslationMatrix(100, -50);
  // Scale after moving: the translation is scaled too.
  expectMatrix(ddMatrix_multiply(scale2, move), {2048, 0, 0, 2048, 200, -100});
  expectMatrix(ddMatrix_multiply(move, scale2), {2048, 0, 0, 2048, 100, -50});

  // A half scale of an odd translation rounds each product down on its own.
  const _ddMatrix odd{1024, 512, 0, 1024, 3, 3};
  expectMatrix(ddMatrix_multiply(dd_makeScalingMatrix(512, 512), odd), {512, 256, 0, 512, 1, 1});
}

TEST(Matrix, ApplyRoundsEachProductTowardMinusInfinity) {
  struct Case {
    _ddMatrix m;
    int32_t x, y, wantX, wantY;
  };
  const Case cases[] = {
      {{512, 0, 0, 512, 0, 0}, -1, 0, -1, 0},
      {{512, 0, 0, 512, 0, 0}, 1, 3, 0, 1},
      {{512, 512, 0, 1024, 0, 0}, 1, 1, 0, 1},  // 0 + 0, not round(1.0)
      {{0, 1024, -1024, 0, 10, 20}, 3, 4, 14, 17},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    ddMatrix_apply(c.m, &x, &y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST(Matrix, MakersAndInPlaceOperations) {
  expectMatrix(dd_makeRotationMatrix(std::numbers::pi / 2), {0, -1024, 1024, 0, 0, 0});
  expectMatrix(dd_makeRotationMatrix(std::numbers::pi / 6), {887, -512, 512, 887, 0, 0});
  expectMatrix(_dd_newMatrix(1, 2, 3, 4, 5, 6), dd_makeMatrix(1, 2, 3, 4, 5, 6));
  expectMatrix(ddMatrix_translate({1024, 0, 0, 1024, 5, 6}, -10, 4), {1024, 0, 0, 1024, -5, 10});
  expectMatrix(ddMatrix_scale({1024, 512, 256, 1024, 7, 8}, 2048, 512), {2048, 1024, 128, 512, 7, 8});
  // A quarter turn after a 2:1 stretch: a' = -c, c' = a and so on.
  expectMatrix(ddMatrix_rotate({2048, 0, 0, 1024, 9, 9}, std::numbers::pi / 2), {0, -1024, 2048, 0, 9, 9});
}

TEST(Matrix, InvertUndoesTheMatrix) {
  const _ddMatrix m{2048, 0, 0, 512, 1024, -2048};
  expectMatrix(ddMatrix_invert(m), {512, 0, 0, 2048, -512, 4096});
  int32_t x = 5000, y = -7000;
  ddMatrix_apply(m, &x, &y);
  ddMatrix_apply(ddMatrix_invert(m), &x, &y);
  EXPECT_EQ(x, 5000);
  EXPECT_EQ(y, -7000);
  expectMatrix(ddMatrix_sloppyInvert({1, 2, 3, 4, 5, 6}), {4, -2, -3, 1, 5, 6});
}

TEST(Matrix, InvertOfASingularMatrixIsFinite) {
  // A fill scaled to nothing: the inverse does not exist, but it must come
  // out as integers the rasteriser can use without faulting.
  expectMatrix(ddMatrix_invert(ddEmptyMatrix), ddEmptyMatrix);
  const _ddMatrix inv = ddMatrix_invert({1024, 1024, 1024, 1024, 5, 5});
  EXPECT_EQ(inv.a, INT32_MAX);
  EXPECT_EQ(inv.b, INT32_MIN);
  int32_t x = 100, y = 100;
  ddMatrix_apply(inv, &x, &y);
}

TEST(Matrix, InterpolateAndFlip) {
  const _ddMatrix m1{1024, 0, 0, 1024, 0, 0};
  const _ddMatrix m2{2048, 100, -100, 0, 4000, -4000};
  expectMatrix(ddMatrix_interpolate(m1, m2, 0), m1);
  expectMatrix(ddMatrix_interpolate(m1, m2, 32768), {1536, 50, -50, 512, 2000, -2000});
  expectMatrix(ddMatrix_interpolate(m1, m2, 65535), {2047, 99, -100, 0, 3999, -4000});

  EXPECT_FALSE(ddMatrix_isFlipped(ddIdentityMatrix));
  EXPECT_TRUE(ddMatrix_isFlipped(dd_makeScalingMatrix(-1024, 1024)));
  EXPECT_FALSE(ddMatrix_isFlipped(dd_makeScalingMatrix(-1024, -1024)));
  EXPECT_TRUE(ddMatrix_isFlipped({0, 1024, 1024, 0, 0, 0}));
}

TEST(Matrix, CompareSaysHowTheSecondRelatesToTheFirst) {
  const _ddMatrix m{1024, 0, 0, 1024, 10, 10};
  struct Case {
    _ddMatrix rhs;
    int want;
  };
  const Case cases[] = {
      {m, ddMatrixSame},
      {ddMatrix_translate(m, 5, 0), ddMatrixMoved},
      {ddMatrix_scale(m, 2048, 2048), ddMatrixScaled},
      {ddMatrix_scale(m, 2048, 1024), ddMatrixStretched},
      {ddMatrix_rotate(m, 0.5), ddMatrixUnrelated},
  };
  for (const Case& c : cases) EXPECT_EQ(ddMatrix_compare(&m, &c.rhs), c.want);
  EXPECT_EQ(ddMatrix_compare(&ddEmptyMatrix, &m), ddMatrixUnrelated);
  EXPECT_EQ(ddMatrix_compare(nullptr, &m), ddMatrixUnrelated);
  EXPECT_EQ(ddMatrix_compare(&m, nullptr), ddMatrixUnrelated);
}

TEST(Matrix, WrapsOnDamagedValuesInsteadOfFaulting) {
  // A movie's matrix may hold any 32-bit values; sums wrap as 32-bit sums.
  const _ddMatrix huge{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN};
  int32_t x = INT32_MAX, y = INT32_MIN;
  ddMatrix_apply(huge, &x, &y);
  (void)ddMatrix_multiply(huge, huge);
  (void)ddMatrix_sloppyInvert(huge);
  (void)ddMatrix_translate(huge, INT32_MAX, INT32_MIN);
  (void)ddMatrix_applyRect(huge, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX});
  SUCCEED();
}

TEST(Rect, EmptinessAndSize) {
  EXPECT_EQ(ddRect_getWidth(ddInvalidRect), 0);
  EXPECT_EQ(ddRect_getHeight(ddInvalidRect), 0);
  EXPECT_EQ(ddRect_getWidth({0x7FFFFFFF, 10, 0, 10}), 0) << "empty whatever the other fields hold";
  EXPECT_EQ(ddRect_getWidth({-5, 10, 3, 4}), 15);
  EXPECT_EQ(ddRect_getHeight({-5, 10, 3, 4}), 1);
  expectRect(ddRect_containPoint(ddInvalidRect, 3, -4), {3, 3, -4, -4});
  expectRect(ddRect_containPoint({0, 10, 0, 10}, -3, 14), {-3, 10, 0, 14});
}

TEST(Rect, PointAndRectangleTestsTakeEdgesAsInclusive) {
  const _ddRect r{0, 10, 0, 10};
  EXPECT_TRUE(ddRect_containsPoint(r, 10, 10));
  EXPECT_TRUE(ddRect_containsPoint(r, 0, 0));
  EXPECT_FALSE(ddRect_containsPoint(r, 11, 5));
  EXPECT_FALSE(ddRect_containsPoint(ddInvalidRect, 0x7FFFFFFF, 0));

  EXPECT_TRUE(ddRect_intersectsRect(r, {10, 20, 0, 10})) << "sharing only an edge";
  EXPECT_TRUE(ddRect_intersectsRect(r, {10, 20, 10, 20})) << "sharing only a corner";
  EXPECT_FALSE(ddRect_intersectsRect(r, {11, 20, 0, 10}));
  EXPECT_FALSE(ddRect_intersectsRect(r, ddInvalidRect));
  EXPECT_FALSE(ddRect_intersectsRect(ddInvalidRect, r));
}

TEST(Rect, IntersectionAndUnion) {
  const _ddRect r{0, 10, 0, 10};
  expectRect(ddRect_intersectRect(r, {5, 20, -5, 5}), {5, 10, 0, 5});
  EXPECT_TRUE(ddRect_isEmpty(ddRect_intersectRect(r, {11, 20, 0, 10})));
  EXPECT_TRUE(ddRect_isEmpty(ddRect_intersectRect(r, ddInvalidRect)));
  const _ddRect oddEmpty{0x7FFFFFFF, 1, 2, 3};
  expectRect(ddRect_intersectRect(oddEmpty, r), oddEmpty);

  expectRect(ddRect_containRect(ddInvalidRect, r), r);
  expectRect(ddRect_containRect(r, ddInvalidRect), r);
  expectRect(ddRect_containRect(r, {-5, 3, 4, 20}), {-5, 10, 0, 20});
}

TEST(Rect, PixelsConstraintsAndDisplacement) {
  expectRect(ddRect_integerRect({1, 1025, -1, 0}), {0, 2048, -1024, 0});
  expectRect(ddRect_integerRect({1024, 2048, 1023, 1024}), {1024, 2048, 0, 1024});

  expectRect(ddRect_constrain({-10, 50, -10, 50}, 0, 40, 0, 30), {0, 40, 0, 30});
  // Inverted, not made empty.
  expectRect(ddRect_constrain({60, 70, 0, 10}, 0, 40, 0, 30), {60, 40, 0, 10});
  expectRect(ddRect_constrain(ddInvalidRect, 0, 40, 0, 30), ddInvalidRect);

  int32_t x = -5, y = 99;
  ddRect_constrainPoint({0, 10, 0, 10}, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 10);
  ddRect_constrainPoint(ddInvalidRect, &x, &y);
  EXPECT_EQ(x, 0);

  expectRect(ddRect_displace({0, 10, 0, 10}, 5, -5), {5, 15, -5, 5});
}

TEST(Rect, TransformedRectangleIsTheBoundsOfItsCorners) {
  // A quarter turn maps (x, y) to (-y, x).
  expectRect(ddMatrix_applyRect({0, -1024, 1024, 0, 0, 0}, {0, 10, 0, 20}), {-20, 0, 0, 10});
  // 30 degrees: the corners (10, 0) and (0, 20) set the extremes.
  expectRect(ddMatrix_applyRect(dd_makeRotationMatrix(std::numbers::pi / 6), {0, 10, 0, 20}), {-10, 8, 0, 22});
  EXPECT_TRUE(ddRect_isEmpty(ddMatrix_applyRect(ddIdentityMatrix, ddInvalidRect)));
}

TEST(CXform, ComposeMultipliesAndAdds) {
  const _ddCXform half{128, 128, 128, 128, 0, 0, 0, 0};
  const _ddCXform odd{300, 0, -256, 256, 10, -20, 30, 0};
  EXPECT_TRUE(ddCXform_equals(ddCXform_compose(ddEmptyCXform, odd), odd));
  EXPECT_TRUE(ddCXform_equals(ddCXform_compose(odd, ddEmptyCXform), odd));
  EXPECT_TRUE(ddCXform_equals(ddCXform_compose(half, half), {64, 64, 64, 64, 0, 0, 0, 0}));
  EXPECT_TRUE(ddCXform_equals(ddCXform_compose(half, odd), {150, 0, -128, 128, 10, -20, 30, 0}));
  // Terms past the 16-bit range saturate instead of wrapping to the other sign.
  const _ddCXform big{32767, 256, 256, 256, 32767, 0, 0, -32768};
  EXPECT_TRUE(ddCXform_equals(ddCXform_compose(big, big), {32767, 256, 256, 256, 32767, 0, 0, -32768}));
}

TEST(CXform, ApplyClampsEachChannel) {
  struct Case {
    _ddCXform cx;
    uint32_t colour, want;
  };
  const Case cases[] = {
      {{512, 256, 256, 256, 0, 0, 0, 0}, 0xC8102030, 0xFF102030},      // 200 * 2 clamps to 255
      {{256, 256, 256, 256, -300, 0, 0, 0}, 0xC8102030, 0x00102030},   // 200 - 300 clamps to 0
      {{128, 256, 0, 256, 0, 5, 7, -16}, 0x80FF10FF, 0x40FF07EF},      // green clamps after the add
      {ddEmptyCXform, 0x12345678, 0x12345678},
  };
  for (const Case& c : cases) EXPECT_EQ(ddCXform_apply(c.cx, c.colour), c.want) << std::hex << c.colour;
}

TEST(CXform, ApplyPremultipliedKeepsThePixelPremultiplied) {
  struct Case {
    _ddCXform cx;
    uint32_t pixel, want;
  };
  const Case cases[] = {
      {ddEmptyCXform, 0x40404080, 0x40404080},
      {{256, 256, 256, 256, 0, 0, 0, -255}, 0x80808080, 0},                 // transparent
      {{256, 256, 256, 512, 0, 0, 0, 0}, 0x40204080, 0x40204080 | 0xFF},    // alpha 255: channels as they are
      // Alpha halved to 64: channels 200, 100, 0 scaled by 64/256.
      {{256, 256, 256, 128, 0, 0, 0, 0}, 0xC8640080, 0x32190000 | 0x3F},
  };
  for (const Case& c : cases) EXPECT_EQ(ddCXform_applyPremultiplied(c.cx, c.pixel), c.want) << std::hex << c.pixel;
}

TEST(Color, ScalingKeepsTheColourAtFullWeight) {
  EXPECT_EQ(ddColor_scale(0xFF8040FF, 255), 0xFF8040FFu);
  EXPECT_EQ(ddColor_scale(0xFF8040FF, 256), 0xFF8040FFu);
  EXPECT_EQ(ddColor_scale(0xFF8040FF, 254), 0xFD7F3FFDu);
  EXPECT_EQ(ddColor_scale(0xFF8040FF, 128), 0x7F40207Fu);
  EXPECT_EQ(ddColor_scale(0xFF8040FF, 0), 0u);
}

TEST(FixedMath, DivideRoundsToNearest) {
  EXPECT_EQ(fixed_divide(3072, 2048), 1536);
  EXPECT_EQ(fixed_divide(1024, 3072), 341);
  EXPECT_EQ(fixed_divide(2048, 3072), 683);
  EXPECT_EQ(fixed_divide(-3072, 2048), -1536);
  EXPECT_EQ(fixed_divide(INT32_MAX, 1), INT32_MAX) << "saturates instead of overflowing";
}

TEST(FixedMath, SquareRootIsExactIn22Point10) {
  struct Case {
    uint32_t n;
    int want;
  };
  const Case cases[] = {{0, 0},           {1, 32},          {3, 32},         {4, 64},
                        {255, 15 * 32},   {256, 16 * 32},   {1024, 1024},    {4096, 2048},
                        {65535, 255 * 32}, {65536, 256 * 32}, {0xFFFE0000, 65534 * 32},
                        {0xFFFE0001, 0x1FFFE0}, {0xFFFFFFFF, 0x1FFFE0}};
  for (const Case& c : cases) EXPECT_EQ(fixed_sqrt(c.n), c.want) << c.n;

  // Around every perfect square the floor must step exactly there.
  for (uint64_t r = 1; r < 65536; r += 97) {
    const auto square = static_cast<uint32_t>(r * r);
    EXPECT_EQ(fixed_sqrt(square), static_cast<int>(r * 32));
    EXPECT_EQ(fixed_sqrt(square - 1), static_cast<int>((r - 1) * 32));
  }
}

}  // namespace
