// The H.263 layers (H263Decoder.h), after ITU-T H.263 and its annexes,
// and the Sorenson variant's picture header and escape. Fields come from
// the picture-data buffer of MPEGBits.h; the inverse DCT and the storing
// of blocks are the MPEG macroblock layer's.

#include "H263Decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "IDataStream.h"
#include "MPEGBits.h"
#include "MPEGMacroblock.h"
#include "MPEGReader.h"

namespace {

// Table 7: MCBPC for intra pictures.
constexpr tVLC kTable7[] = {
    {"1", 3, 0},         {"001", 3, 1},     {"010", 3, 2},     {"011", 3, 3},
    {"0001", 4, 0},      {"0000 01", 4, 1}, {"0000 10", 4, 2}, {"0000 11", 4, 3},
    {"0000 0000 1", kVLCStuffing},
};

// Table 9: CBPY, the value of intra macroblocks.
constexpr tVLC kTable9[] = {
    {"0011", 0},  {"0010 1", 1}, {"0010 0", 2},  {"1001", 3},  {"0001 1", 4}, {"0111", 5},
    {"0000 10", 6}, {"1011", 7}, {"0001 0", 8},  {"0000 11", 9}, {"0101", 10}, {"1010", 11},
    {"0100", 12}, {"1000", 13},  {"0110", 14},   {"11", 15},
};

// Table 16: TCOEF, LAST x 64 + RUN and |LEVEL|; the sign bit follows.
constexpr tVLC kTable16[] = {
    {"10", 0, 1},               {"1111", 0, 2},             {"0101 01", 0, 3},          {"0010 111", 0, 4},
    {"0001 1111", 0, 5},        {"0001 0010 1", 0, 6},      {"0001 0010 0", 0, 7},      {"0000 1000 01", 0, 8},
    {"0000 1000 00", 0, 9},     {"0000 0000 111", 0, 10},   {"0000 0000 110", 0, 11},   {"0000 0100 000", 0, 12},
    {"110", 1, 1},              {"0101 00", 1, 2},          {"0001 1110", 1, 3},        {"0000 0011 11", 1, 4},
    {"0000 0100 001", 1, 5},    {"0000 0101 0000", 1, 6},   {"1110", 2, 1},             {"0001 1101", 2, 2},
    {"0000 0011 10", 2, 3},     {"0000 0101 0001", 2, 4},   {"0110 1", 3, 1},           {"0001 0001 1", 3, 2},
    {"0000 0011 01", 3, 3},     {"0110 0", 4, 1},           {"0001 0001 0", 4, 2},      {"0000 0101 0010", 4, 3},
    {"0101 1", 5, 1},           {"0000 0011 00", 5, 2},     {"0000 0101 0011", 5, 3},   {"0100 11", 6, 1},
    {"0000 0010 11", 6, 2},     {"0000 0101 0100", 6, 3},   {"0100 10", 7, 1},          {"0000 0010 10", 7, 2},
    {"0100 01", 8, 1},          {"0000 0010 01", 8, 2},     {"0100 00", 9, 1},          {"0000 0010 00", 9, 2},
    {"0010 110", 10, 1},        {"0000 0101 0101", 10, 2},  {"0010 101", 11, 1},        {"0010 100", 12, 1},
    {"0001 1100", 13, 1},       {"0001 1011", 14, 1},       {"0001 0000 1", 15, 1},     {"0001 0000 0", 16, 1},
    {"0000 1111 1", 17, 1},     {"0000 1111 0", 18, 1},     {"0000 1110 1", 19, 1},     {"0000 1110 0", 20, 1},
    {"0000 1101 1", 21, 1},     {"0000 1101 0", 22, 1},     {"0000 0100 010", 23, 1},   {"0000 0100 011", 24, 1},
    {"0000 0101 0110", 25, 1},  {"0000 0101 0111", 26, 1},  {"0111", 64, 1},            {"0000 1100 1", 64, 2},
    {"0000 0000 101", 64, 3},   {"0011 11", 65, 1},         {"0000 0000 100", 65, 2},   {"0011 10", 66, 1},
    {"0011 01", 67, 1},         {"0011 00", 68, 1},         {"0010 011", 69, 1},        {"0010 010", 70, 1},
    {"0010 001", 71, 1},        {"0010 000", 72, 1},        {"0001 1010", 73, 1},       {"0001 1001", 74, 1},
    {"0001 1000", 75, 1},       {"0001 0111", 76, 1},       {"0001 0110", 77, 1},       {"0001 0101", 78, 1},
    {"0001 0100", 79, 1},       {"0001 0011", 80, 1},       {"0000 1100 0", 81, 1},     {"0000 1011 1", 82, 1},
    {"0000 1011 0", 83, 1},     {"0000 1010 1", 84, 1},     {"0000 1010 0", 85, 1},     {"0000 1001 1", 86, 1},
    {"0000 1001 0", 87, 1},     {"0000 1000 1", 88, 1},     {"0000 0001 11", 89, 1},    {"0000 0001 10", 90, 1},
    {"0000 0001 01", 91, 1},    {"0000 0001 00", 92, 1},    {"0000 0100 100", 93, 1},   {"0000 0100 101", 94, 1},
    {"0000 0100 110", 95, 1},   {"0000 0100 111", 96, 1},   {"0000 0101 1000", 97, 1},  {"0000 0101 1001", 98, 1},
    {"0000 0101 1010", 99, 1},  {"0000 0101 1011", 100, 1}, {"0000 0101 1100", 101, 1}, {"0000 0101 1101", 102, 1},
    {"0000 0101 1110", 103, 1}, {"0000 0101 1111", 104, 1}, {"0000 011", kVLCEscape},
};

// The standard source formats 1 to 5.
constexpr u16 kFormatWidth[6] = {0, 128, 176, 352, 704, 1408};
// Both tables are indexed by the source format code. Entry 0 is a filler, as format 0 is refused
// before the lookup.
constexpr u16 kFormatHeight[6] = {0, 96, 144, 288, 576, 1152};

// Sorenson size codes 2 to 6.
constexpr u16 kSorensonWidth[7] = {0, 0, 352, 176, 128, 320, 160};
// Codes 0 and 1 have filler entries here: getSorensonH263FrameType reads those sizes from the
// stream itself, and refuses code 7.
constexpr u16 kSorensonHeight[7] = {0, 0, 288, 144, 96, 240, 120};

// The 17-bit code that also opens GOBs and slices (sixteen zeros and a one), then five zero bits:
// 1 << 5 = 0x20.
constexpr u32 kPictureStartCode = 0x20;  // 22 bits
constexpr u32 kPlusType = 7;
constexpr u32 kCustomFormat = 6;
// Times are kept in whole ticks, so no rounding builds up over a long stream: picture 300 stands
// at exactly 300300.
constexpr u64 kPictureTicks = 1001;  // per picture, in 1/30000 s
constexpr u64 kTicksPerSecond = 30000;

// Bits of a PTYPE or OPPTYPE field from the most significant, into
// tH263Info::options.
void setOption(tH263Info& h263, u32 flag, u32 bit) {
  if (bit) h263.options |= flag;
}

// A value of `bits` bits in two's complement.
int signExtend(u32 value, unsigned bits) {
  // With 7 bits, 127 is at least 64 and becomes 127 - 128 = -1, while 63 stays 63.
  return value >= 1u << (bits - 1) ? int(value) - (1 << bits) : int(value);
}

const tVLCIndex kTable7Index = mpegIndexOf(kTable7, std::size(kTable7));
const tVLCIndex kTable9Index = mpegIndexOf(kTable9, std::size(kTable9));
const tVLCIndex kTable16Index = mpegIndexOf(kTable16, std::size(kTable16));

}  // namespace

