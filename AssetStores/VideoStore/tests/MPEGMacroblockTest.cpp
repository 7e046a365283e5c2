// The MPEG macroblock layer: the inverse transform and the dequantisation
// as tables of coefficients, and macroblocks from bit strings the tests
// write in the standard's code notation (a small intra encoder below),
// stored into guarded planes of a small picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "MPEGCodeTables.h"
#include "MPEGMacroblock.h"
#include "MPEGReader.h"
#include "MPEGTestSupport.h"

namespace mpeg_macroblock_test {

using mpeg_test::CBitWriter;
using mpeg_test::CCountedStream;

TEST(MPEGMacroblock, TheInverseTransformTruncatesTowardZero) {
  const struct {
    const char* what;
    unsigned position;
    int16_t coefficient;
    int16_t row[8];
  } cases[] = {
      {"DC 1024", 0, 1024, {128, 128, 128, 128, 128, 128, 128, 128}},
      {"DC 79", 0, 79, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"DC -80", 0, -80, {-10, -10, -10, -10, -10, -10, -10, -10}},
      {"100 at raster position 1", 1, 100, {17, 14, 9, 3, -3, -9, -14, -17}},
  };
  for (const auto& c : cases) {
    int16_t coefficients[64] = {}, samples[64] = {};
    coefficients[c.position] = c.coefficient;
    CMPEGMacroblock::discretCosineTransformation(coefficients, samples);
    for (unsigned y = 0; y < 8; ++y)
      for (unsigned x = 0; x < 8; ++x) EXPECT_EQ(c.row[x], samples[y * 8 + x]) << c.what << " at " << x << "," << y;
  }
}

TEST(MPEGMacroblock, TheNonLinearQuantiserScale) {
  const struct {
    u8 code;
    u16 linear, nonLinear;
  } cases[] = {{1, 2, 1}, {8, 16, 8}, {9, 18, 10}, {16, 32, 24}, {17, 34, 28}, {24, 48, 56}, {25, 50, 64}, {31, 62, 112}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.linear, mpegQuantiserScale(c.code, 0)) << int(c.code);
    EXPECT_EQ(c.nonLinear, mpegQuantiserScale(c.code, 1)) << int(c.code);
  }
}

TEST(MPEGMacroblock, TheScansArePermutationsWithTheirInverses) {
  for (unsigned scan = 0; scan < 2; ++scan) {
    for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(i, g_pucInverseScan[scan][g_pucScan[scan][i]]) << scan << " " << i;
  }
  // The zigzag's start and the alternate scan's first column.
  const u8 zigzag[] = {0, 1, 8, 16, 9, 2, 3, 10}, alternate[] = {0, 8, 16, 24, 1, 9, 2, 10};
  for (unsigned i = 0; i < 8; ++i) {
    EXPECT_EQ(zigzag[i], g_pucScan[0][i]);
    EXPECT_EQ(alternate[i], g_pucScan[1][i]);
  }
}

TEST(MPEGMacroblock, CodeIndexesNameWhatASearchFinds) {
  const tVLCTable* const tables[] = {&g_tableB1,  &g_tableB2,  &g_tableB3,  &g_tableB4,  &g_tableB5,
                                     &g_tableB6,  &g_tableB7,  &g_tableB8,  &g_tableB9,  &g_tableB10,
                                     &g_tableB11, &g_tableB12, &g_tableB13, &g_tableB14, &g_tableB15};
  for (const tVLCTable* table : tables) EXPECT_EQ("", mpeg_test::indexDisagreement(*table)) << table - tables[0];
  // Codes that begin one another, or too many, are left to the search.
  const tVLC prefixed[] = {{"01", 1}, {"0110", 2}}, longPrefixed[] = {{"01", 1}, {"0100 0000 0001", 2}},
             twice[] = {{"1", 1}, {"1", 2}};
  for (const auto& codes : {prefixed, longPrefixed, twice}) {
    const tVLCIndex index = mpegIndexOf(codes, 2);
    EXPECT_TRUE(std::all_of(std::begin(index.slots), std::end(index.slots), [](u8 slot) { return !slot; }));
  }
  std::vector<tVLC> many(256, tVLC("1", 1));
  many[0] = tVLC("0", 0);
  const tVLCIndex index = mpegIndexOf(many.data(), u32(many.size()));
  EXPECT_EQ(0, index.slots[0]);
}

