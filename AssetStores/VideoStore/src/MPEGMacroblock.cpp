// The macroblock layer of MPEG video (MPEGMacroblock.h), after the
// macroblock and block syntax of ISO/IEC 13818-2 (and of ISO/IEC 11172-2
// for MPEG-1: macroblock stuffing, its escaped levels and its
// oddification in place of the mismatch control).

#include "MPEGMacroblock.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Decodes one slice, macroblock by macroblock, from buffered bits into three sample planes.
// startSlice sets the address, quantiser and DC predictors, then each getMacroblockData call reads
// the macroblock's header fields in bitstream order and takes its blocks one at a time through
// getBlock, invScan, invQuantisation, the inverse DCT and setValuesInColorMatrices. The steps hand
// their results on through m_info.macroblock and m_scannedEnd, so none can be moved or left out
// alone. Motion vectors are parsed to keep the bit position right, but no prediction is formed
// from them. A 0 from a step ends the macroblock at once, with the state changed so far left in
// place.
constexpr u8 kFramePicture = 3;
// Code 2 means frame prediction in a frame picture only. In a field picture the same code is 16 x
// 8 prediction, so tests against kFrameMotion must look at the picture structure too.
constexpr u8 kFieldMotion = 1, kFrameMotion = 2, kDualPrime = 3;
constexpr int kMinCoefficient = -2048, kMaxCoefficient = 2047;

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

// Looks at a window of kVLCMaxLength bits without taking them, finds the matching entry and then
// takes just that code's length. The first bit of the stream is the window's top bit. `available`
// counts the real bits, so near the end of the data a code longer than what is left cannot match.
int CMPEGMacroblock::getVLC(const tVLCTable& table, const tVLC** entry) {
  u32 bits = 0;
  unsigned available = 0;
  if (!m_bits.peekBufferedBits(&bits, kVLCMaxLength, &available)) return 0;
  if (table.index) {
    // The codes are prefix-free, so the one the index names is the only
    // one that can match.
    const u8 slot = table.index->slots[bits >> (kVLCMaxLength - kVLCIndexBits)];
    // A slot holds the entry number plus one, so 0 means that the index has no code for these
    // leading bits and the linear search below decides.
    if (slot && table.entries[slot - 1].length <= available) {
      const tVLC& code = table.entries[slot - 1];
      if (!m_bits.skipBufferedBits(code.length)) return 0;
      *entry = &code;
      return 1;
    }
  }
  for (u32 i = 0; i < table.count; ++i) {
    const tVLC& code = table.entries[i];
    // The window is shifted down until only the code's own length remains: a 3-bit code is
    // compared with the top 3 bits.
    if (code.length <= available && bits >> (kVLCMaxLength - code.length) == code.code) {
      u32 taken = 0;
      if (!m_bits.readBufferedBits32(&taken, code.length)) return 0;
      *entry = &code;
      return 1;
    }
  }
  return 0;
}

void CMPEGMacroblock::resetDCPredictors() {
  // Precision 0 to 3 gives 128, 256, 512 or 1024, the middle of the DC range that getDCCoefficient
  // accepts. The mask keeps the shift within these four.
  const int16_t reset = int16_t(128 << (m_info.intraDCPrecision & 3));
  std::fill(std::begin(m_info.macroblock.dcPredictor), std::end(m_info.macroblock.dcPredictor), reset);
}

int CMPEGMacroblock::startSlice(u32 row, u8 quantiserScaleCode) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  if (row >= m_info.macroblockRows || quantiserScaleCode < 1 || quantiserScaleCode > 31) return 0;
  // The address starts on the row's first macroblock, not one before it, which would be -1 for row
  // 0. firstInSlice makes up for this: with 45 columns, row 2 starts at 90, and an increment of 1
  // gives 90 + 1 - 1 = 90.
  mb.previousAddress = row * m_info.macroblockColumns;
  mb.firstInSlice = 1;
  mb.quantiserScaleCode = quantiserScaleCode;
  // MPEG-1 has no scale type, so type 0 is forced whatever m_info holds.
  mb.quantiserScale = mpegQuantiserScale(quantiserScaleCode, m_info.version == 2 ? m_info.qScaleType : 0);
  resetDCPredictors();
  return 1;
}