// These tables hold the addresses of the codes and of the index above, not copies, so all three
// objects must live as long as the program.
const tVLCTable g_h263Table7 = {kTable7, std::size(kTable7), &kTable7Index};
const tVLCTable g_h263Table9 = {kTable9, std::size(kTable9), &kTable9Index};
const tVLCTable g_h263Table16 = {kTable16, std::size(kTable16), &kTable16Index};

const u8 g_pucH263Scan[64] = {
    0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42, 3,  8,  12, 17, 25, 30,
    41, 43, 9,  11, 18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38,
    46, 51, 55, 60, 21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63,
};

// The picture's state lives in the reader's tH263Info, not here. The decoder itself adds only the
// failure flag and the count of slice macroblocks, so the reader must outlive it.
CH263Decoder::CH263Decoder(CMPEGReader& reader)
    : m_reader(reader), m_info(reader.info()), m_h263(reader.h263()), m_bits(reader.bits()) {}

// Failure is sticky: after the first read that fails, each later call gives 0 without touching the
// buffer. Callers can therefore read several fields in a row and test ok() once, but a field where
// 0 is valid needs that test before its value is trusted.
u32 CH263Decoder::take(unsigned n) {
  u32 value = 0;
  if (m_ok && !m_bits.readBufferedBits32(&value, n)) m_ok = false;
  return m_ok ? value : 0;
}

// Unlike take, a failed lookup does not clear m_ok, so the caller has to test this result. After
// an earlier failure nothing is looked up and the entry stays as it was.
int CH263Decoder::getVLC(const tVLCTable& table, const tVLC** entry) {
  return m_ok && m_reader.macroblocks().getVLC(table, entry);
}

// ---- Arithmetic

int CH263Decoder::reconstructLevel(int level, int quant) {
  // A zero level has to stay zero; the formula below would turn it into about one quantiser.
  if (!level) return 0;
  // Level 3 gives 5 x 7 = 35 under quantiser 5, and 6 x 7 - 1 = 41 under quantiser 6: an even
  // quantiser loses 1, so the result is always odd before the cap.
  const int magnitude = std::min(quant * (2 * std::abs(level) + 1) - (quant % 2 == 0 ? 1 : 0), 2048);
  // The range has one more value on the negative side: level 127 under quantiser 31 is 7905 before
  // the cap and ends as 2047, level -127 as -2048.
  return level < 0 ? -magnitude : std::min(magnitude, 2047);
}

int CH263Decoder::stepQuantiser(int quant, u32 code) {
  static const int kSteps[4] = {-1, -2, 1, 2};
  // The mask keeps the index inside the table. At the ends the step is cut short: quantiser 1 with
  // code 1 stays 1, and 30 with code 3 stops at 31.
  return std::clamp(quant + kSteps[code & 3], 1, 31);
}

