// The UTF-8 codec of CXString (CXStringUTF8.h).

#include "CXStringUTF8.h"

#include <cassert>
#include <cstring>

namespace {

constexpr u16 kReplacement = 0xFFFD;
constexpr u64 kHighBits = 0x8080808080808080ull;
constexpr u64 kLowBits = 0x0101010101010101ull;
constexpr unsigned char kLF = '\n';

// Copies the ASCII bytes from bytes[*in] on, each its own unit, eight at a
// time while a whole word of them is left, and stops at the first other
// byte or at `count`. Sets *lineFeed when one of them is an LF.
void copyAscii(const unsigned char* bytes, u32 count, u32* in, u16* units, u32* out, bool* lineFeed) {
  u32 i = *in, o = *out;
  u64 lineFeeds = 0;  // the high bit of each byte that was an LF
  for (u64 word = 0; count - i >= sizeof word; i += sizeof word, o += sizeof word) {
    std::memcpy(&word, bytes + i, sizeof word);
    if (word & kHighBits) break;
    const u64 apart = word ^ (kLowBits * kLF);  // a zero byte where an LF was
    lineFeeds |= (apart - kLowBits) & ~apart & kHighBits;
    for (u32 k = 0; k < sizeof word; ++k) units[o + k] = bytes[i + k];
  }
  for (; i < count && bytes[i] < 0x80; ++i, ++o) {
    units[o] = bytes[i];
    lineFeeds |= bytes[i] == kLF;
  }
  *lineFeed = *lineFeed || lineFeeds != 0;
  *in = i;
  *out = o;
}

// Trail bytes by lead byte, in blocks of 64, then of 8 and 4 above F0.
u32 trailBytesOf(unsigned char lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// What the accumulation gives for each length's marker byte followed by
// trail bytes 80, wrapping at 32 bits.
constexpr u32 kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

}  // namespace

u32 utf8Decode(const unsigned char* bytes, u32 count, u16* units) {
  bool lineFeed = false;
  return utf8Decode(bytes, count, units, &lineFeed);
}

u32 utf8Decode(const unsigned char* bytes, u32 count, u16* units, bool* lineFeed) {
  *lineFeed = false;
  u32 in = 0;
  if (count > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) in = 3;
  u32 out = 0;
  while (in < count) {
    // Most text is runs of ASCII.
    copyAscii(bytes, count, &in, units, &out, lineFeed);
    if (in == count) break;
    const u32 trail = trailBytesOf(bytes[in]);
    if (trail >= count - in) break;  // the sequence runs past the input
    u32 value = 0;
    for (u32 i = 0; i <= trail; ++i) value = (value << 6) + bytes[in + i];
    in += trail + 1;
    value -= kOffsets[trail];
    if (value <= 0xFFFF) {
      // An overlong form of LF is one too.
      *lineFeed = *lineFeed || value == kLF;
      units[out++] = u16(value);
    } else if (value > 0x10FFFF) {
      units[out++] = kReplacement;
    } else {
      value -= 0x10000;
      units[out++] = u16(0xD800 + (value >> 10));
      units[out++] = u16(0xDC00 + (value & 0x3FF));
    }
  }
  assert(out <= count);
  return out;
}

namespace {

bool isHighSurrogate(u16 unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(u16 unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point that starts at units[i] and how many units it takes: a
// valid surrogate pair is one character; a lone surrogate becomes U+FFFD.
u32 codePointAt(const u16* units, u32 count, u32 i, u32* taken) {
  const u16 unit = units[i];
  *taken = 1;
  if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
    *taken = 2;
    return 0x10000 + ((u32(unit) - 0xD800) << 10) + (u32(units[i + 1]) - 0xDC00);
  }
  if (isHighSurrogate(unit) || isLowSurrogate(unit)) return kReplacement;
  return unit;
}

u32 encodedLengthOf(u32 codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

}  // namespace

u64 utf8EncodedLength(const u16* units, u32 count) {
  u64 length = 0;
  for (u32 i = 0, taken; i < count; i += taken) length += encodedLengthOf(codePointAt(units, count, i, &taken));
  return length;
}

u32 utf8Encode(const u16* units, u32 count, char* buffer, u32 size) {
  assert(size > 0);
  unsigned char* out = reinterpret_cast<unsigned char*>(buffer);
  u32 used = 0;
  for (u32 i = 0, taken; i < count; i += taken) {
    const u32 c = codePointAt(units, count, i, &taken);
    const u32 length = encodedLengthOf(c);
    if (length >= size - used) break;  // no room for the character and the NUL
    switch (length) {
      case 1:
        out[used++] = u8(c);
        break;
      case 2:
        out[used++] = u8(0xC0 | (c >> 6));
        out[used++] = u8(0x80 | (c & 0x3F));
        break;
      case 3:
        out[used++] = u8(0xE0 | (c >> 12));
        out[used++] = u8(0x80 | ((c >> 6) & 0x3F));
        out[used++] = u8(0x80 | (c & 0x3F));
        break;
      default:
        out[used++] = u8(0xF0 | (c >> 18));
        out[used++] = u8(0x80 | ((c >> 12) & 0x3F));
        out[used++] = u8(0x80 | ((c >> 6) & 0x3F));
        out[used++] = u8(0x80 | (c & 0x3F));
    }
  }
  out[used] = 0;
  return used;
}