// The 0 for an unknown format matters: getMacroblockData stops on it before getCodedBlockPattern
// subtracts 6 from the count.
unsigned CMPEGMacroblock::blockCount() const {
  switch (m_info.chromaFormat) {
    case 1:
      return 6;
    case 2:
      return 8;
    case 3:
      return 12;
    default:
      return 0;
  }
}

// ---- Macroblock

int CMPEGMacroblock::getIncrementValue(u32* increment) {
  // Escapes add up until an ordinary code ends the increment: two escapes and then a 5 give 33 +
  // 33 + 5 = 71. Stuffing adds nothing and is accepted in MPEG-1 only.
  u32 total = 0;
  for (;;) {
    const tVLC* code = nullptr;
    if (!getVLC(g_tableB1, &code)) return 0;
    if (code->first == kVLCEscape) {
      total += 33;
    } else if (code->first == kVLCStuffing) {
      if (m_info.version != 1) return 0;
    } else {
      *increment = total + u32(code->first);
      return 1;
    }
  }
}

int CMPEGMacroblock::getMacroblockType() {
  const tVLCTable* table = nullptr;
  // Each scalable mode has its own type tables. SNR scalability uses table B8 for all three
  // picture types, while spatial scalability has one table per type and also needs the picture's
  // own scalable extension.
  const bool spatial = m_info.hasScalableExtension && m_info.scalableMode == 1 && m_info.hasSpatialScalablePicture;
  const bool snr = m_info.hasScalableExtension && m_info.scalableMode == 2;
  switch (m_info.pictureCodingType) {
    case 1:
      table = spatial ? &g_tableB5 : snr ? &g_tableB8 : &g_tableB2;
      break;
    case 2:
      table = spatial ? &g_tableB6 : snr ? &g_tableB8 : &g_tableB3;
      break;
    case 3:
      table = spatial ? &g_tableB7 : snr ? &g_tableB8 : &g_tableB4;
      break;
    default:
      break;
  }
  const tVLC* code = nullptr;
  if (!table || !getVLC(*table, &code)) return 0;
  m_info.macroblock.type = u8(code->first);
  // This class comes from the type table and stands unless the type also announces a weight code,
  // in which case getWeightClass replaces it.
  m_info.macroblock.weightClass = u8(code->second);
  return 1;
}

int CMPEGMacroblock::getWeightClass() {
  // The class of each spatial_temporal_weight_code, by
  // spatial_temporal_weight_code_table_index 1 to 3; table 0 sends no code
  // and weighs both layers equally (class 1).
  static constexpr u8 kClasses[3][4] = {{3, 1, 3, 1}, {2, 1, 2, 1}, {2, 2, 3, 1}};
  tMPEGMacroblockState& mb = m_info.macroblock;
  if (!(mb.type & kMacroblockWeightCode)) return 1;
  const u8 index = m_info.weightTableIndex;
  if (index == 0) {
    mb.weightClass = 1;
    return 1;
  }
  u32 code = 0;
  // The index is checked before it is used as a row of kClasses. Index 1 with code 2 gives class
  // 3, and index 2 with code 2 gives class 2.
  if (index > 3 || !m_bits.readBufferedBits32(&code, 2)) return 0;
  mb.weightClass = kClasses[index - 1][code];
  return 1;
}