// The step grows with the quantiser: 5 goes to 6 or 4, 15 to 17 or 13, 25 to 28 or 22. At the ends
// both codes still have to lead to a new value, so from 1 both go up (2 or 3) and from 31 both go
// down (26 or 28).
int CH263Decoder::stepModifiedQuantiser(int quant, u32 bit) {
  int next = quant;
  if (quant <= 1) {
    next = quant + (bit ? 1 : 2);
  } else if (quant <= 10) {
    next = quant + (bit ? 1 : -1);
  } else if (quant <= 20) {
    next = quant + (bit ? 2 : -2);
  } else if (quant <= 28) {
    next = quant + (bit ? 3 : -3);
  } else if (quant == 29) {
    next = bit ? 31 : 26;
  } else if (quant == 30) {
    next = bit ? 31 : 27;
  } else {
    next = bit ? 26 : 28;
  }
  return std::clamp(next, 1, 31);
}

int CH263Decoder::chromaQuantiser(int quant) {
  static const u8 kChroma[32] = {0,  1,  2,  3,  4,  5,  6,  6,  7,  8,  9,  9,  10, 10, 11, 11,
                                 12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15};
  // Up to 6 the chroma quantiser equals the luma one, above that it grows more slowly: 16 gives 12
  // and 31 gives 15. The clamp keeps the index inside the 32 entries.
  return kChroma[std::clamp(quant, 0, 31)];
}

// ---- Planes

int CH263Decoder::preparePlanes(u32 width, u32 height) {
  // Refused before any size is multiplied, so nothing wraps in 32 bits.
  if (!width || !height || width > kMaxCodedSize || height > kMaxCodedSize) return 0;
  m_h263.displayWidth = u16(width);
  m_h263.displayHeight = u16(height);
  // A display size of 180 x 100 gives 12 columns and 7 rows, so a coded size of 192 x 112.
  m_h263.macroblockColumns = (width + 15) / 16;
  m_h263.macroblockRows = (height + 15) / 16;
  m_h263.codedWidth = u16(m_h263.macroblockColumns * 16);
  m_h263.codedHeight = u16(m_h263.macroblockRows * 16);
  m_h263.macroblockStep = 16;
  m_info.macroblockColumns = m_h263.macroblockColumns;
  m_info.macroblockRows = m_h263.macroblockRows;
  // The MPEG layer that stores the blocks works from these shared fields. Chroma format 1 is
  // 4:2:0, which matches the four luma and two chroma blocks that decodeBlocks reads.
  m_info.chromaFormat = 1;
  m_info.macroblock.dctType = 0;
  // This comes last, when both structures hold the new sizes, and its answer is the answer of the
  // whole method.
  return m_reader.getHelpInformation();
}

// ---- Sorenson

int CH263Decoder::readSorensonH263Frame(u64 position, IPixmap** pixmap) {
  if (!pixmap) return 0;
  *pixmap = nullptr;
  IDataStream* const stream = m_bits.stream();
  // The state is reset before the header is read, so options and sizes of an earlier picture
  // cannot carry over. The position is set after the reset, which would wipe it.
  m_h263 = tH263Info{};
  m_h263.picturePosition = position;
  if (!stream || stream->setPos(position) != kcomSuccess) return 0;
  m_bits.setStream(stream);
  if (!m_bits.prepareBufferedReading() || !getSorensonH263FrameType()) return 0;
  const u32 count = m_h263.macroblockColumns * m_h263.macroblockRows;
  // The loop ends at the first macroblock that fails, and that is not an error: the preview below
  // is still made from the planes as they stand.
  for (u32 i = 0; i < count && readSorensonH263Macroblock(); ++i) {
  }
  return m_reader.getH263Preview(pixmap);
}

int CH263Decoder::getSorensonH263FrameType() {
  // The failure flag of an earlier picture is cleared here, since take would otherwise answer 0
  // throughout.
  m_ok = true;
  if (take(17) != 1) return 0;
  const u32 version = take(5);
  if (!ok() || version > 1) return 0;
  m_h263.sorensonVersion = u8(version);
  m_h263.temporalReference = u16(take(8));
  u32 width = 0, height = 0;
  const u32 size = take(3);
  if (size == 0 || size == 1) {
    // Codes 0 and 1 carry the size itself, with 8 or 16 bits for each side. A side of 0 or above
    // 4096 is left for preparePlanes to refuse.
    const unsigned bits = size == 0 ? 8 : 16;
    width = take(bits);
    height = take(bits);
  } else if (size < 7) {
    width = kSorensonWidth[size], height = kSorensonHeight[size];
  } else {
    return 0;
  }
  m_h263.pictureType = u8(take(2));
  if (!ok() || m_h263.pictureType != 0) return 0;
  setOption(m_h263, kH263Deblocking, take(1));
  m_h263.quantiser = u8(take(5));
  // A quantiser of 0 is not valid, and it is also what a failed read gives.
  if (!ok() || !m_h263.quantiser) return 0;
  while (ok() && take(1)) take(8);
  return ok() && preparePlanes(width, height);
}

int CH263Decoder::readSorensonH263Macroblock() {
  // Once the last row is done there is no place left in the planes, so a further call is refused
  // before it reads anything.
  if (m_h263.macroblockRow >= m_h263.macroblockRows) return 0;
  if (!readH263IntraMacroblockType() || !readCBPY()) return 0;
  // Type 4 is the intra macroblock with a quantiser change. The new quantiser also holds for the
  // macroblocks after it, until the next change.
  if (m_h263.macroblockType == 4 && !readDQuant()) return 0;
  if (!decodeBlocks()) return 0;
  // The position moves on only after all six blocks are stored, so after a failure it still names
  // the macroblock that failed.
  if (++m_h263.macroblockColumn == m_h263.macroblockColumns) {
    m_h263.macroblockColumn = 0;
    ++m_h263.macroblockRow;
  }
  return 1;
}

