// CCITT fax decoding (see CCITTDecode.h): the code tables are built at
// compile time from the code lists of T.4, each code filling every 13-bit
// pattern it prefixes; a code that would overlap another stops the build,
// so the lists are known to be prefix-free.

#include "CCITTDecode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct tCodeWord {
  u16 code;
  u8 bits;
  u16 run;
};

constexpr tCodeWord kWhiteCodes[] = {
    {0x35, 8, 0},    {0x07, 6, 1},    {0x07, 4, 2},    {0x08, 4, 3},    {0x0B, 4, 4},    {0x0C, 4, 5},
    {0x0E, 4, 6},    {0x0F, 4, 7},    {0x13, 5, 8},    {0x14, 5, 9},    {0x07, 5, 10},   {0x08, 5, 11},
    {0x08, 6, 12},   {0x03, 6, 13},   {0x34, 6, 14},   {0x35, 6, 15},   {0x2A, 6, 16},   {0x2B, 6, 17},
    {0x27, 7, 18},   {0x0C, 7, 19},   {0x08, 7, 20},   {0x17, 7, 21},   {0x03, 7, 22},   {0x04, 7, 23},
    {0x28, 7, 24},   {0x2B, 7, 25},   {0x13, 7, 26},   {0x24, 7, 27},   {0x18, 7, 28},   {0x02, 8, 29},
    {0x03, 8, 30},   {0x1A, 8, 31},   {0x1B, 8, 32},   {0x12, 8, 33},   {0x13, 8, 34},   {0x14, 8, 35},
    {0x15, 8, 36},   {0x16, 8, 37},   {0x17, 8, 38},   {0x28, 8, 39},   {0x29, 8, 40},   {0x2A, 8, 41},
    {0x2B, 8, 42},   {0x2C, 8, 43},   {0x2D, 8, 44},   {0x04, 8, 45},   {0x05, 8, 46},   {0x0A, 8, 47},
    {0x0B, 8, 48},   {0x52, 8, 49},   {0x53, 8, 50},   {0x54, 8, 51},   {0x55, 8, 52},   {0x24, 8, 53},
    {0x25, 8, 54},   {0x58, 8, 55},   {0x59, 8, 56},   {0x5A, 8, 57},   {0x5B, 8, 58},   {0x4A, 8, 59},
    {0x4B, 8, 60},   {0x32, 8, 61},   {0x33, 8, 62},   {0x34, 8, 63},   {0x1B, 5, 64},   {0x12, 5, 128},
    {0x17, 6, 192},  {0x37, 7, 256},  {0x36, 8, 320},  {0x37, 8, 384},  {0x64, 8, 448},  {0x65, 8, 512},
    {0x68, 8, 576},  {0x67, 8, 640},  {0xCC, 9, 704},  {0xCD, 9, 768},  {0xD2, 9, 832},  {0xD3, 9, 896},
    {0xD4, 9, 960},  {0xD5, 9, 1024}, {0xD6, 9, 1088}, {0xD7, 9, 1152}, {0xD8, 9, 1216}, {0xD9, 9, 1280},
    {0xDA, 9, 1344}, {0xDB, 9, 1408}, {0x98, 9, 1472}, {0x99, 9, 1536}, {0x9A, 9, 1600}, {0x18, 6, 1664},
    {0x9B, 9, 1728},
};