// Reads the optional weight code, motion type and DCT type, in that order, and derives the vector
// count and format from them. The weight class has to be known first, because it decides whether
// field prediction carries one vector or two.
int CMPEGMacroblock::getMacroblockModes() {
  tMPEGMacroblockState& mb = m_info.macroblock;
  if (!getWeightClass()) return 0;
  // MPEG-1 has no field pictures, so it is handled as a frame picture whatever the structure field
  // says.
  const bool framePicture = m_info.version != 2 || m_info.pictureStructure == kFramePicture;
  const bool motion = mb.type & (kMacroblockMotionForward | kMacroblockMotionBackward);
  // The type that holds when none is sent. Intra macroblocks with concealment vectors depend on it
  // too, since their type need not have a motion flag.
  mb.motionType = framePicture ? kFrameMotion : kFieldMotion;
  if (motion && m_info.version == 2 && (!framePicture || !m_info.framePredFrameDCT)) {
    u32 bits = 0;
    // The code 0 is reserved, so it is refused rather than taken as a motion type.
    if (!m_bits.readBufferedBits32(&bits, 2) || bits == 0) return 0;
    mb.motionType = u8(bits);
  }
  mb.dualPrime = mb.motionType == kDualPrime;
  // Two vectors for field prediction in a frame picture (one when weight
  // class 2 or 3 takes one field from the lower layer) and for 16 x 8
  // prediction (code 2) in a field picture.
  const bool bothFields = mb.motionType == kFieldMotion && mb.weightClass < 2;
  mb.motionVectorCount = u8(framePicture ? (bothFields ? 2 : 1) : (mb.motionType == 2 ? 2 : 1));
  mb.fieldFormat = !framePicture || mb.motionType != kFrameMotion;
  // Cleared first, so that a macroblock which sends no dct_type is stored as frame DCT and does
  // not inherit the previous one's value.
  mb.dctType = 0;
  if (m_info.version == 2 && framePicture && !m_info.framePredFrameDCT &&
      (mb.type & (kMacroblockIntra | kMacroblockPattern))) {
    u32 bit = 0;
    if (!m_bits.readBufferedBits32(&bit, 1)) return 0;
    mb.dctType = u8(bit);
  }
  return 1;
}

int CMPEGMacroblock::getMotionCode(int16_t* code) {
  const tVLC* entry = nullptr;
  if (!getVLC(g_tableB10, &entry)) return 0;
  u32 negative = 0;
  // A motion code of 0 has no sign bit; reading one would shift everything after it by a bit.
  if (entry->first && !m_bits.readBufferedBits32(&negative, 1)) return 0;
  *code = int16_t(negative ? -entry->first : entry->first);
  return 1;
}

int CMPEGMacroblock::getDMVector(int16_t* value) {
  const tVLC* entry = nullptr;
  // Unlike a motion code, the table value is used as it stands, with no sign bit after it.
  if (!getVLC(g_tableB11, &entry)) return 0;
  *value = entry->first;
  return 1;
}

// Reads both components of vector `r` in direction `s` (0 forward, 1 backward). Each is a motion
// code, then its residual, then in dual prime its small correction. The parts are interleaved by
// component, so they cannot be read in separate loops.
int CMPEGMacroblock::getMotionVector(unsigned r, unsigned s) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  for (unsigned t = 0; t < 2; ++t) {
    const u8 fCode = m_info.version == 2 ? m_info.fCode[s][t] : (s ? m_info.backwardFCode : m_info.forwardFCode);
    if (!getMotionCode(&mb.motionCode[r][s][t])) return 0;
    mb.motionResidual[r][s][t] = 0;
    // The residual has fCode - 1 bits and is sent only with a non-zero motion code: fCode 4 means
    // 3 bits, 0 to 7. The range check also keeps an fCode of 0 from turning into a huge bit count.
    if (fCode != 1 && mb.motionCode[r][s][t] != 0) {
      u32 residual = 0;
      if (fCode < 1 || fCode > 15 || !m_bits.readBufferedBits32(&residual, fCode - 1u)) return 0;
      mb.motionResidual[r][s][t] = u16(residual);
    }
    if (mb.dualPrime && !getDMVector(&mb.dmVector[t])) return 0;
  }
  return 1;
}

int CMPEGMacroblock::getMotionVectors(unsigned s) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  u32 select = 0;
  if (mb.motionVectorCount == 1) {
    // A single vector has a field select bit only in field format and outside dual prime. With two
    // vectors, each has its own select bit in front of it.
    if (mb.fieldFormat && !mb.dualPrime) {
      if (!m_bits.readBufferedBits32(&select, 1)) return 0;
      mb.fieldSelect[0][s] = u8(select);
    }
    return getMotionVector(0, s);
  }
  for (unsigned r = 0; r < 2; ++r) {
    if (!m_bits.readBufferedBits32(&select, 1) || !getMotionVector(r, s)) return 0;
    mb.fieldSelect[r][s] = u8(select);
  }
  return 1;
}