// ---- Macroblocks

int CH263Decoder::readH263IntraMacroblockType() {
  const tVLC* entry = nullptr;
  // Stuffing codes may stand before the macroblock in any number; they carry no type and are
  // passed over.
  do {
    if (!getVLC(g_h263Table7, &entry)) return 0;
  } while (entry->first == kVLCStuffing);
  m_h263.macroblockType = u8(entry->first);
  m_h263.cbpc = u8(entry->second);
  return 1;
}

int CH263Decoder::readCBPY() {
  const tVLC* entry = nullptr;
  if (!getVLC(g_h263Table9, &entry)) return 0;
  // The table holds the intra values. For other picture types the pattern is the complement in
  // four bits: 5 (0101) becomes 10 (1010).
  m_h263.cbpy = u8(m_h263.pictureType == 0 ? entry->first : 15 - entry->first);
  return 1;
}

int CH263Decoder::readDQuant() {
  int quant = m_h263.quantiser;
  if (m_h263.options & kH263ModifiedQuantization) {
    // A first bit of 1 means a relative step whose direction is the second bit; a 0 means that the
    // new quantiser follows in full, in five bits.
    if (take(1)) {
      quant = stepModifiedQuantiser(quant, take(1));
    } else {
      quant = int(take(5));
      if (!quant) return 0;
    }
  } else {
    quant = stepQuantiser(quant, take(2));
  }
  m_h263.quantiser = u8(quant);
  return ok();
}

// The caller sets the macroblock's row and column first; unlike the Sorenson reader, this method
// does not move them on.
int CH263Decoder::readH263Macroblock() {
  if (m_h263.pictureType != 0) {
    // Inter macroblocks (COD, table 8, MVD) are not read: only intra
    // pictures are decoded.
    return 0;
  }
  if (!readH263IntraMacroblockType() || !readCBPY()) return 0;
  if (m_h263.macroblockType == 4 && !readDQuant()) return 0;
  return decodeBlocks();
}

int CH263Decoder::decodeBlocks() {
  tMPEGMacroblockState& mb = m_info.macroblock;
  mb.column = m_h263.macroblockColumn;
  mb.row = m_h263.macroblockRow;
  // The luma sample offset of the macroblock's top left corner. With a coded width of 176, row 2
  // and column 3 give (2 x 176 + 3) x 16 = 5680, which is 32 lines of 176 and 48 samples.
  mb.planeOffset = m_h263.sampleOffset = (u64(mb.row) * m_h263.codedWidth + mb.column) * 16;
  for (unsigned block = 0; block < 6; ++block) {
    // The order is fixed, as each step reads what the one before left: levels in scan order, then
    // the raster block, the dequantised block and the samples. The raster and sample buffers are
    // shared by all six blocks, so each block is stored before the next is read.
    if (!readH263Block(block)) return 0;
    invH263Scan(block);
    invH263Quantisation(block);
    CMPEGMacroblock::discretCosineTransformation(mb.dequantised, mb.samples);
    if (!setH263ValuesInColorMatrices(block)) return 0;
  }
  return 1;
}

// ---- Blocks

int CH263Decoder::readH263Block(unsigned block) {
  int16_t* const levels = m_h263.coefficients[block];
  // Only coded levels are written below, so the rest of the block must be cleared of the previous
  // macroblock's values.
  std::fill(levels, levels + 64, 0);
  const u32 dc = take(8);
  // The codes 0 and 128 are not allowed for the DC value. 255 stands for 1024, the value that 128
  // would have given, and 254 gives 2032.
  if (!ok() || dc == 0 || dc == 128) return 0;
  levels[0] = int16_t(dc == 255 ? 1024 : 8 * dc);
  // The first block has the highest bit: a CBPY of 5 (0101) marks blocks 1 and 3 as coded, and a
  // CBPC of 2 marks block 4 but not block 5. A block that is not coded keeps its DC value alone.
  const bool coded = block < 4 ? m_h263.cbpy >> (3 - block) & 1 : m_h263.cbpc >> (5 - block) & 1;
  if (!coded) return 1;
  for (unsigned position = 1;;) {
    int last = 0, run = 0, level = 0;
    if (!readH263CoeffFromTable16(&last, &run, &level)) return 0;
    // The run counts the zeros before the level: from position 1, a run of 2 places the level at
    // 3, and the next one is looked for from 4.
    position += unsigned(run);
    // A run past the block's end fails it rather than write beyond it.
    if (position > 63) return 0;
    levels[position++] = int16_t(level);
    if (last) return 1;
  }
}

int CH263Decoder::readH263CoeffFromTable16(int* last, int* run, int* level) {
  const tVLC* entry = nullptr;
  if (!getVLC(g_h263Table16, &entry)) return 0;
  if (entry->first != kVLCEscape) {
    *last = entry->first >= 64;
    *run = entry->first % 64;
    *level = take(1) ? -entry->second : entry->second;
    return ok();
  }
  // After the escape code, LAST, RUN and LEVEL stand as plain fields. The level has 8 bits, except
  // in Sorenson version 1, where a flag bit chooses 11 or 7.
  unsigned levelBits = 8;
  if (m_h263.sorensonVersion == 1) levelBits = take(1) ? 11 : 7;
  *last = int(take(1));
  *run = int(take(6));
  *level = signExtend(take(levelBits), levelBits);
  // 0 is no level, and -128 of the 8-bit form is forbidden.
  return ok() && *level != 0 && !(levelBits == 8 && *level == -128);
}

