// The fixed tables of MPEG video (MPEGCodeTables.h). The codes are those of
// the code tables of ISO/IEC 13818-2 Annex B (B.1 to B.15),
// in its notation; MPEG-1 uses the same codes where it has them.

#include "MPEGCodeTables.h"

#include <cmath>
#include <iterator>

#include "MPEGInfo.h"

namespace {

// Holds the fixed MPEG code tables, scans, default intra matrix and inverse-transform cosines, and
// computes the quantiser scale. Each code array is written as bit strings that become numbers at
// compile time. At start-up mpegIndexOf() builds a 9-bit lookup index from each array, and table()
// ties array and index together in a public g_tableB* object. A slot of 0 sends the lookup back to
// the array itself, so the code tables work before their indexes are built. The scans need no
// start-up step either, but the cosine table holds zeros until its constructor has run.
template <u32 N>
constexpr tVLCTable table(const tVLC (&entries)[N], const tVLCIndex& index) {
  // Only addresses are stored, so both arguments must have static storage.
  return {entries, N, &index};
}

// Increments above 33 are sent as escapes that add 33 each: 40 is one escape and then the code for
// 7. Codes of 10 and 11 bits do not fit the index and are found by searching this array.
const tVLC kIncrement[] = {
    {"1", 1},
    {"011", 2},
    {"010", 3},
    {"0011", 4},
    {"0010", 5},
    {"0001 1", 6},
    {"0001 0", 7},
    {"0000 111", 8},
    {"0000 110", 9},
    {"0000 1011", 10},
    {"0000 1010", 11},
    {"0000 1001", 12},
    {"0000 1000", 13},
    {"0000 0111", 14},
    {"0000 0110", 15},
    {"0000 0101 11", 16},
    {"0000 0101 10", 17},
    {"0000 0101 01", 18},
    {"0000 0101 00", 19},
    {"0000 0100 11", 20},
    {"0000 0100 10", 21},
    {"0000 0100 011", 22},
    {"0000 0100 010", 23},
    {"0000 0100 001", 24},
    {"0000 0100 000", 25},
    {"0000 0011 111", 26},
    {"0000 0011 110", 27},
    {"0000 0011 101", 28},
    {"0000 0011 100", 29},
    {"0000 0011 011", 30},
    {"0000 0011 010", 31},
    {"0000 0011 001", 32},
    {"0000 0011 000", 33},
    {"0000 0001 000", kVLCEscape},
    {"0000 0001 111", kVLCStuffing},
};

// Short names keep the type tables readable. The flags combine by OR, so "01" in kTypeI yields Q |
// I = 1 + 16 = 17.
constexpr int Q = kMacroblockQuant, F = kMacroblockMotionForward, B = kMacroblockMotionBackward,
              P = kMacroblockPattern, I = kMacroblockIntra, W = kMacroblockWeightCode;

const tVLC kTypeI[] = {{"1", I}, {"01", Q | I}};
const tVLC kTypeP[] = {
    {"1", F | P}, {"01", P}, {"001", F}, {"0001 1", I}, {"0001 0", Q | F | P}, {"0000 1", Q | P}, {"0000 01", Q | I},
};
const tVLC kTypeB[] = {
    {"10", F | B},     {"11", F | B | P},         {"010", B},         {"011", B | P},
    {"0010", F},       {"0011", F | P},           {"0001 1", I},      {"0001 0", Q | F | B | P},
    {"0000 11", Q | F | P}, {"0000 10", Q | B | P}, {"0000 01", Q | I},
};
// The third value is the weight class where the type alone fixes it. Entries with W leave it at 0,
// because their class comes from the weight code that the stream carries separately.
const tVLC kTypeISpatial[] = {{"1", P, 4}, {"01", Q | P, 4}, {"0011", I}, {"0010", Q | I}, {"0001", 0, 4}};
const tVLC kTypePSpatial[] = {
    {"10", F | P},        {"011", W | F | P},     {"0000 100", P},     {"0001 11", W | P},
    {"0010", F},          {"0000 111", I},        {"0011", W | F},     {"010", Q | F | P},
    {"0001 00", Q | P},   {"0000 110", Q | I},    {"11", W | Q | F | P}, {"0001 01", W | Q | P},
    {"0001 10", W},       {"0000 101", P, 4},     {"0000 010", Q | P, 4}, {"0000 011", 0, 4},
};
// The longest codes here have exactly 9 bits, so the index resolves the whole table without a
// search.
const tVLC kTypeBSpatial[] = {
    {"10", F | B},             {"11", F | B | P},              {"010", B},              {"011", B | P},
    {"0010", F},               {"0011", F | P},                {"0001 10", W | B},      {"0001 11", W | B | P},
    {"0001 00", W | F},        {"0001 01", W | F | P},         {"0000 110", I},         {"0000 111", Q | F | B | P},
    {"0000 100", Q | F | P},   {"0000 101", Q | B | P},        {"0000 0100", Q | I},    {"0000 0101", W | Q | F | P},
    {"0000 0110 0", W | Q | B | P}, {"0000 0110 1", Q | P, 4}, {"0000 0111 0", 0, 4},  {"0000 0111 1", P, 4},
};
// A value of 0 is a valid type with no flags set, not a failed lookup.
const tVLC kTypeSNR[] = {{"1", P}, {"01", Q | P}, {"001", 0}};

// The six bits of a value stand for the blocks, first luminance block highest and the two
// chrominance blocks lowest: 60 is 111100, all four luminance blocks and no chrominance. All 64
// values occur once, and no code is longer than 9 bits.
const tVLC kCodedBlockPattern[] = {
    {"111", 60},        {"1101", 4},        {"1100", 8},        {"1011", 16},       {"1010", 32},
    {"1001 1", 12},     {"1001 0", 48},     {"1000 1", 20},     {"1000 0", 40},     {"0111 1", 28},
    {"0111 0", 44},     {"0110 1", 52},     {"0110 0", 56},     {"0101 1", 1},      {"0101 0", 61},
    {"0100 1", 2},      {"0100 0", 62},     {"0011 11", 24},    {"0011 10", 36},    {"0011 01", 3},
    {"0011 00", 63},    {"0010 111", 5},    {"0010 110", 9},    {"0010 101", 17},   {"0010 100", 33},
    {"0010 011", 6},    {"0010 010", 10},   {"0010 001", 18},   {"0010 000", 34},   {"0001 1111", 7},
    {"0001 1110", 11},  {"0001 1101", 19},  {"0001 1100", 35},  {"0001 1011", 13},  {"0001 1010", 49},
    {"0001 1001", 21},  {"0001 1000", 41},  {"0001 0111", 14},  {"0001 0110", 50},  {"0001 0101", 22},
    {"0001 0100", 42},  {"0001 0011", 15},  {"0001 0010", 51},  {"0001 0001", 23},  {"0001 0000", 43},
    {"0000 1111", 25},  {"0000 1110", 37},  {"0000 1101", 26},  {"0000 1100", 38},  {"0000 1011", 29},
    {"0000 1010", 45},  {"0000 1001", 53},  {"0000 1000", 57},  {"0000 0111", 30},  {"0000 0110", 46},
    {"0000 0101", 54},  {"0000 0100", 58},  {"0000 0011 1", 31}, {"0000 0011 0", 47}, {"0000 0010 1", 55},
    {"0000 0010 0", 59}, {"0000 0001 1", 27}, {"0000 0001 0", 39}, {"0000 0000 1", 0},
};

// Magnitudes only; the reader takes the sign bit after any code but the first, whose value 0 has
// none.
const tVLC kMotionCode[] = {
    {"1", 0},           {"01", 1},          {"001", 2},         {"0001", 3},        {"0000 11", 4},
    {"0000 101", 5},    {"0000 100", 6},    {"0000 011", 7},    {"0000 0101 1", 8}, {"0000 0101 0", 9},
    {"0000 0100 1", 10}, {"0000 0100 01", 11}, {"0000 0100 00", 12}, {"0000 0011 11", 13}, {"0000 0011 10", 14},
    {"0000 0011 01", 15}, {"0000 0011 00", 16},
};
// Unlike the motion codes, these values already include their sign, so no sign bit follows.
const tVLC kDMVector[] = {{"0", 0}, {"10", 1}, {"11", -1}};

// The value is the number of bits in the DC difference that follows the code, not the difference
// itself; 0 means that no bits follow and the predictor stands unchanged.
const tVLC kDCSizeLuminance[] = {
    {"100", 0},  {"00", 1},     {"01", 2},      {"101", 3},        {"110", 4},         {"1110", 5},
    {"1111 0", 6}, {"1111 10", 7}, {"1111 110", 8}, {"1111 1110", 9}, {"1111 1111 0", 10}, {"1111 1111 1", 11},
};
const tVLC kDCSizeChrominance[] = {
    {"00", 0},        {"01", 1},         {"10", 2},          {"110", 3},           {"1110", 4},
    {"1111 0", 5},    {"1111 10", 6},    {"1111 110", 7},    {"1111 1110", 8},     {"1111 1111 0", 9},
    {"1111 1111 10", 10}, {"1111 1111 11", 11},
};

// The codes of 14 and more bits, which tables zero and one share.
#define MPEG_LONG_COEFFICIENT_CODES                                                                                   \
  {"0000 0000 0111 11", 0, 16}, {"0000 0000 0111 10", 0, 17}, {"0000 0000 0111 01", 0, 18},                           \
      {"0000 0000 0111 00", 0, 19}, {"0000 0000 0110 11", 0, 20}, {"0000 0000 0110 10", 0, 21},                       \
      {"0000 0000 0110 01", 0, 22}, {"0000 0000 0110 00", 0, 23}, {"0000 0000 0101 11", 0, 24},                       \
      {"0000 0000 0101 10", 0, 25}, {"0000 0000 0101 01", 0, 26}, {"0000 0000 0101 00", 0, 27},                       \
      {"0000 0000 0100 11", 0, 28}, {"0000 0000 0100 10", 0, 29}, {"0000 0000 0100 01", 0, 30},                       \
      {"0000 0000 0100 00", 0, 31}, {"0000 0000 0011 000", 0, 32}, {"0000 0000 0010 111", 0, 33},                     \
      {"0000 0000 0010 110", 0, 34}, {"0000 0000 0010 101", 0, 35}, {"0000 0000 0010 100", 0, 36},                    \
      {"0000 0000 0010 011", 0, 37}, {"0000 0000 0010 010", 0, 38}, {"0000 0000 0010 001", 0, 39},                    \
      {"0000 0000 0010 000", 0, 40}, {"0000 0000 0011 111", 1, 8}, {"0000 0000 0011 110", 1, 9},                      \
      {"0000 0000 0011 101", 1, 10}, {"0000 0000 0011 100", 1, 11}, {"0000 0000 0011 011", 1, 12},                    \
      {"0000 0000 0011 010", 1, 13}, {"0000 0000 0011 001", 1, 14}, {"0000 0000 0001 0011", 1, 15},                   \
      {"0000 0000 0001 0010", 1, 16}, {"0000 0000 0001 0001", 1, 17}, {"0000 0000 0001 0000", 1, 18},                 \
      {"0000 0000 0001 0100", 6, 3}, {"0000 0000 0001 1010", 11, 2}, {"0000 0000 0001 1001", 12, 2},                  \
      {"0000 0000 0001 1000", 13, 2}, {"0000 0000 0001 0111", 14, 2}, {"0000 0000 0001 0110", 15, 2},                 \
      {"0000 0000 0001 0101", 16, 2}, {"0000 0000 0001 1111", 27, 1}, {"0000 0000 0001 1110", 28, 1},                 \
      {"0000 0000 0001 1101", 29, 1}, {"0000 0000 0001 1100", 30, 1}, {"0000 0000 0001 1011", 31, 1},                 \
      {"0000 0000 1011 0", 1, 6}, {"0000 0000 1010 1", 1, 7}, {"0000 0000 1010 0", 2, 5},                             \
      {"0000 0000 1001 1", 3, 4}, {"0000 0000 1001 0", 5, 3}, {"0000 0000 1000 1", 9, 2},                             \
      {"0000 0000 1000 0", 10, 2}, {"0000 0000 1111 1", 22, 1}, {"0000 0000 1111 0", 23, 1},                          \
      {"0000 0000 1110 1", 24, 1}, {"0000 0000 1110 0", 25, 1}, {"0000 0000 1101 1", 26, 1},                          \
      {"0000 0001 1100", 3, 3}, {"0000 0001 0010", 4, 3}, {"0000 0001 1110", 6, 2}, {"0000 0001 0101", 7, 2},         \
      {"0000 0001 0001", 8, 2}, {"0000 0001 1111", 17, 1}, {"0000 0001 1010", 18, 1}, {"0000 0001 1001", 19, 1},      \
      {"0000 0001 0111", 20, 1}, {"0000 0001 0110", 21, 1}, {"0000 01", kVLCEscape}

// Values are run, then level without its sign. "10" ends a block here, so a block's first
// coefficient in the form "1s" has to be handled before this table is consulted: with a positive
// sign its bits are also "10" and would read as an end of block. The escape comes in with the
// shared codes at the end.
const tVLC kCoefficientsZero[] = {
    {"10", kVLCEndOfBlock},
    {"11", 0, 1},
    {"011", 1, 1},
    {"0100", 0, 2},
    {"0101", 2, 1},
    {"0010 1", 0, 3},
    {"0011 1", 3, 1},
    {"0011 0", 4, 1},
    {"0001 10", 1, 2},
    {"0001 11", 5, 1},
    {"0001 01", 6, 1},
    {"0001 00", 7, 1},
    {"0000 110", 0, 4},
    {"0000 100", 2, 2},
    {"0000 111", 8, 1},
    {"0000 101", 9, 1},
    {"0010 0110", 0, 5},
    {"0010 0001", 0, 6},
    {"0010 0101", 1, 3},
    {"0010 0100", 3, 2},
    {"0010 0111", 10, 1},
    {"0010 0011", 11, 1},
    {"0010 0010", 12, 1},
    {"0010 0000", 13, 1},
    {"0000 0010 10", 0, 7},
    {"0000 0011 00", 1, 4},
    {"0000 0010 11", 2, 3},
    {"0000 0011 11", 4, 2},
    {"0000 0010 01", 5, 2},
    {"0000 0011 10", 14, 1},
    {"0000 0011 01", 15, 1},
    {"0000 0010 00", 16, 1},
    {"0000 0001 1101", 0, 8},
    {"0000 0001 1000", 0, 9},
    {"0000 0001 0011", 0, 10},
    {"0000 0001 0000", 0, 11},
    {"0000 0001 1011", 1, 5},
    {"0000 0001 0100", 2, 4},
    {"0000 0000 1101 0", 0, 12},
    {"0000 0000 1100 1", 0, 13},
    {"0000 0000 1100 0", 0, 14},
    {"0000 0000 1011 1", 0, 15},
    MPEG_LONG_COEFFICIENT_CODES,
};

// The same bits can mean something else than in table zero: "10" is run 0, level 1 here and the
// end of a block there. The table must therefore be chosen before the first code of a block is
// read.
const tVLC kCoefficientsOne[] = {
    {"0110", kVLCEndOfBlock},
    {"10", 0, 1},
    {"010", 1, 1},
    {"110", 0, 2},
    {"0010 1", 2, 1},
    {"0111", 0, 3},
    {"0011 1", 3, 1},
    {"0001 10", 4, 1},
    {"0011 0", 1, 2},
    {"0001 11", 5, 1},
    {"0000 110", 6, 1},
    {"0000 100", 7, 1},
    {"1110 0", 0, 4},
    {"0000 111", 2, 2},
    {"0000 101", 8, 1},
    {"1111 000", 9, 1},
    {"1110 1", 0, 5},
    {"0001 01", 0, 6},
    {"1111 001", 1, 3},
    {"0010 0110", 3, 2},
    {"1111 010", 10, 1},
    {"0010 0001", 11, 1},
    {"0010 0101", 12, 1},
    {"0010 0100", 13, 1},
    {"0001 00", 0, 7},
    {"0010 0111", 1, 4},
    {"1111 1100", 2, 3},
    {"1111 1101", 4, 2},
    {"0000 0010 0", 5, 2},
    {"0000 0010 1", 14, 1},
    {"0000 0011 1", 15, 1},
    {"0000 0011 01", 16, 1},
    {"1111 011", 0, 8},
    {"1111 100", 0, 9},
    {"0010 0011", 0, 10},
    {"0010 0010", 0, 11},
    {"0010 0000", 1, 5},
    {"0000 0011 00", 2, 4},
    {"1111 1010", 0, 12},
    {"1111 1011", 0, 13},
    {"1111 1110", 0, 14},
    {"1111 1111", 0, 15},
    MPEG_LONG_COEFFICIENT_CODES,
};

#undef MPEG_LONG_COEFFICIENT_CODES

// Raster positions are row × 8 + column. The zigzag scan starts 0, 1, 8, 16, along the diagonals,
// while the alternate scan starts 0, 8, 16, 24, down the first column.
constexpr u8 kScans[2][64] = {
    {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
     41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
     30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63},
    {0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
     4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
     52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63},
};

// Inverts both scans at compile time: zigzag position 4 is raster 9, so positions[0][9] becomes 4.
// Each row of kScans must hold every value from 0 to 63 once; a repeated value would overwrite one
// entry and leave another at 0.
struct tInverseScans {
  u8 positions[2][64];
  constexpr tInverseScans() : positions() {
    for (u8 i = 0; i < 64; ++i) {
      positions[0][kScans[0][i]] = i;
      positions[1][kScans[1][i]] = i;
    }
  }
};
constexpr tInverseScans kInverseScans;

// One row per output sample, one column per coefficient. A sample is the sum of coefficient ×
// entry over its row, divided by 10000: a lone DC of 8 gives 8 × 1250 / 10000 = 1 everywhere. No
// entry exceeds 2500 in size, so it fits int16_t, and 64 products with coefficients up to 2048
// stay below 2^31.
struct tIDCTTable {
  int16_t values[64][64];
  tIDCTTable() : values() {
    const double pi = std::acos(-1.0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u) {
            const double cu = u ? 1.0 : 1.0 / std::sqrt(2.0), cv = v ? 1.0 : 1.0 / std::sqrt(2.0);
            const double value = cu * cv / 4 * std::cos((2 * x + 1) * u * pi / 16) *
                                 std::cos((2 * y + 1) * v * pi / 16) * 10000;
            // The nudge keeps values the formula gives whole (1250 for the
            // DC) from dropping below them by rounding error.
            values[y * 8 + x][v * 8 + u] = int16_t(std::trunc(value + std::copysign(1e-7, value)));
          }
  }
};
// Filled during start-up, so initialisers in other source files may still see zeros here, and
// unlike an empty code index, zeros give wrong samples.
const tIDCTTable kIDCT;

// Made at start-up; until then the tables are searched one by one.
const tVLCIndex kIncrementIndex = mpegIndexOf(kIncrement, std::size(kIncrement));
// Slots hold positions in the array named beside them, so an index is only valid with that same
// array. Reordering an array is harmless, as its index is rebuilt from it.
const tVLCIndex kTypeIIndex = mpegIndexOf(kTypeI, std::size(kTypeI));
const tVLCIndex kTypePIndex = mpegIndexOf(kTypeP, std::size(kTypeP));
const tVLCIndex kTypeBIndex = mpegIndexOf(kTypeB, std::size(kTypeB));
const tVLCIndex kTypeISpatialIndex = mpegIndexOf(kTypeISpatial, std::size(kTypeISpatial));
const tVLCIndex kTypePSpatialIndex = mpegIndexOf(kTypePSpatial, std::size(kTypePSpatial));
const tVLCIndex kTypeBSpatialIndex = mpegIndexOf(kTypeBSpatial, std::size(kTypeBSpatial));
const tVLCIndex kTypeSNRIndex = mpegIndexOf(kTypeSNR, std::size(kTypeSNR));
const tVLCIndex kCodedBlockPatternIndex = mpegIndexOf(kCodedBlockPattern, std::size(kCodedBlockPattern));
const tVLCIndex kMotionCodeIndex = mpegIndexOf(kMotionCode, std::size(kMotionCode));
const tVLCIndex kDMVectorIndex = mpegIndexOf(kDMVector, std::size(kDMVector));
const tVLCIndex kDCSizeLuminanceIndex = mpegIndexOf(kDCSizeLuminance, std::size(kDCSizeLuminance));
const tVLCIndex kDCSizeChrominanceIndex = mpegIndexOf(kDCSizeChrominance, std::size(kDCSizeChrominance));
const tVLCIndex kCoefficientsZeroIndex = mpegIndexOf(kCoefficientsZero, std::size(kCoefficientsZero));
const tVLCIndex kCoefficientsOneIndex = mpegIndexOf(kCoefficientsOne, std::size(kCoefficientsOne));

}  // namespace