constexpr tCodeWord kBlackCodes[] = {
    {0x37, 10, 0},    {0x02, 3, 1},     {0x03, 2, 2},     {0x02, 2, 3},     {0x03, 3, 4},     {0x03, 4, 5},
    {0x02, 4, 6},     {0x03, 5, 7},     {0x05, 6, 8},     {0x04, 6, 9},     {0x04, 7, 10},    {0x05, 7, 11},
    {0x07, 7, 12},    {0x04, 8, 13},    {0x07, 8, 14},    {0x18, 9, 15},    {0x17, 10, 16},   {0x18, 10, 17},
    {0x08, 10, 18},   {0x67, 11, 19},   {0x68, 11, 20},   {0x6C, 11, 21},   {0x37, 11, 22},   {0x28, 11, 23},
    {0x17, 11, 24},   {0x18, 11, 25},   {0xCA, 12, 26},   {0xCB, 12, 27},   {0xCC, 12, 28},   {0xCD, 12, 29},
    {0x68, 12, 30},   {0x69, 12, 31},   {0x6A, 12, 32},   {0x6B, 12, 33},   {0xD2, 12, 34},   {0xD3, 12, 35},
    {0xD4, 12, 36},   {0xD5, 12, 37},   {0xD6, 12, 38},   {0xD7, 12, 39},   {0x6C, 12, 40},   {0x6D, 12, 41},
    {0xDA, 12, 42},   {0xDB, 12, 43},   {0x54, 12, 44},   {0x55, 12, 45},   {0x56, 12, 46},   {0x57, 12, 47},
    {0x64, 12, 48},   {0x65, 12, 49},   {0x52, 12, 50},   {0x53, 12, 51},   {0x24, 12, 52},   {0x37, 12, 53},
    {0x38, 12, 54},   {0x27, 12, 55},   {0x28, 12, 56},   {0x58, 12, 57},   {0x59, 12, 58},   {0x2B, 12, 59},
    {0x2C, 12, 60},   {0x5A, 12, 61},   {0x66, 12, 62},   {0x67, 12, 63},   {0x0F, 10, 64},   {0xC8, 12, 128},
    {0xC9, 12, 192},  {0x5B, 12, 256},  {0x33, 12, 320},  {0x34, 12, 384},  {0x35, 12, 448},  {0x6C, 13, 512},
    {0x6D, 13, 576},  {0x4A, 13, 640},  {0x4B, 13, 704},  {0x4C, 13, 768},  {0x4D, 13, 832},  {0x72, 13, 896},
    {0x73, 13, 960},  {0x74, 13, 1024}, {0x75, 13, 1088}, {0x76, 13, 1152}, {0x77, 13, 1216}, {0x52, 13, 1280},
    {0x53, 13, 1344}, {0x54, 13, 1408}, {0x55, 13, 1472}, {0x5A, 13, 1536}, {0x5B, 13, 1600}, {0x64, 13, 1664},
    {0x65, 13, 1728},
};

// Make-up codes of both colours.
constexpr tCodeWord kSharedMakeUpCodes[] = {
    {0x08, 11, 1792}, {0x0C, 11, 1856}, {0x0D, 11, 1920}, {0x12, 12, 1984}, {0x13, 12, 2048},
    {0x14, 12, 2112}, {0x15, 12, 2176}, {0x16, 12, 2240}, {0x17, 12, 2304}, {0x1C, 12, 2368},
    {0x1D, 12, 2432}, {0x1E, 12, 2496}, {0x1F, 12, 2560},
};

constexpr tCodeWord kEOLCode = {0x001, 12, 0};

constexpr void fill(tCCITTCodeTable& table, const tCodeWord& word, u8 kind) {
  const unsigned spare = kccittLookupBits - word.bits;
  const unsigned first = unsigned(word.code) << spare;
  for (unsigned i = 0; i < (1u << spare); ++i) {
    tCCITTCode& entry = table.entries[first + i];
    // Throwing in a constant expression stops the build: two codes overlap.
    if (entry.bits != 0) throw "overlapping codes";
    entry = tCCITTCode{word.run, word.bits, kind};
  }
}

template <size_t kCount>
constexpr tCCITTCodeTable buildTable(const tCodeWord (&codes)[kCount]) {
  tCCITTCodeTable table{};
  for (const tCodeWord& word : codes) fill(table, word, word.run < 64 ? kccittTerminating : kccittMakeUp);
  for (const tCodeWord& word : kSharedMakeUpCodes) fill(table, word, kccittMakeUp);
  fill(table, kEOLCode, kccittEOL);
  return table;
}