// A picture of `columns` x `rows` macroblocks with guarded planes and the
// parameters of an intra frame picture.
class CPicture {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr int16_t kSentinel = 0x7777;

  CPicture(u8 version, u8 chromaFormat, u32 columns = 1, u32 rows = 1, u8 precision = 0) : m_bits(&m_stream) {
    CMPEGReader reader(nullptr);
    reader.resetMatrices();
    std::memcpy(m_info.matrices, reader.info().matrices, sizeof m_info.matrices);
    m_info.version = version;
    m_info.chromaFormat = chromaFormat;
    m_info.macroblockColumns = columns;
    m_info.macroblockRows = rows;
    m_info.pictureCodingType = 1;
    m_info.pictureStructure = 3;
    m_info.framePredFrameDCT = 1;
    m_info.intraDCPrecision = precision;
    m_info.intraDCMultiplier = u8(8 >> precision);
    for (auto& plane : m_storage) plane.assign(size_t(columns) * rows * 256 + 2 * kGuard, kSentinel);
    m_planes = {m_storage[0].data() + kGuard, m_storage[1].data() + kGuard, m_storage[2].data() + kGuard, columns * 16,
                rows * 16};
  }

  tMPEGInfo& info() { return m_info; }
  // Decodes the macroblocks of `bits` as a slice of row `row`; the number
  // decoded before the first failure, or `count` when all succeed.
  int decode(const std::string& bits, unsigned count = 1, u32 row = 0, u8 quantiserScaleCode = 8) {
    m_stream.bytes = bits;
    EXPECT_EQ(kcomSuccess, m_stream.setPos(0));
    m_bits.setStream(&m_stream);
    if (!m_bits.prepareBufferedReading()) return -1;
    CMPEGMacroblock decoder(m_info, m_bits, m_planes);
    if (!decoder.startSlice(row, quantiserScaleCode)) return -1;
    for (unsigned i = 0; i < count; ++i) {
      if (!decoder.getMacroblockData()) return int(i);
    }
    return int(count);
  }
  // Reads a macroblock_type and its modes from `codes`: whether both
  // succeed and take exactly those bits (a marker byte follows them).
  bool readTypeAndModes(const char* codes) {
    m_stream.bytes = CBitWriter().put(codes).put(0xA5, 8).put(0, 32).data();
    EXPECT_EQ(kcomSuccess, m_stream.setPos(0));
    m_bits.setStream(&m_stream);
    if (!m_bits.prepareBufferedReading()) return false;
    CMPEGMacroblock decoder(m_info, m_bits, m_planes);
    u32 marker = 0;
    return decoder.getMacroblockType() && decoder.getMacroblockModes() && m_bits.readBufferedBits32(&marker, 8) &&
           marker == 0xA5;
  }
  // Sample (x, y) of plane 0 (Y), 1 (Cb) or 2 (Cr).
  int16_t at(unsigned plane, u32 x, u32 y) const { return m_storage[plane][kGuard + y * m_planes.stride + x]; }
  // Whether every sample of the w x h area at (x, y) is `value`.
  bool areaIs(unsigned plane, u32 x, u32 y, u32 w, u32 h, int16_t value) const {
    for (u32 j = y; j < y + h; ++j)
      for (u32 i = x; i < x + w; ++i)
        if (at(plane, i, j) != value) return false;
    return true;
  }
  // Whether the guards are untouched, and the planes too unless something
  // may have been `written`.
  bool untouchedBeyond(bool written) const {
    for (const auto& plane : m_storage) {
      for (size_t i = 0; i < kGuard; ++i)
        if (plane[i] != kSentinel || plane[plane.size() - 1 - i] != kSentinel) return false;
    }
    return written || areaIs(0, 0, 0, m_planes.stride, m_planes.lines, kSentinel);
  }

 private:
  tMPEGInfo m_info{};
  CCountedStream m_stream{""};
  CMPEGBits m_bits;
  std::vector<int16_t> m_storage[3];
  tMPEGPlanes m_planes{};
};