// These hold just addresses and counts and are set before any start-up code runs, even though the
// indexes they point to are filled later.
const tVLCTable g_tableB1 = table(kIncrement, kIncrementIndex);
const tVLCTable g_tableB2 = table(kTypeI, kTypeIIndex);
const tVLCTable g_tableB3 = table(kTypeP, kTypePIndex);
const tVLCTable g_tableB4 = table(kTypeB, kTypeBIndex);
const tVLCTable g_tableB5 = table(kTypeISpatial, kTypeISpatialIndex);
const tVLCTable g_tableB6 = table(kTypePSpatial, kTypePSpatialIndex);
const tVLCTable g_tableB7 = table(kTypeBSpatial, kTypeBSpatialIndex);
const tVLCTable g_tableB8 = table(kTypeSNR, kTypeSNRIndex);
const tVLCTable g_tableB9 = table(kCodedBlockPattern, kCodedBlockPatternIndex);
const tVLCTable g_tableB10 = table(kMotionCode, kMotionCodeIndex);
const tVLCTable g_tableB11 = table(kDMVector, kDMVectorIndex);
const tVLCTable g_tableB12 = table(kDCSizeLuminance, kDCSizeLuminanceIndex);
const tVLCTable g_tableB13 = table(kDCSizeChrominance, kDCSizeChrominanceIndex);
const tVLCTable g_tableB14 = table(kCoefficientsZero, kCoefficientsZeroIndex);
const tVLCTable g_tableB15 = table(kCoefficientsOne, kCoefficientsOneIndex);