int CMPEGMacroblock::getCodedBlockPattern() {
  const tVLC* entry = nullptr;
  if (!getVLC(g_tableB9, &entry)) return 0;
  // Table B9 covers the six blocks of 4:2:0. The others follow as plain bits, 2 for 4:2:2 and 6
  // for 4:4:4.
  const unsigned extra = blockCount() - 6;
  u32 more = 0;
  if (extra && !m_bits.readBufferedBits32(&more, extra)) return 0;
  // The first block ends up in the highest bit. In 4:2:2, a table value of 32 with extra bits 01
  // gives 32 x 4 + 1 = 129, so blocks 0 and 7 are coded.
  m_info.macroblock.codedBlockPattern = u32(entry->first) << extra | more;
  return 1;
}

int CMPEGMacroblock::getMacroblockData() {
  tMPEGMacroblockState& mb = m_info.macroblock;
  const unsigned blocks = blockCount();
  const u32 columns = m_info.macroblockColumns;
  u32 increment = 0;
  // Zero columns are refused here because the address is divided by the column count below.
  if (!blocks || !columns || !getIncrementValue(&increment)) return 0;
  // An increment above 1 means skipped macroblocks, after which DC prediction starts afresh.
  if (increment > 1) resetDCPredictors();
  // Summed in 64 bits, so that a long run of escapes cannot wrap round to an address that looks
  // valid.
  const u64 address = u64(mb.previousAddress) + increment - (mb.firstInSlice ? 1 : 0);
  if (address >= u64(columns) * m_info.macroblockRows) return 0;
  // An MPEG-2 slice stays in its macroblock row.
  if (m_info.version == 2 && address / columns != mb.previousAddress / columns) return 0;
  mb.address = mb.previousAddress = u32(address);
  mb.firstInSlice = 0;
  mb.column = u32(address % columns);
  mb.row = u32(address / columns);
  mb.planeOffset = (u64(mb.row) * m_planes.stride + mb.column) * 16;

  if (!getMacroblockType() || !getMacroblockModes()) return 0;
  if (mb.type & kMacroblockQuant) {
    u32 code = 0;
    if (!m_bits.readBufferedBits32(&code, 5) || code == 0) return 0;
    // A new scale stays in force for the following macroblocks, until another one or the next
    // slice replaces it.
    mb.quantiserScaleCode = u8(code);
    mb.quantiserScale = mpegQuantiserScale(u8(code), m_info.version == 2 ? m_info.qScaleType : 0);
  }
  const bool intra = mb.type & kMacroblockIntra;
  // Concealment vectors belong to intra macroblocks and use the syntax of forward vectors. A
  // marker bit follows them and has to be taken before the coefficients.
  const bool concealment = intra && m_info.version == 2 && m_info.concealmentMotionVectors;
  if (((mb.type & kMacroblockMotionForward) || concealment) && !getMotionVectors(0)) return 0;
  if ((mb.type & kMacroblockMotionBackward) && !getMotionVectors(1)) return 0;
  u32 marker = 0;
  if (concealment && !m_bits.readBufferedBits32(&marker, 1)) return 0;
  mb.codedBlockPattern = 0;
  if ((mb.type & kMacroblockPattern) && !getCodedBlockPattern()) return 0;
  for (unsigned n = 0; n < blocks; ++n) mb.blockCoded[n] = intra || (mb.codedBlockPattern >> (blocks - 1 - n) & 1);
  // Each block finishes before the next is read, because they share one set of work arrays. Blocks
  // without coefficients run through the same steps.
  for (unsigned n = 0; n < blocks; ++n) {
    if (!getBlock(n)) return 0;
    invScan(n);
    invQuantisation();
    discretCosineTransformation(mb.dequantised, mb.samples);
    if (!setValuesInColorMatrices(n)) return 0;
  }
  return 1;
}