void CH263Decoder::invH263Scan(unsigned block) {
  const int16_t* const levels = m_h263.coefficients[block];
  int16_t* const raster = m_info.macroblock.raster;
  // The table is read by raster position: raster 1 takes scan index 1, and raster 8, the start of
  // the second row, takes scan index 2.
  for (unsigned r = 0; r < 64; ++r) raster[r] = levels[g_pucH263Scan[r]];
}

void CH263Decoder::invH263Quantisation(unsigned block) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  int quant = m_h263.quantiser;
  // Blocks 4 and 5 are chroma. Without modified quantization they use the luma quantiser.
  if (block >= 4 && (m_h263.options & kH263ModifiedQuantization)) quant = chromaQuantiser(quant);
  // readH263Block has already scaled the DC value by 8, so it is copied and does not go through
  // the AC formula.
  mb.dequantised[0] = mb.raster[0];
  for (unsigned r = 1; r < 64; ++r) mb.dequantised[r] = int16_t(reconstructLevel(mb.raster[r], quant));
}

int CH263Decoder::setH263ValuesInColorMatrices(unsigned block) {
  return m_reader.macroblocks().setValuesInColorMatrices(block);
}

// ---- Plain H.263: the search

namespace {

// Whether the picture whose start code lies at `position` is intra: the
// coding-type bit of PTYPE, or behind PLUSPTYPE the picture type of
// MPPTYPE.
bool isIntraPicture(CMPEGBits& bits, IDataStream* stream, u64 position) {
  if (stream->setPos(position) != kcomSuccess) return false;
  bits.setStream(stream);
  u32 head = 0, format = 0, type = 1;
  // PSC, TR, the fixed "10", three flags, then the source format.
  if (!bits.readBits32(&head, 22) || !bits.readBits32(&head, 8) || !bits.readBits32(&head, 5) ||
      !bits.readBits32(&format, 3)) {
    return false;
  }
  // Without PLUSPTYPE the next bit alone decides: 0 is an intra picture. The initial 1 of `type`
  // stands for not intra.
  if (format != kPlusType) return bits.readBits32(&type, 1) && type == 0;
  u32 ufep = 0, options = 0;
  // The 18 bits are the optional part that is present only when UFEP is 1; they have to be passed
  // to reach the picture type.
  if (!bits.readBits32(&ufep, 3) || (ufep == 1 && !bits.readBits32(&options, 18))) return false;
  return bits.readBits32(&type, 3) && type == 0;
}

}  // namespace

// Scans the stream for picture start codes, taking each one found as one more picture, and
// remembers the latest intra picture. The scan stops when no later picture can be nearer to the
// requested time; then the kept picture is decoded. If no intra picture turns up, the decoding is
// tried at `start`.
int CH263Decoder::findH263IFrame(unsigned seconds, u64 start) {
  IDataStream* const stream = m_bits.stream();
  if (!stream) return 0;
  const u64 requested = u64(seconds) * kTicksPerSecond;
  u64 kept = start, keptTime = 0, pictures = 0;
  bool haveIntra = false, done = false;
  // Two bytes more than one read, for the tail carried over from the read before.
  u8 window[2 + CMPEGBits::kBufferSize];
  u32 carried = 0;
  // The position is set anew for every read because isIntraPicture moves the same stream away to
  // look at a header.
  for (u64 next = start; !done && stream->setPos(next) == kcomSuccess;) {
    const u32 got = CMPEGBits::readUpTo(stream, window + carried, CMPEGBits::kBufferSize);
    if (!got) break;
    const u64 base = next - carried;
    const u32 total = carried + got;
    for (u32 i = 0; !done && i + 2 < total; ++i) {
      // The start code's 22 bits are two zero bytes and the top six bits of a third, 100000; the
      // low two bits already belong to the temporal reference and are masked out.
      if (window[i] != 0 || window[i + 1] != 0 || (window[i + 2] & 0xFC) != 0x80) continue;
      const u64 time = pictures++ * kPictureTicks;
      // A picture farther after the time than the last intra picture lies
      // before it: that intra picture is the nearer one.
      if (haveIntra && time > requested && time - requested > requested - keptTime) {
        done = true;
      } else if (isIntraPicture(m_bits, stream, base + i)) {
        kept = base + i, keptTime = time, haveIntra = true;
        // The picture is final when the next one would lie past the request. For 1 second (30000
        // ticks), picture 29 at 29029 ends the search, since 30030 is beyond.
        done = time + kPictureTicks > requested;
      }
    }
    next += got;
    // A start code may lie across two reads, so the last two bytes are kept. The loop tests only
    // places with three bytes at hand, so the same code is not counted twice.
    carried = std::min<u32>(2, total);
    std::memmove(window, window + total - carried, carried);
  }
  m_h263 = tH263Info{};
  // The inspection of headers has moved the stream, so it is set back to the kept picture before
  // the buffered reading is prepared.
  m_h263.picturePosition = kept;
  if (stream->setPos(kept) != kcomSuccess) return 0;
  m_bits.setStream(stream);
  return m_bits.prepareBufferedReading() && readH263Frame();
}