// ---- Rows

void setBits(u8* row, u32 start, u32 end) {
  if (start >= end) return;
  u32 first = start >> 3;
  const u32 last = (end - 1) >> 3;
  const u8 head = u8(0xFF >> (start & 7));
  const u8 tail = u8(0xFF << (7 - ((end - 1) & 7)));
  if (first == last) {
    row[first] |= head & tail;
    return;
  }
  row[first++] |= head;
  if (last > first) std::memset(row + first, 0xFF, last - first);
  row[last] |= tail;
}

u32 rowBytesOf(u32 columns) { return (columns + 7) / 8; }

// ---- Two-dimensional modes

enum class tMode { kPass, kHorizontal, kVertical, kEOL, kEnd };

struct tModeCode {
  tMode mode;
  int delta;
  unsigned bits;
};

// The mode code at `position`, by its first 7 bits.
tModeCode modeAt(const CCCITTBits& bits, u64 position) {
  const u32 code = bits.peek(7, position);
  if (code & 0x40) return {tMode::kVertical, 0, 1};
  if (code >= 0x30) return {tMode::kVertical, 1, 3};
  if (code >= 0x20) return {tMode::kVertical, -1, 3};
  if (code >= 0x10) return {tMode::kHorizontal, 0, 3};
  if (code >= 0x08) return {tMode::kPass, 0, 4};
  if (code >= 0x06) return {tMode::kVertical, 2, 6};
  if (code >= 0x04) return {tMode::kVertical, -2, 6};
  if (code == 0x03) return {tMode::kVertical, 3, 7};
  if (code == 0x02) return {tMode::kVertical, -3, 7};
  if (code == 0 && bits.peek(12, position) == 1) return {tMode::kEOL, 0, 12};
  // 0000001 opens an extension, which is not decoded.
  return {tMode::kEnd, 0, 0};
}

// Decodes the two runs of a horizontal mode; false when a code has none.
bool decodeHorizontal(const CCCITTBits& bits, u64* position, tCCITTG4State* state) {
  for (int i = 0; i < 2; ++i) {
    int64 run = 0;
    TIFFdecodeHuffman(bits, position, state->color ? gBlackTable : gWhiteTable, &run);
    if (run < 0) return false;
    T6setA0(state, std::max<int64>(state->a0, 0) + run);
  }
  return true;
}

// Decodes one row; false when decoding ends.
bool decodeG4Row(const CCCITTBits& bits, u64* position, tCCITTG4State* state) {
  while (!state->rowComplete()) {
    if (*position >= bits.bitCount()) return false;
    const tModeCode code = modeAt(bits, *position);
    *position += code.bits;
    switch (code.mode) {
      case tMode::kVertical:
        state->findB1();
        T6vertical(state, code.delta);
        break;
      case tMode::kPass:
        state->findB1();
        state->a0 = state->b2;
        break;
      case tMode::kHorizontal:
        if (!decodeHorizontal(bits, position, state)) return false;
        break;
      case tMode::kEOL:
        // Two EOLs in a row end the block.
        return bits.peek(12, *position) != 1;
      case tMode::kEnd:
        return false;
    }
  }
  return true;
}

}  // namespace

constinit const tCCITTCodeTable gWhiteTable = buildTable(kWhiteCodes);
constinit const tCCITTCodeTable gBlackTable = buildTable(kBlackCodes);