// ---- Block

int CMPEGMacroblock::getDCCoefficient(unsigned n, int* dc) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  const tVLC* entry = nullptr;
  if (!getVLC(n < 4 ? g_tableB12 : g_tableB13, &entry)) return 0;
  const unsigned size = unsigned(entry->first);
  int differential = 0;
  if (size) {
    u32 bits = 0;
    if (!m_bits.readBufferedBits32(&bits, size)) return 0;
    // A leading 0 bit marks a negative difference. With size 3, bits 101 give 5, and bits 010 give
    // 2 + 1 - 8 = -5.
    differential = bits < (1u << (size - 1)) ? int(bits) + 1 - (1 << size) : int(bits);
  }
  const unsigned component = componentOf(n);
  const int value = mb.dcPredictor[component] + differential;
  // The DC of an intra block lies in 0 to 2^(8 + precision) - 1.
  if (value < 0 || value >= 256 << (m_info.intraDCPrecision & 3)) return 0;
  // The predictor is per component, so the four luminance blocks build on one another and must be
  // decoded in order. It changes only once the value has passed the range check.
  mb.dcPredictor[component] = int16_t(value);
  *dc = value;
  return 1;
}

int CMPEGMacroblock::getEscapedLevel(int* level) {
  u32 bits = 0;
  if (m_info.version == 2) {
    // Twelve bits in two's complement: 4095 is -1. The mask refuses both 0 and 2048, which are not
    // allowed levels.
    if (!m_bits.readBufferedBits32(&bits, 12) || (bits & 0x7FF) == 0) return 0;
    *level = bits >= 2048 ? int(bits) - 4096 : int(bits);
    return 1;
  }
  if (!m_bits.readBufferedBits32(&bits, 8)) return 0;
  // 0 and 128 lead a second byte: levels 1 to 255 and -256 to -1 (-128
  // has no 8-bit form, as 128 marks the long one).
  if (bits == 0 || bits == 128) {
    u32 more = 0;
    if (!m_bits.readBufferedBits32(&more, 8)) return 0;
    *level = bits == 0 ? int(more) : int(more) - 256;
    return *level != 0;
  }
  *level = bits > 128 ? int(bits) - 256 : int(bits);
  return 1;
}

// At the end of a block, `run` and `level` are left untouched, so the caller must test `end`
// first. An escape carries a 6-bit run and a signed level, while the other codes are followed by a
// sign bit.
int CMPEGMacroblock::getCoefficient(const tVLCTable& table, int* run, int* level, bool* end) {
  const tVLC* entry = nullptr;
  if (!getVLC(table, &entry)) return 0;
  *end = entry->first == kVLCEndOfBlock;
  if (*end) return 1;
  u32 bits = 0;
  if (entry->first == kVLCEscape) {
    if (!m_bits.readBufferedBits32(&bits, 6)) return 0;
    *run = int(bits);
    return getEscapedLevel(level);
  }
  if (!m_bits.readBufferedBits32(&bits, 1)) return 0;
  *run = entry->first;
  *level = bits ? -entry->second : entry->second;
  return 1;
}