// Writes intra blocks: each DC as a differential to the component's
// predictor, then the AC codes given, then the end of block of table B.14.
class CIntraWriter {
 public:
  explicit CIntraWriter(int predictor) : m_predictor{predictor, predictor, predictor} {}
  CBitWriter& bits() { return m_bits; }
  CIntraWriter& put(const char* codes) {
    m_bits.put(codes);
    return *this;
  }
  CIntraWriter& block(unsigned component, int dc, const char* ac = "") {
    static const char* const kLuminance[] = {"100",      "00",        "01",          "101",        "110",
                                             "1110",     "1111 0",    "1111 10",     "1111 110",   "1111 1110",
                                             "1111 1111 0", "1111 1111 1"};
    static const char* const kChrominance[] = {"00",        "01",         "10",          "110",
                                               "1110",      "1111 0",     "1111 10",     "1111 110",
                                               "1111 1110", "1111 1111 0", "1111 1111 10", "1111 1111 11"};
    const int differential = dc - m_predictor[component];
    m_predictor[component] = dc;
    unsigned size = 0;
    while ((differential < 0 ? -differential : differential) >> size) ++size;
    m_bits.put(component ? kChrominance[size] : kLuminance[size]);
    if (size) m_bits.put(u32(differential > 0 ? differential : differential + (1 << size) - 1), size);
    m_bits.put(ac).put("10");
    return *this;
  }
  std::string data() const { return m_bits.data(); }

 private:
  CBitWriter m_bits;
  int m_predictor[3];
};

// The DC that gives flat samples of `value`: MPEG-1 at precision 0, or
// MPEG-2 at precision 3 with an odd DC, so that the mismatch control
// leaves the block alone.
int flatDC(u8 version, int value) { return version == 1 ? value : 8 * value + 1; }

TEST(MPEGMacroblock, AFlatIntraMacroblockFillsItsAreaInEveryPlane) {
  for (const u8 version : {1, 2}) {
    const u8 precision = version == 1 ? 0 : 3;
    CPicture picture(version, 1, 2, 2, precision);
    CIntraWriter writer(128 << precision);
    // The second macroblock of row 1: increment 2.
    writer.put("011").put("1");
    for (int n = 0; n < 4; ++n) writer.block(0, flatDC(version, 100));
    writer.block(1, flatDC(version, 60)).block(2, flatDC(version, 200));
    ASSERT_EQ(1, picture.decode(writer.data(), 1, 1)) << int(version);
    EXPECT_TRUE(picture.areaIs(0, 16, 16, 16, 16, 100)) << int(version);
    EXPECT_TRUE(picture.areaIs(1, 16, 16, 16, 16, 60)) << int(version);
    EXPECT_TRUE(picture.areaIs(2, 16, 16, 16, 16, 200)) << int(version);
    EXPECT_TRUE(picture.areaIs(0, 0, 0, 32, 16, CPicture::kSentinel)) << int(version);
    EXPECT_TRUE(picture.untouchedBeyond(true)) << int(version);
  }
}

TEST(MPEGMacroblock, ChromaBlocksLieWhereTheirFormatPutsThem) {
  const struct {
    u8 chromaFormat;
    // Per chroma block (4 on): its area in the chroma plane (x, y, w, h).
    u32 areas[8][4];
  } cases[] = {
      {2, {{0, 0, 16, 8}, {0, 0, 16, 8}, {0, 8, 16, 8}, {0, 8, 16, 8}}},
      {3,
       {{0, 0, 8, 8}, {0, 0, 8, 8}, {0, 8, 8, 8}, {0, 8, 8, 8}, {8, 0, 8, 8}, {8, 0, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}}},
  };
  for (const auto& c : cases) {
    CPicture picture(2, c.chromaFormat, 1, 1, 3);
    CIntraWriter writer(1024);
    writer.put("1").put("1");
    for (int n = 0; n < 4; ++n) writer.block(0, flatDC(2, 50));
    const unsigned chroma = c.chromaFormat == 2 ? 4 : 8;
    for (unsigned b = 0; b < chroma; ++b) writer.block(1 + b % 2, flatDC(2, int(20 + 10 * b)));
    ASSERT_EQ(1, picture.decode(writer.data())) << int(c.chromaFormat);
    EXPECT_TRUE(picture.areaIs(0, 0, 0, 16, 16, 50));
    for (unsigned b = 0; b < chroma; ++b) {
      const u32* area = c.areas[b];
      EXPECT_TRUE(picture.areaIs(1 + b % 2, area[0], area[1], area[2], area[3], int16_t(20 + 10 * b)))
          << int(c.chromaFormat) << " block " << 4 + b;
    }
  }
}

