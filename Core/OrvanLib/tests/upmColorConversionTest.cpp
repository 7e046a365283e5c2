/*
 * Checks the colour lookup tables and the pixel conversion built on them against fixed values.
 * Table tests read nodes directly, conversion tests go through colorConvertPixelToRGB by way of
 * convert, and the interpolation test hands convertPixel3D a synthetic Ramp table whose results
 * can be worked out by hand. A failing table test therefore points at the data, a failing Ramp
 * test at the arithmetic.
 */
#include "upmColorConversion.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using RGB = std::array<int, 3>;

RGB entry(const unsigned char table[17][17][17][3], int i, int j, int k) {
  return {table[i][j][k][0], table[i][j][k][1], table[i][j][k][2]};
}

// The 0x11 filling shows whether anything was written: model 3 also returns 0 but must leave the
// three bytes alone. The casts to u8 matter where char is signed, since 255 would otherwise come
// back as -1.
RGB convert(int model, std::vector<unsigned char> pixel) {
  char out[3] = {0x11, 0x11, 0x11};
  EXPECT_EQ(0, colorConvertPixelToRGB(model, reinterpret_cast<const char*>(pixel.data()), out));
  return {u8(out[0]), u8(out[1]), u8(out[2])};
}

TEST(ColourTables, ReferenceNodes) {
  struct Case {
    const unsigned char (*table)[17][17][3];
    int i, j, k;
    RGB expected;
  } cases[] = {
      {cmy_Map, 0, 0, 0, {255, 255, 255}},  {cmy_Map, 16, 0, 0, {0, 160, 221}},  {cmy_Map, 0, 16, 0, {198, 0, 104}},
      {cmy_Map, 0, 0, 16, {255, 236, 0}},   {cmy_Map, 16, 16, 16, {33, 24, 32}}, {cmy_Map, 8, 8, 8, {145, 125, 117}},
      {lab_Map, 16, 8, 8, {255, 255, 255}}, {lab_Map, 8, 8, 8, {93, 93, 93}},    {lab_Map, 0, 8, 8, {0, 0, 0}},
      {lab_Map, 8, 16, 8, {255, 0, 128}},   {lab_Map, 8, 8, 16, {118, 94, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.table == cmy_Map ? "cmy" : "lab") << " [" << c.i << "][" << c.j << "][" << c.k
                                    << "]");
    EXPECT_EQ(c.expected, entry(c.table, c.i, c.j, c.k));
  }
}

TEST(ColourTables, ScaleFollowsItsFormulaAndBlackRunsDown) {
  for (int w = 0; w <= 16; ++w) {
    // The integer division floors, so weight 16 gives v itself and weight 8 turns 255 into 127.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(v * w / 16, scale_Map[w][v]) << w << ", " << v;
  }
  EXPECT_EQ(255, k_Map[0]);
  EXPECT_EQ(127, k_Map[144]);
  EXPECT_EQ(0, k_Map[255]);
  for (int k = 1; k < 256; ++k) EXPECT_LE(k_Map[k], k_Map[k - 1]) << k;
}

TEST(ColourConversion, Pixels) {
  // An input of 128 is 8 x 16 and falls exactly on node 8, so "on a node" repeats the table entry
  // [8][8][8] with no interpolation. With black, 145 x 127 / 255 = 72.2 becomes 72.
  struct Case {
    const char* name;
    int model;
    std::vector<unsigned char> pixel;
    RGB expected;
  } cases[] = {
      {"no ink", kupmModelCMYK, {0, 0, 0, 0}, {255, 255, 255}},
      {"full black", kupmModelCMYK, {0, 0, 0, 255}, {0, 0, 0}},
      {"on a node", kupmModelCMYK, {128, 128, 128, 0}, {145, 125, 117}},
      // k_Map[144] = 127: each channel x 127 / 255
      {"with black", kupmModelCMYK, {128, 128, 128, 144}, {72, 62, 58}},
      {"Lab black", kupmModelLab, {0, 128, 128}, {0, 0, 0}},
      {"Lab middle gray", kupmModelLab, {128, 128, 128}, {93, 93, 93}},
      // 255 lies between nodes 15 and 16 with fraction 15, floored twice.
      {"Lab top", kupmModelLab, {255, 128, 128}, {253, 253, 253}},
      {"unknown model", 3, {1, 2, 3, 4}, {0x11, 0x11, 0x11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, convert(c.model, c.pixel));
  }
}

TEST(ColourConversion, InputAndOutputMayShareTheBuffer) {
  char pixel[4] = {char(128), char(128), char(128), 0};
  // Source and destination are the same bytes, so all inks must be read before the first result is
  // stored.
  colorConvertPixelToRGB(kupmModelCMYK, pixel, pixel);
  EXPECT_EQ((RGB{145, 125, 117}), (RGB{u8(pixel[0]), u8(pixel[1]), u8(pixel[2])}));
}

// A table whose value depends on one axis only: node n of axis `axis` holds
// 15 n.
struct Ramp {
  // The largest value is 15 x 16 = 240, which still fits a byte.
  unsigned char nodes[17][17][17][3];
  explicit Ramp(int axis) {
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 17; ++j)
        for (int k = 0; k < 17; ++k)
          for (int c = 0; c < 3; ++c) nodes[i][j][k][c] = (unsigned char)(15 * (axis == 0 ? i : axis == 1 ? j : k));
  }
};

TEST(Interpolation, EachAxisFloorsBetweenItsNodes) {
  struct Case {
    int axis;
    std::array<unsigned char, 3> in;
    // Written as integer divisions so that each term floors separately, as the code under test
    // does: 225 / 16 + 240 * 15 / 16 is 14 + 225 = 239, and the last case is 17 + 4 = 21 instead
    // of 22.
    int expected;
  } cases[] = {
      // 255: node 15 (225) weighted 1/16, node 16 (240) weighted 15/16.
      {0, {255, 0, 0}, 225 / 16 + 240 * 15 / 16},
      {1, {0, 255, 0}, 225 / 16 + 240 * 15 / 16},
      {2, {0, 0, 255}, 225 / 16 + 240 * 15 / 16},
      {0, {8, 0, 0}, 15 * 8 / 16},
      {2, {96, 96, 24}, 15 * 8 / 16 + 30 * 8 / 16},
      {1, {16, 160, 32}, 150},
      // Every axis floors again: 22 weighted 13/16 and 3/16 loses a level.
      {2, {99, 0, 24}, 22 * 13 / 16 + 22 * 3 / 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " input " << int(c.in[0]) << "," << int(c.in[1]) << ","
                                    << int(c.in[2]));
    const Ramp ramp(c.axis);
    unsigned char out[3];
    convertPixel3D(c.in.data(), ramp.nodes, scale_Map, out);
    EXPECT_EQ(c.expected, out[0]);
    EXPECT_EQ(out[0], out[2]);
  }
}

}  // namespace