int CMPEGMacroblock::getBlock(unsigned n) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  std::memset(mb.scanned, 0, sizeof mb.scanned);
  // Zero is what an uncoded block leaves behind, so the later steps find no levels to handle.
  m_scannedEnd = 0;
  if (!mb.blockCoded[n]) return 1;
  const bool intra = mb.type & kMacroblockIntra;
  unsigned position = 0;
  if (intra) {
    int dc = 0;
    if (!getDCCoefficient(n, &dc)) return 0;
    mb.scanned[position++] = int16_t(dc);
  } else {
    // The first coefficient's own form: "1s" is run 0, level 1.
    u32 first = 0;
    // The two bits are looked at first and taken only if they are the short form. Elsewhere in
    // table B14 the bits 10 mean end of block, which cannot come first here, so the usual table
    // would misread them.
    if (!m_bits.getBufferedBits32(&first, 2)) return 0;
    if (first & 2) {
      if (!m_bits.readBufferedBits32(&first, 2)) return 0;
      mb.scanned[position++] = int16_t(first & 1 ? -1 : 1);
    }
  }
  m_scannedEnd = position;
  // Table B15 is used only for intra blocks of MPEG-2 pictures that ask for it.
  const tVLCTable& table = intra && m_info.version == 2 && m_info.intraVLCFormat ? g_tableB15 : g_tableB14;
  for (;;) {
    int run = 0, level = 0;
    bool end = false;
    if (!getCoefficient(table, &run, &level, &end)) return 0;
    // A non-intra block holds at least one coefficient.
    if (end) return position > 0;
    // The run counts the zeros before the level: from position 1, a run of 2 puts the level at 3
    // and leaves 4 as the next position. The check comes before the store, so 63 is the last
    // position written.
    position += unsigned(run);
    if (position > 63) return 0;
    mb.scanned[position++] = int16_t(level);
    m_scannedEnd = position;
  }
}

const u8* CMPEGMacroblock::scanOrder() const { return g_pucScan[m_info.version == 2 && m_info.alternateScan]; }

void CMPEGMacroblock::invScan(unsigned n) {
  tMPEGMacroblockState& mb = m_info.macroblock;
  const u8* const scan = scanOrder();
  std::memset(mb.raster, 0, sizeof mb.raster);
  for (unsigned i = 0; i < m_scannedEnd; ++i) mb.raster[scan[i]] = mb.scanned[i];
  const bool intra = mb.type & kMacroblockIntra;
  const bool ownChroma = n >= 4 && m_info.chromaFormat != 1;
  // Matrices 0 and 1 are intra and non-intra, 2 and 3 their chroma counterparts. Chroma has its
  // own only in 4:2:2 and 4:4:4; in 4:2:0 it shares those of luminance.
  const u8* matrix = m_info.matrices[(intra ? 0 : 1) + (ownChroma ? 2 : 0)];
  // The weights change only with the matrix, mostly once a picture.
  if (std::memcmp(mb.weightsFrom, matrix, sizeof mb.weightsFrom) != 0) {
    // Matrices are kept in the order of scan 0 even when the coefficients use the alternate scan,
    // hence the fixed 0. The copy is compared by content, so a matrix reloaded in the same place
    // is noticed.
    for (unsigned r = 0; r < 64; ++r) mb.weights[r] = matrix[g_pucInverseScan[0][r]];
    std::memcpy(mb.weightsFrom, matrix, sizeof mb.weightsFrom);
  }
}

// Turns the levels that invScan placed into coefficients, so it needs that call's raster and
// weights and the same m_scannedEnd.
void CMPEGMacroblock::invQuantisation() {
  tMPEGMacroblockState& mb = m_info.macroblock;
  const bool intra = mb.type & kMacroblockIntra;
  const int q = mb.quantiserScale;
  const u8* const scan = scanOrder();
  std::memset(mb.dequantised, 0, sizeof mb.dequantised);
  int sum = 0;
  // Only the scan positions that may hold levels: every rule leaves a 0
  // unchanged.
  for (unsigned i = 0; i < m_scannedEnd; ++i) {
    const unsigned r = scan[i];
    const int level = mb.raster[r];
    if (!level) continue;
    int value = 0;
    if (intra && r == 0) {
      // The DC has its own multiplier and takes neither weight nor quantiser scale: 128 x 8 =
      // 1024.
      value = m_info.intraDCMultiplier * level;
    } else if (intra) {
      value = level * mb.weights[r] * q / 16;
    } else {
      // The sign term moves the result half a step away from zero. Level -2 with weight 16 and
      // scale 6 gives -5 x 96 / 32 = -15.
      value = (2 * level + sign(level)) * mb.weights[r] * q / 32;
    }
    // In MPEG-1, even values move one toward zero, 12 to 11 and -12 to -11. The intra DC is
    // exempt.
    if (m_info.version == 1 && value % 2 == 0 && value && !(intra && r == 0)) value -= sign(value);
    value = std::clamp(value, kMinCoefficient, kMaxCoefficient);
    mb.dequantised[r] = int16_t(value);
    sum += value;
  }
  // MPEG-2 wants the sum of the clamped coefficients to be odd, so an even sum flips the lowest
  // bit of the last one: 4 becomes 5, and 5 becomes 4.
  if (m_info.version == 2 && sum % 2 == 0) mb.dequantised[63] = int16_t(mb.dequantised[63] ^ 1);
}

