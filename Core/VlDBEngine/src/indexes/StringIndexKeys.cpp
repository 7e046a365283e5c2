#include "indexes/StringIndexKeys.h"

#include <iterator>

#include "CXString.h"

namespace {

struct tBreakRange {
  u16 first;
  u16 last;
};

// Ascending, inclusive.
constexpr tBreakRange kWordBreaks[] = {
    {0x0000, 0x002F},  // controls, space and punctuation before the digits
    {0x003A, 0x0040},  // punctuation between digits and capitals
    {0x005B, 0x0060},  // punctuation between capitals and small letters
    {0x007B, 0x007E},  // punctuation after the small letters
    {0x00A1, 0x00BF},  // Latin-1 punctuation and symbols
    {0x00D7, 0x00D7},  // multiplication sign
    {0x00F7, 0x00F7},  // division sign
    {0x01C0, 0x01C3},  // click letters
    {0x2000, 0x200B},  // spaces
    {0x2010, 0x2029},  // dashes, quotation marks, bullets, line and paragraph separators
    {0x2030, 0x2046},  // per-mille signs, primes, other general punctuation
    {0x207A, 0x207E},  // superscript signs and parentheses
    {0x208A, 0x208E},  // subscript signs and parentheses
    {0x20A0, 0x20AC},  // currency signs
    {0x2122, 0x2122},  // trade mark sign
    {0x2190, 0x21EA},  // arrows
    {0x2200, 0x22F1},  // mathematical operators
    {0x2300, 0x237A},  // technical symbols
    {0x2400, 0x2424},  // control pictures
    {0x2440, 0x244A},  // optical character recognition symbols
    {0x2600, 0x27BE},  // miscellaneous symbols and dingbats
    {0x3000, 0x303F},  // CJK symbols and punctuation
};

// The table's answer for the Latin-1 units, where most text lies, one bit
// a unit, so that cutting such text into words takes no walk of the table.
struct tLatin1Breaks {
  u64 bits[4];
};

constexpr tLatin1Breaks latin1Breaks() {
  tLatin1Breaks breaks = {};
  for (const tBreakRange& range : kWordBreaks) {
    for (u32 c = range.first; c <= range.last && c < 256; ++c) breaks.bits[c / 64] |= u64(1) << (c % 64);
  }
  return breaks;
}

constexpr tLatin1Breaks kLatin1Breaks = latin1Breaks();

}  // namespace

u32 CStringIndexKeys::mapIsoStrToKey(const u16* chars, u32 count, unsigned char* out, u32 size) const {
  const u32 units = (u64(count) * 2 < size ? count * 2 : size) / 2;
  for (u32 i = 0; i < units; ++i) {
    const u16 c = m_sortMap ? m_sortMap->map(chars[i]) : chars[i];
    out[2 * i] = u8(c >> 8);
    out[2 * i + 1] = u8(c);
  }
  return units * 2;
}

void CStringIndexKeys::mapKeyToIsoStr(const unsigned char* key, u32 bytes, CXString* out) {
  const u32 units = bytes / 2;
  if (units == 0) {
    *out = CXString();
    return;
  }
  unsigned short* buffer = nullptr;
  if (!out->getUCharPtrReadWrite(&buffer, units)) return;
  for (u32 i = 0; i < units; ++i) buffer[i] = u16((key[2 * i] << 8) | key[2 * i + 1]);
  out->releaseUCharPtrReadWrite(units);
}

int CStringIndexKeys::isWordBreakChar(u16 c) {
  if (c < 256) return int((kLatin1Breaks.bits[c / 64] >> (c % 64)) & 1);
  for (const tBreakRange& range : kWordBreaks) {
    if (c < range.first) return 0;
    if (c <= range.last) return 1;
  }
  return 0;
}

int CStringIndexKeys::getNextWord(const u16* text, u32 length, u32* position, u32* start, u32* wordLength) {
  u32 p = *position;
  if (p >= length) return 0;
  *start = p;
  if (isWordBreakChar(text[p])) {
    ++p;
  } else {
    while (p < length && !isWordBreakChar(text[p])) ++p;
  }
  *wordLength = p - *start;
  *position = p;
  return 1;
}