// ---- Plain H.263: the picture layer

int CH263Decoder::readH263Frame() {
  m_ok = true;
  if (!readPictureHeader()) return 0;
  // Motion is never applied, so only an intra picture has content to show.
  if (m_h263.pictureType != 0) return 0;
  const u32 total = m_h263.macroblockColumns * m_h263.macroblockRows;
  if (m_h263.options & kH263SliceStructured) {
    // One mark for each macroblock, 0 until it is decoded. Slices may come in any order, so the
    // picture is complete by count and not by the last address.
    std::vector<u8> decoded(total, 0);
    m_decodedCount = 0;
    // The loop comes to an end because every slice that succeeds decodes at least its first
    // macroblock, and one that fails ends the picture.
    for (bool first = true; m_decodedCount < total; first = false) {
      if (!readSlice(first, decoded.data())) return 0;
    }
    return 1;
  }
  for (u32 gob = 0; gob < m_h263.gobsPerPicture; ++gob) {
    // The GOB number is passed by address: a header may name a later GOB, and the loop then goes
    // on from there, leaving the ones between undecoded.
    if (!readGroupOfBlocks(&gob)) return 0;
  }
  return 1;
}

int CH263Decoder::readPictureHeader() {
  if (take(22) != kPictureStartCode) return 0;
  m_h263.temporalReference = u16(take(8));
  // The two fixed bits 1 and 0 that open PTYPE.
  if (take(1) != 1 || take(1) != 0) return 0;
  setOption(m_h263, kH263SplitScreen, take(1));
  setOption(m_h263, kH263DocumentCamera, take(1));
  setOption(m_h263, kH263FreezeRelease, take(1));
  const u32 format = take(3);
  if (!ok()) return 0;
  if (format == kPlusType) {
    if (!readPlusType()) return 0;
  } else {
    if (format < 1 || format > 5) return 0;
    m_h263.sourceFormat = u8(format);
    m_h263.pictureType = u8(take(1));
    setOption(m_h263, kH263UnrestrictedVectors, take(1));
    setOption(m_h263, kH263ArithmeticCoding, take(1));
    setOption(m_h263, kH263AdvancedPrediction, take(1));
    setOption(m_h263, kH263PBFrames, take(1));
    // Here the quantiser comes before CPM; with PLUSPTYPE it is the last field that
    // readPictureOptions reads.
    m_h263.quantiser = u8(take(5));
    m_h263.cpm = u8(take(1));
    if (m_h263.cpm) m_h263.psbi = u8(take(2));
    // Arithmetic-coded macroblocks cannot be read with the code tables.
    if (m_h263.options & kH263ArithmeticCoding) return 0;
  }
  if (!ok() || !m_h263.quantiser) return 0;
  const bool pbFrames = (m_h263.options & kH263PBFrames) || (m_h263.hasPlusType && m_h263.pictureType == 2);
  if (pbFrames) {
    // These fields must be read even though no B picture is decoded, as the bits after them would
    // otherwise be taken for something else.
    m_h263.trb = u8(take(m_h263.options & kH263CustomClock ? 5 : 3));
    m_h263.dbquant = u8(take(2));
    m_h263.bQuantiser = u8(std::clamp(m_h263.quantiser * (5 + m_h263.dbquant) / 4, 1, 31));
  }
  while (ok() && take(1)) take(8);
  if (!ok()) return 0;
  // A custom width is coded as one less than its number of 4-pixel units, the height as the number
  // itself: 79 and 60 give 320 x 240.
  const u32 width = m_h263.customFormat ? (m_h263.widthIndication + 1u) * 4 : kFormatWidth[m_h263.sourceFormat];
  const u32 height = m_h263.customFormat ? m_h263.heightIndication * 4u : kFormatHeight[m_h263.sourceFormat];
  if (!preparePlanes(width, height)) return 0;
  u32 rowsPerGOB = 1;
  if (m_h263.customFormat) {
    rowsPerGOB = height <= 400 ? 1 : height <= 800 ? 2 : 4;
  } else if (m_h263.sourceFormat == 4) {
    rowsPerGOB = 2;
  } else if (m_h263.sourceFormat == 5) {
    rowsPerGOB = 4;
  }
  // Rounded up, so the last GOB may have fewer rows: a custom height of 420 has 27 macroblock
  // rows, which at 2 rows each make 14 GOBs. Format 4 (704 x 576) has 36 rows, so 18 GOBs of 88
  // macroblocks.
  m_h263.gobsPerPicture = (m_h263.macroblockRows + rowsPerGOB - 1) / rowsPerGOB;
  m_h263.macroblocksPerGOB = m_h263.macroblockColumns * rowsPerGOB;
  return 1;
}