void CMPEGMacroblock::discretCosineTransformation(const int16_t coefficients[64], int16_t samples[64]) {
  // The table by coefficient, so that each coefficient adds one contiguous
  // row (which the compiler vectorises); the integer sums are the same.
  struct tByCoefficient {
    int16_t rows[64][64];
  };
  static const tByCoefficient table = [] {
    tByCoefficient made{};
    for (unsigned s = 0; s < 64; ++s) {
      for (unsigned c = 0; c < 64; ++c) made.rows[c][s] = g_psValuesIDCT[s][c];
    }
    return made;
  }();
  int sums[64] = {};
  // All 64 coefficients are visited, not just the scanned ones, because mismatch control may have
  // set the last.
  for (unsigned c = 0; c < 64; ++c) {
    if (!coefficients[c]) continue;
    const int16_t* const row = table.rows[c];
    for (unsigned s = 0; s < 64; ++s) sums[s] += coefficients[c] * row[s];
  }
  for (unsigned s = 0; s < 64; ++s) samples[s] = int16_t(std::clamp(sums[s] / 10000, -32768, 32767));
}

int16_t* CMPEGMacroblock::planeOf(unsigned n) const {
  const unsigned component = componentOf(n);
  return component == 0 ? m_planes.luminance : component == 1 ? m_planes.blue : m_planes.red;
}

int CMPEGMacroblock::setValuesInColorMatrices(unsigned n) {
  const tMPEGMacroblockState& mb = m_info.macroblock;
  const u64 stride = m_planes.stride;
  // The macroblock's 16 x 16 area lies inside the planes.
  if (mb.planeOffset + 15 * stride + 16 > stride * m_planes.lines || mb.column * 16 + 16 > stride) return 0;
  int16_t* const area = planeOf(n) + mb.planeOffset;
  // Where sample (x, y) of the block goes: its left and top in the area,
  // its step between samples and between rows, and how many copies it
  // fills across and down.
  unsigned left = 0, top = 0, across = 1, down = 1, rowStep = 1;
  if (n < 4) {
    if (mb.dctType) {
      if (n >= 2) return 1;  // the bottom field is not shown
      left = n * 8, rowStep = 2, down = 2;
    } else {
      left = n % 2 * 8, top = n / 2 * 8;
    }
  } else if (m_info.chromaFormat == 1) {
    // In 4:2:0, each chroma sample fills a 2 x 2 square, so one 8 x 8 block covers the whole area.
    across = 2, down = 2, rowStep = 2;
  } else if (m_info.chromaFormat == 2) {
    // In 4:2:2, chroma is halved across only: blocks 4 and 5 fill the upper half, 6 and 7 the
    // lower.
    across = 2, top = (n - 4) / 2 * 8;
  } else {
    const unsigned pair = (n - 4) / 2;  // 0 to 3: (0, 0), (0, 8), (8, 0), (8, 8)
    // In 4:4:4, chroma blocks go down before across: block 6 is pair 1, at left 0 and top 8, and
    // block 8 is pair 2, at left 8 and top 0.
    left = pair / 2 * 8, top = pair % 2 * 8;
  }
  for (unsigned y = 0; y < 8; ++y) {
    const int16_t* const row = mb.samples + y * 8;
    for (unsigned dy = 0; dy < down; ++dy) {
      int16_t* const line = area + (top + y * rowStep + dy) * stride + left;
      // `across` is 1 or 2.
      if (across == 1) {
        std::memcpy(line, row, 8 * sizeof *row);
      } else {
        for (unsigned x = 0; x < 8; ++x) line[2 * x] = line[2 * x + 1] = row[x];
      }
    }
  }
  return 1;
}