// References give the file-local arrays external names without copying them and keep their bounds
// in the type.
const u8 (&g_pucScan)[2][64] = kScans;
const u8 (&g_pucInverseScan)[2][64] = kInverseScans.positions;

// Raster order, whereas tMPEGInfo::matrices is in zigzag order, so a copy must go through
// g_pucScan[0]: zigzag position 3 takes raster 16, the value 19. The matrix is not symmetric, so
// swapping rows and columns changes it.
const u8 g_defaultMatForIntraBlocks[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83,
};

const int16_t (&g_psValuesIDCT)[64][64] = kIDCT.values;

// The linear scale runs from 2 to 62. The other grows in steps of 1, 2, 4 and 8: code 8 gives 8, 9
// gives 10, 16 gives 24, 17 gives 28, 24 gives 56, 25 gives 64 and 31 gives 112. Neighbouring
// formulas agree at 8, 16 and 24. The code's range is not checked here.
u16 mpegQuantiserScale(u8 code, u8 qScaleType) {
  if (!qScaleType) return u16(2 * code);
  if (code <= 8) return code;
  if (code <= 16) return u16(2 * code - 8);
  if (code <= 24) return u16(4 * code - 40);
  return u16(8 * code - 136);
}

tVLCIndex mpegIndexOf(const tVLC* entries, u32 count) {
  tVLCIndex index{};
  // Slots are bytes holding position + 1, so position 254 is the last that fits.
  if (count > 255) return index;
  // Whether a slot is the start of a longer code.
  bool longer[1u << kVLCIndexBits] = {};
  for (u32 i = 0; i < count; ++i) {
    const tVLC& code = entries[i];
    if (code.length > kVLCIndexBits) {
      // A longer code gets no slot; its first 9 bits are only noted for the check below. "0000
      // 0100 011" is 35 in 11 bits, and 35 >> 2 marks slot 8.
      longer[code.code >> (code.length - kVLCIndexBits)] = true;
      continue;
    }
    const unsigned spare = kVLCIndexBits - code.length;
    // A short code owns every slot that begins with it, whatever bits follow. "011" is 3 with 6
    // bits to spare, so it fills slots 192 to 255.
    for (u32 slot = code.code << spare; slot < (code.code + 1) << spare; ++slot) {
      // A slot already taken means that two short codes are equal or one begins the other. The
      // array's order must then decide, so the whole index is given up.
      if (index.slots[slot]) return tVLCIndex{};
      index.slots[slot] = u8(i + 1);
    }
  }
  for (u32 slot = 0; slot < (1u << kVLCIndexBits); ++slot) {
    // Checked after the loop because entries come in any order, and a short code may follow the
    // longer one that it begins.
    if (longer[slot] && index.slots[slot]) return tVLCIndex{};
  }
  // A slot still 0 may belong to a longer code or to no code at all; only the search can tell
  // which.
  return index;
}