int CH263Decoder::readPlusType() {
  m_h263.hasPlusType = 1;
  const u32 ufep = take(3);
  // UFEP 1 says that the optional part with format and mode flags follows, 0 that it is left out;
  // other values are refused.
  if (!ok() || ufep > 1) return 0;
  m_h263.ufep = u8(ufep);
  u32 format = 0;
  if (ufep == 1) {
    format = take(3);
    static const u32 kFlags[11] = {kH263CustomClock,         kH263UnrestrictedVectors, kH263ArithmeticCoding,
                                   kH263AdvancedPrediction,  kH263AdvancedIntra,       kH263Deblocking,
                                   kH263SliceStructured,     kH263ReferenceSelection,  kH263IndependentSegments,
                                   kH263AlternativeInterVLC, kH263ModifiedQuantization};
    // The flags are read in the order of the list, one bit for each, so the order of kFlags is
    // part of the syntax.
    for (u32 flag : kFlags) setOption(m_h263, flag, take(1));
    if (take(4) != 8 || format == 0) return 0;
    // 7 keeps the previous picture's format.
    if (format != 7) {
      m_h263.sourceFormat = u8(format);
      // Code 6 lies past the end of the six-entry size tables, so this flag has to go with it:
      // readPictureHeader then takes the size from the custom fields.
      m_h263.customFormat = format == kCustomFormat;
    }
  }
  if (m_h263.sourceFormat < 1 || m_h263.sourceFormat > 6) return 0;
  m_h263.pictureType = u8(take(3));
  setOption(m_h263, kH263ReferenceResampling, take(1));
  setOption(m_h263, kH263ReducedResolution, take(1));
  setOption(m_h263, kH263RoundingType, take(1));
  if (take(3) != 1) return 0;
  // Arithmetic coding and advanced intra coding change the macroblock
  // syntax, reduced-resolution update the block size: none is decoded.
  if (m_h263.options & (kH263ArithmeticCoding | kH263AdvancedIntra | kH263ReducedResolution)) return 0;
  m_h263.cpm = u8(take(1));
  if (m_h263.cpm) m_h263.psbi = u8(take(2));
  if (format == kCustomFormat && !readCustomFormat()) return 0;
  if (ufep == 1 && (m_h263.options & kH263CustomClock)) {
    m_h263.clockConversion = u8(take(1));
    m_h263.clockDivisor = u8(take(7));
  }
  return readPictureOptions();
}

int CH263Decoder::readCustomFormat() {
  m_h263.pixelAspectRatio = u8(take(4));
  m_h263.widthIndication = u16(take(9));
  if (take(1) != 1) return 0;
  m_h263.heightIndication = u16(take(9));
  // The height is a count of 4-pixel units without an added one, so 0 would mean an empty picture.
  if (!ok() || !m_h263.heightIndication) return 0;
  // Ratio code 15 means that the two parts of the ratio follow as bytes of their own.
  if (m_h263.pixelAspectRatio == 15) {
    m_h263.extendedWidth = u8(take(8));
    m_h263.extendedHeight = u8(take(8));
  }
  return ok();
}

int CH263Decoder::readPictureOptions() {
  if (m_h263.options & kH263CustomClock) m_h263.extendedTemporalReference = u8(take(2));
  if (m_h263.options & kH263UnrestrictedVectors) {
    // UUI: "1", or "01".
    m_h263.uui = 1;
    if (!take(1)) {
      if (take(1) != 1) return 0;
      m_h263.uui = 2;
    }
  }
  if (m_h263.options & kH263SliceStructured) m_h263.sss = u8(take(2));
  if (m_h263.pictureType >= 3 && m_h263.pictureType <= 5) {
    m_h263.enhancementLayer = u8(take(4));
    m_h263.referenceLayer = u8(take(4));
  }
  if (m_h263.options & kH263ReferenceSelection) {
    // The mode field stands only next to the optional part of the header.
    if (m_h263.ufep == 1) take(3);  // RPSMF
    if (take(1)) m_h263.temporalReferenceForPrediction = u16(take(10));
    while (ok() && take(1)) {
      if (!readBackChannelMessage()) return 0;
      ++m_h263.backChannelMessages;
    }
    // The loop above ended on a 0 bit; together with this 1 it forms the closing code 01.
    if (take(1) != 1) return 0;
    while (m_h263.backChannelMessages && ok() && !m_bits.bufferedAtByte()) take(1);
  }
  if ((m_h263.options & kH263ReferenceResampling) && !readReferencePictureResamplingParameters()) return 0;
  m_h263.quantiser = u8(take(5));
  return ok();
}

int CH263Decoder::readBackChannelMessage() {
  take(2);   // BT
  take(1);   // URF
  take(10);  // TR
  if (take(1)) take(4);  // ELNUM
  if (take(1)) take(4);  // BSBI
  if (take(1) != 1) return 0;
  take(m_h263.options & kH263SliceStructured ? addressBits() : 5);  // MBA or GN
  if (take(1) != 1) return 0;
  take(10);  // RTR
  return ok();
}

int CH263Decoder::readReferencePictureResamplingParameters() {
  take(2);  // warping displacement accuracy
  m_h263.fillMode = u8(take(2));
  // Only fill mode 0 carries a colour: three bytes with a fixed 1 bit before the second and the
  // third, which keeps long runs of zeros out of the header.
  if (m_h263.fillMode == 0) {
    m_h263.fill[0] = u8(take(8));
    for (unsigned c = 1; c < 3; ++c) {
      if (take(1) != 1) return 0;
      m_h263.fill[c] = u8(take(8));
    }
  }
  return ok();
}

int CH263Decoder::setByteAlignment() {
  // Stuffing has at least one bit, so on a byte boundary it is a full byte of zeros.
  if (m_bits.bufferedAtByte()) return take(8) == 0 && ok();
  while (ok() && !m_bits.bufferedAtByte()) {
    if (take(1)) return 0;
  }
  return ok();
}