TEST(MPEGMacroblock, FieldDCTShowsTheTopFieldLineDoubled) {
  // Block 0 varies down its rows (run 1, level 2: raster position 8).
  auto macroblock = [](bool fieldDCT) {
    CIntraWriter writer(1024);
    writer.put("1").put("1").put(fieldDCT ? "1" : "0");
    writer.block(0, flatDC(2, 100), "0001 10 0").block(0, flatDC(2, 40)).block(0, flatDC(2, 200));
    writer.block(0, flatDC(2, 220)).block(1, flatDC(2, 128)).block(2, flatDC(2, 128));
    return writer.data();
  };
  CPicture frame(2, 1, 1, 1, 3), field(2, 1, 1, 1, 3);
  frame.info().framePredFrameDCT = field.info().framePredFrameDCT = 0;
  ASSERT_EQ(1, frame.decode(macroblock(false)));
  ASSERT_EQ(1, field.decode(macroblock(true)));
  EXPECT_NE(frame.at(0, 0, 0), frame.at(0, 0, 7));
  EXPECT_TRUE(frame.areaIs(0, 0, 8, 8, 8, 200));
  for (u32 y = 0; y < 16; ++y) {
    for (u32 x = 0; x < 8; ++x) EXPECT_EQ(frame.at(0, x, y / 2), field.at(0, x, y)) << x << "," << y;
  }
  EXPECT_TRUE(field.areaIs(0, 8, 0, 8, 16, 40));
}

TEST(MPEGMacroblock, EscapesAndStuffingBeforeTheIncrement) {
  const struct {
    const char* what;
    u8 version;
    const char* prefix;
    int decoded;
    u32 column;
  } cases[] = {
      {"MPEG-2 escape: +33", 2, "0000 0001 000", 1, 33},
      {"two escapes: +66", 2, "0000 0001 000 0000 0001 000", 1, 66},
      {"MPEG-1 stuffing is passed over", 1, "0000 0001 111 0000 0001 111", 1, 0},
      {"MPEG-1 escape", 1, "0000 0001 000", 1, 33},
      {"stuffing in MPEG-2", 2, "0000 0001 111", 0, 0},
  };
  for (const auto& c : cases) {
    const u8 precision = c.version == 1 ? 0 : 3;
    CPicture picture(c.version, 1, 70, 1, precision);
    CIntraWriter writer(128 << precision);
    writer.put(c.prefix).put("1").put("1");
    for (int n = 0; n < 4; ++n) writer.block(0, flatDC(c.version, 90));
    writer.block(1, flatDC(c.version, 128)).block(2, flatDC(c.version, 128));
    ASSERT_EQ(c.decoded, picture.decode(writer.data())) << c.what;
    if (c.decoded) {
      EXPECT_TRUE(picture.areaIs(0, c.column * 16, 0, 16, 16, 90)) << c.what;
      EXPECT_EQ(CPicture::kSentinel, picture.at(0, c.column ? c.column * 16 - 1 : 16, 0)) << c.what;
    }
    EXPECT_TRUE(picture.untouchedBeyond(c.decoded != 0)) << c.what;
  }
}

// One flat intra macroblock of MPEG-1 after `before`, up to its blocks'
// bits, cut to `keep` bits when that is not 0.
std::string brokenMacroblock(const char* before, const char* type, size_t keep = 0) {
  CIntraWriter writer(128);
  writer.put(before).put(type);
  for (int n = 0; n < 4; ++n) writer.block(0, 90);
  writer.block(1, 128).block(2, 128);
  std::string all = writer.data();
  return keep ? all.substr(0, keep / 8) : all;
}

// A whole MPEG-1 intra macroblock whose first block has the AC codes `ac`.
std::string withFirstAC(const char* ac) {
  CIntraWriter writer(128);
  writer.put("1 1").block(0, 90, ac);
  for (int n = 0; n < 3; ++n) writer.block(0, 90);
  return writer.block(1, 128).block(2, 128).data();
}