void TIFFdecodeHuffman(const CCCITTBits& bytes, u64* bitPosition, const tCCITTCodeTable& codeTree, int64* runLength) {
  int64 run = 0;
  for (;;) {
    const tCCITTCode& code = codeTree.entries[bytes.peek(kccittLookupBits, *bitPosition)];
    if (code.kind == kccittEOL) {
      *bitPosition += code.bits;
      *runLength = kccittNoRunEOL;
      return;
    }
    if (code.kind == kccittInvalid || *bitPosition >= bytes.bitCount()) {
      *bitPosition += 1;
      *runLength = kccittNoRunInvalid;
      return;
    }
    *bitPosition += code.bits;
    run += code.run;
    if (code.kind == kccittTerminating) {
      *runLength = run;
      return;
    }
  }
}

namespace {

// Sentinels after a reference row: b1 and b2 are always found.
constexpr u32 kSentinels = 4;

}  // namespace

tCCITTG4State::tCCITTG4State(u32 columns, u8* row)
    : columns(columns), row(row), reference(u64(columns) + 2 + kSentinels, columns), current(reference.size()) {
  // The row above the first is white: no changing element.
  referenceCount = kSentinels;
}

void tCCITTG4State::nextRow(u8* nextRowBytes) {
  std::fill_n(current.begin() + currentCount, kSentinels, columns);
  reference.swap(current);
  referenceCount = currentCount + kSentinels;
  currentCount = 0;
  row = nextRowBytes;
  a0 = -1;
  color = 0;
  b1Index = 0;
}

void tCCITTG4State::findB1() {
  size_t i = b1Index;
  // a0 may lie left of the last b1 after a vertical mode to the left.
  while (i > 0 && int64(reference[i - 1]) > a0) --i;
  while (int64(reference[i]) <= a0 && i + 3 < referenceCount) ++i;
  // Elements at even indexes change to black, at odd ones to white.
  if ((i & 1) != color) ++i;
  b1Index = i;
  b1 = reference[i];
  b2 = reference[i + 1];
}

void T6setA0(tCCITTG4State* state, int64 position) {
  const u32 last = state->currentCount ? state->current[state->currentCount - 1] : 0;
  const u32 at = u32(std::clamp<int64>(position, last, state->columns));
  if (state->color) setBits(state->row, last, at);
  if (state->currentCount < state->columns + 2) state->current[state->currentCount++] = at;
  state->a0 = at;
  state->color ^= 1;
}

void T6vertical(tCCITTG4State* state, int delta) { T6setA0(state, int64(state->b1) + delta); }

void ccittDecodeGroup4(const CCCITTBits& bits, u32 columns, u32 rows, u8* out) {
  const u32 rowBytes = rowBytesOf(columns);
  tCCITTG4State state(columns, out);
  u64 position = 0;
  for (u32 y = 0; y < rows; ++y) {
    if (y > 0) state.nextRow(out + u64(y) * rowBytes);
    const bool more = decodeG4Row(bits, &position, &state);
    if (state.color && state.rowComplete()) T6setA0(&state, columns);
    if (!more) return;
  }
}

void ccittDecodeGroup3(const CCCITTBits& bits, u32 columns, u32 rows, u8* out) {
  const u32 rowBytes = rowBytesOf(columns);
  u64 rowStart = 0;
  for (u32 y = 0; y < rows && rowStart < bits.bitCount(); ++y) {
    u8* row = out + u64(y) * rowBytes;
    // The row's EOL: decoding starts after its closing 1 bit.
    u64 position = rowStart + 32;
    for (u64 bit = rowStart; bit < rowStart + 32; ++bit) {
      if (bits.peek(1, bit)) {
        position = bit + 1;
        break;
      }
    }
    u32 x = 0;
    u32 color = 0;
    while (x < columns && position < bits.bitCount()) {
      int64 run = 0;
      TIFFdecodeHuffman(bits, &position, color ? gBlackTable : gWhiteTable, &run);
      if (run < 0) {
        if (x == 0 && color == 0) continue;
        break;
      }
      const u32 end = u32(std::min<int64>(int64(x) + run, columns));
      if (color) setBits(row, x, end);
      x = end;
      color ^= 1;
    }
    rowStart = (position + 7) & ~u64(7);
  }
}