int CH263Decoder::passStuffing() {
  u32 bits = 0;
  unsigned available = 0;
  if (!m_bits.peekBufferedBits(&bits, 17, &available)) return 0;
  // A start code has sixteen zeros before its one. Seventeen zeros therefore mean stuffing in
  // front of it; with anything else nothing is passed, and the caller's own read of the code
  // decides.
  return available == 17 && bits == 0 ? setByteAlignment() : 1;
}

// Whether a GOB or slice start code (or the zero stuffing before one)
// stands next.
int CH263Decoder::startsWithCode() {
  u32 bits = 0;
  unsigned available = 0;
  // Both 0 (stuffing) and 1 (the code itself) count. A macroblock cannot be mistaken for either,
  // since no code of table 7 begins with more than eight zeros. The bits are only peeked at, so
  // the position stays.
  return m_bits.peekBufferedBits(&bits, 17, &available) && available == 17 && bits <= 1;
}

int CH263Decoder::readGroupOfBlocks(u32* gob) {
  // The header is optional. Without one the macroblocks simply follow on, and the quantiser last
  // in force stays.
  if (*gob > 0 && startsWithCode()) {
    if (!passStuffing() || take(17) != 1) return 0;
    const u32 number = take(5);
    if (m_h263.cpm) take(2);  // GSBI
    take(2);                  // GFID
    const u32 quant = take(5);
    // Numbers may skip ahead but not go back, so no GOB is decoded twice. Number 0 is refused too:
    // with its five zero bits it is the start code of the next picture.
    if (!ok() || number < *gob || number >= m_h263.gobsPerPicture || !quant) return 0;
    *gob = number;
    m_h263.quantiser = u8(quant);
  }
  const u32 rowsPerGOB = m_h263.macroblocksPerGOB / m_h263.macroblockColumns;
  // The last GOB can have fewer rows than the others, so the end is cut to the picture.
  const u32 end = std::min(m_h263.macroblockRows, (*gob + 1) * rowsPerGOB);
  for (u32 row = *gob * rowsPerGOB; row < end; ++row) {
    for (u32 column = 0; column < m_h263.macroblockColumns; ++column) {
      m_h263.macroblockRow = row, m_h263.macroblockColumn = column;
      if (!readH263Macroblock()) return 0;
    }
  }
  return 1;
}

// ---- Slices

u32 CH263Decoder::addressBits() const {
  // By the number of macroblocks: the standard sizes' widths, and the
  // same ranges for custom sizes.
  static const u32 kLast[6] = {47, 98, 395, 1583, 6335, 9215};
  static const u32 kBits[6] = {6, 7, 9, 11, 13, 14};
  const u32 count = m_h263.macroblockColumns * m_h263.macroblockRows;
  for (unsigned i = 0; i < 6; ++i) {
    // The highest address is the count less one: 176 x 144 has 11 x 9 = 99 macroblocks, so
    // addresses up to 98 and 7 bits.
    if (count - 1 <= kLast[i]) return kBits[i];
  }
  // The largest custom size, 2048 x 2044, has 128 x 128 = 16384 macroblocks, whose addresses still
  // fit 14 bits.
  return 14;
}

int CH263Decoder::readSliceHeader(bool first, u32* address) {
  // The first slice follows the picture header, which gives its
  // quantiser: of its header only SEPB1, MBA and a marker stand.
  if (!first) {
    if (!passStuffing() || take(17) != 1) return 0;  // SSC
  }
  if (take(1) != 1) return 0;               // SEPB1
  if (!first && m_h263.cpm) take(4);        // SSBI
  *address = take(addressBits());
  const u32 count = m_h263.macroblockColumns * m_h263.macroblockRows;
  if (first) return take(1) == 1 && ok() && *address < count;
  if (count > 1583 && take(1) != 1) return 0;  // SEPB2
  const u32 quant = take(5);
  // Rectangular slices (a width indication) are not read.
  if (m_h263.sss & 2) return 0;
  if (take(1) != 1) return 0;  // SEPB3
  take(2);                     // GFID
  if (!ok() || !quant || *address >= count) return 0;
  // The quantiser is changed only after the whole header has been accepted.
  m_h263.quantiser = u8(quant);
  return 1;
}

int CH263Decoder::readSlice(bool first, u8* decoded) {
  u32 address = 0;
  if (!readSliceHeader(first, &address)) return 0;
  const u32 count = m_h263.macroblockColumns * m_h263.macroblockRows;
  // The address is below the macroblock count, as readSliceHeader checks it. A slice that starts
  // on a decoded macroblock is refused, for it would add nothing to the count that readH263Frame
  // waits for.
  if (decoded[address]) return 0;
  for (u32 a = address; a < count && !decoded[a]; ++a) {
    // A slice does not state its length: it runs until the next start code, a macroblock that is
    // already decoded or the end of the picture. The first macroblock is exempt, as it must follow
    // the header directly.
    if (a > address && startsWithCode()) break;
    // With 11 columns, address 25 is row 2 and column 3.
    m_h263.macroblockRow = a / m_h263.macroblockColumns;
    m_h263.macroblockColumn = a % m_h263.macroblockColumns;
    if (!readH263Macroblock()) return 0;
    decoded[a] = 1;
    ++m_decodedCount;
  }
  return 1;
}