TEST(MPEGMacroblock, BrokenMacroblocksFailWithoutWritingOutside) {
  const struct {
    const char* what;
    std::string bits;
    u32 columns;
    int decoded;
    bool written;  // blocks before the fault were stored
  } cases[] = {
      {"the whole macroblock", brokenMacroblock("1", "1"), 2, 1, true},
      {"cut in its blocks", brokenMacroblock("1", "1", 24), 2, 0, true},
      {"an unknown macroblock type", brokenMacroblock("1", "00"), 2, 0, false},
      {"a quantiser scale code of 0", brokenMacroblock("1", "01 00000"), 2, 0, false},
      {"an increment past the picture's width", brokenMacroblock("011", "1"), 1, 0, false},
      {"an unknown increment", brokenMacroblock("0000 0000 0000", "1"), 2, 0, false},
      {"a DC the precision cannot hold", CBitWriter().put("1 1 1111 1111 1 111 1111 1111").data(), 2, 0, false},
      {"a run to position 63", withFirstAC("0000 01 111110 00000001"), 2, 1, true},
      {"a run past position 63", withFirstAC("0000 01 111111 00000001"), 2, 0, false},
  };
  for (const auto& c : cases) {
    CPicture picture(1, 1, c.columns);
    EXPECT_EQ(c.decoded, picture.decode(c.bits)) << c.what;
    EXPECT_TRUE(picture.untouchedBeyond(c.written)) << c.what;
  }
}

TEST(MPEGMacroblock, MotionCodesOutsideTheirTableFailTheMacroblock) {
  // Concealment vectors in an intra MPEG-2 macroblock: two motion codes
  // (f_code 1: no residual) and a marker bit before the blocks.
  const struct {
    const char* what;
    const char* vectors;
    int decoded;
  } cases[] = {
      {"codes 0 and -1", "1 011 1", 1},
      {"codes +16 and +8", "0000 0011 00 0 0000 0101 1 0 1", 1},
      {"an unused code", "0000 0010 0000", 0},
  };
  for (const auto& c : cases) {
    CPicture picture(2, 1, 1, 1, 3);
    picture.info().concealmentMotionVectors = 1;
    picture.info().fCode[0][0] = picture.info().fCode[0][1] = 1;
    CIntraWriter writer(1024);
    writer.put("1 1").put(c.vectors);
    for (int n = 0; n < 4; ++n) writer.block(0, flatDC(2, 70));
    writer.block(1, flatDC(2, 128)).block(2, flatDC(2, 128));
    EXPECT_EQ(c.decoded, picture.decode(writer.data())) << c.what;
    if (c.decoded) {
      EXPECT_TRUE(picture.areaIs(0, 0, 0, 16, 16, 70)) << c.what;
    }
    EXPECT_TRUE(picture.untouchedBeyond(c.decoded != 0)) << c.what;
  }
}

// Makes `picture` a P (2) or B (3) frame picture of a spatially scalable
// MPEG-2 stream.
void makeSpatial(CPicture& picture, u8 codingType) {
  tMPEGInfo& info = picture.info();
  info.pictureCodingType = codingType;
  info.hasScalableExtension = 1;
  info.scalableMode = 1;
  info.hasSpatialScalablePicture = 1;
}

TEST(MPEGMacroblock, SpatiallyScalablePAndBTypesTakeTheirTables) {
  constexpr u8 Q = kMacroblockQuant, F = kMacroblockMotionForward, B = kMacroblockMotionBackward,
               P = kMacroblockPattern, I = kMacroblockIntra, W = kMacroblockWeightCode;
  // Weight table 0: a code's weight flag sends no weight code and gives
  // class 1; the compatible types are class 4, the others class 0.
  const struct {
    u8 codingType;
    const char* code;
    u8 flags;
    u8 weightClass;
  } cases[] = {
      {2, "10", F | P, 0},          {2, "011", W | F | P, 1},     {2, "0000 100", P, 0},
      {2, "0001 11", W | P, 1},     {2, "0010", F, 0},            {2, "0000 111", I, 0},
      {2, "0011", W | F, 1},        {2, "010", Q | F | P, 0},     {2, "0001 00", Q | P, 0},
      {2, "0000 110", Q | I, 0},    {2, "11", W | Q | F | P, 1},  {2, "0001 01", W | Q | P, 1},
      {2, "0001 10", W, 1},         {2, "0000 101", P, 4},        {2, "0000 010", Q | P, 4},
      {2, "0000 011", 0, 4},        {3, "10", F | B, 0},          {3, "11", F | B | P, 0},
      {3, "010", B, 0},             {3, "011", B | P, 0},         {3, "0010", F, 0},
      {3, "0011", F | P, 0},        {3, "0001 10", W | B, 1},     {3, "0001 11", W | B | P, 1},
      {3, "0001 00", W | F, 1},     {3, "0001 01", W | F | P, 1}, {3, "0000 110", I, 0},
      {3, "0000 111", Q | F | B | P, 0}, {3, "0000 100", Q | F | P, 0}, {3, "0000 101", Q | B | P, 0},
      {3, "0000 0100", Q | I, 0},   {3, "0000 0101", W | Q | F | P, 1}, {3, "0000 0110 0", W | Q | B | P, 1},
      {3, "0000 0110 1", Q | P, 4}, {3, "0000 0111 0", 0, 4},     {3, "0000 0111 1", P, 4},
  };
  for (const auto& c : cases) {
    CPicture picture(2, 1);
    makeSpatial(picture, c.codingType);
    ASSERT_TRUE(picture.readTypeAndModes(c.code)) << c.code;
    EXPECT_EQ(c.flags, picture.info().macroblock.type) << c.code;
    EXPECT_EQ(c.weightClass, picture.info().macroblock.weightClass) << c.code;
  }
  for (u8 codingType : {2, 3}) {
    CPicture picture(2, 1);
    makeSpatial(picture, codingType);
    EXPECT_FALSE(picture.readTypeAndModes("0000 0000 0")) << int(codingType);
  }
}

TEST(MPEGMacroblock, TheWeightCodeSetsTheClassAndWithItTheFieldVectors) {
  // Type 011 of a P picture (weight flag, forward motion, pattern) in a
  // frame picture with field motion (01) and a dct_type bit: classes 2
  // and 3 take one field from the lower layer and leave one vector.
  const struct {
    u8 table;
    const char* modes;  // weight code, motion type, dct_type
    u8 weightClass;
    u8 vectors;
  } cases[] = {
      {0, "01 0", 1, 2},    {1, "00 01 0", 3, 1}, {1, "01 01 1", 1, 2}, {1, "10 01 0", 3, 1},
      {2, "00 01 0", 2, 1}, {2, "11 01 0", 1, 2}, {3, "01 01 0", 2, 1}, {3, "10 01 0", 3, 1},
  };
  for (const auto& c : cases) {
    CPicture picture(2, 1);
    makeSpatial(picture, 2);
    picture.info().framePredFrameDCT = 0;
    picture.info().weightTableIndex = c.table;
    const std::string codes = std::string("011 ") + c.modes;
    ASSERT_TRUE(picture.readTypeAndModes(codes.c_str())) << codes;
    const tMPEGMacroblockState& mb = picture.info().macroblock;
    EXPECT_EQ(c.weightClass, mb.weightClass) << codes;
    EXPECT_EQ(c.vectors, mb.motionVectorCount) << codes;
    EXPECT_EQ(1, mb.fieldFormat) << codes;
  }
}

// The dequantisation of one block, set up in raster order through the
// zigzag scan: `levels` at raster positions, intra or not.
struct tLevels {
  unsigned position;
  int16_t level;
};

std::vector<int16_t> dequantised(u8 version, bool intra, std::initializer_list<tLevels> levels, u8 scaleCode = 8) {
  CPicture picture(version, 1);
  tMPEGMacroblockState& mb = picture.info().macroblock;
  mb.type = intra ? kMacroblockIntra : kMacroblockPattern;
  mb.quantiserScale = mpegQuantiserScale(scaleCode, 0);
  CMPEGBits bits;
  CMPEGMacroblock decoder(picture.info(), bits, {});
  for (const auto& l : levels) mb.scanned[g_pucInverseScan[0][l.position]] = l.level;
  decoder.invScan(0);
  decoder.invQuantisation();
  return std::vector<int16_t>(mb.dequantised, mb.dequantised + 64);
}

TEST(MPEGMacroblock, DequantisationSaturatesAndKeepsTheSumOdd) {
  const struct {
    const char* what;
    std::vector<int16_t> got;
    std::vector<tLevels> expected;  // non-zero results; all others 0
  } cases[] = {
      // Intra AC: level x W x q / 16, W 16 at (1, 0), q 16.
      {"MPEG-1 intra AC 3", dequantised(1, true, {{0, 10}, {1, 3}}), {{0, 80}, {1, 47}}},
      {"MPEG-1 intra AC 2", dequantised(1, true, {{0, 10}, {1, 2}}), {{0, 80}, {1, 31}}},
      {"MPEG-1 intra AC, odd already", dequantised(1, true, {{0, 10}, {2, 1}}), {{0, 80}, {2, 19}}},
      {"MPEG-1 keeps position 63", dequantised(1, true, {{0, 10}}), {{0, 80}}},
      {"MPEG-2 sum even: position 63 set to 1", dequantised(2, true, {{0, 10}}), {{0, 80}, {63, 1}}},
      {"MPEG-2 sum odd: untouched", dequantised(2, true, {{0, 10}, {2, 1}}), {{0, 80}, {2, 19}}},
      {"MPEG-2 even AC, sum even", dequantised(2, true, {{0, 10}, {1, 1}}, 1), {{0, 80}, {1, 2}, {63, 1}}},
      {"MPEG-2 even position 63: +1", dequantised(2, true, {{0, 10}, {63, 1}}, 1), {{0, 80}, {63, 11}}},
      {"MPEG-2 odd position 63: -1", dequantised(2, true, {{0, 10}, {2, 1}, {63, 1}}), {{0, 80}, {2, 19}, {63, 82}}},
      {"above 2047 stored as 2047", dequantised(2, true, {{0, 11}, {1, 2000}}), {{0, 88}, {1, 2047}}},
      {"below -2048 stored as -2048", dequantised(2, true, {{0, 11}, {1, -2000}}), {{0, 88}, {1, -2048}, {63, 1}}},
      // Non-intra: (2 x level + sign) x W x q / 32, W 16, q 16.
      {"MPEG-1 non-intra 1", dequantised(1, false, {{0, 1}}), {{0, 23}}},
      {"MPEG-1 non-intra -2", dequantised(1, false, {{5, -2}}), {{5, -39}}},
      {"MPEG-2 non-intra 1", dequantised(2, false, {{0, 1}}), {{0, 24}, {63, 1}}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> expected(64, 0);
    for (const auto& e : c.expected) expected[e.position] = e.level;
    EXPECT_EQ(expected, c.got) << c.what;
  }
}

TEST(MPEGMacroblock, TheDefaultIntraMatrixWeightsInRasterOrder) {
  CPicture picture(2, 1);
  CMPEGBits bits;
  CMPEGMacroblock decoder(picture.info(), bits, {});
  picture.info().macroblock.type = kMacroblockIntra;
  decoder.invScan(0);
  const int16_t* weights = picture.info().macroblock.weights;
  // (u, v): u across, v down.
  EXPECT_EQ(8, weights[0]);
  EXPECT_EQ(16, weights[1]);
  EXPECT_EQ(16, weights[8]);
  EXPECT_EQ(19, weights[2]);
  EXPECT_EQ(19, weights[16]);
  EXPECT_EQ(83, weights[63]);
  EXPECT_EQ(69, weights[62]);
}

TEST(MPEGMacroblock, WeightsFollowAMatrixLoadedInPlace) {
  CPicture picture(2, 1);
  CMPEGBits bits;
  CMPEGMacroblock decoder(picture.info(), bits, {});
  tMPEGInfo& info = picture.info();
  info.macroblock.type = kMacroblockIntra;
  decoder.invScan(0);
  EXPECT_EQ(16, info.macroblock.weights[1]);
  // A new intra matrix in the same place, as a sequence header loads it.
  for (unsigned i = 0; i < 64; ++i) info.matrices[0][i] = u8(i + 1);
  decoder.invScan(0);
  for (unsigned r = 0; r < 64; ++r) EXPECT_EQ(g_pucInverseScan[0][r] + 1, info.macroblock.weights[r]) << r;
  // Non-intra blocks take their own matrix.
  info.macroblock.type = kMacroblockPattern;
  std::fill(std::begin(info.matrices[1]), std::end(info.matrices[1]), u8(16));
  decoder.invScan(0);
  EXPECT_EQ(16, info.macroblock.weights[0]);
  EXPECT_EQ(16, info.macroblock.weights[63]);
}

}  // namespace mpeg_macroblock_test
