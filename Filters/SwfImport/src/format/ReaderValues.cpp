// The SWF reader's primitive and structured values.

#include "ReaderValues.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Reads bytes, bit fields and the structures made of them from the reader's current position. Bit
// reads take a byte at a time into bitBuffer and use it from the top bit down, while whole-byte
// reads first call byteAlign and so start at the next full byte. The structures align once at
// their start and then read bit fields back to back; their unused last bits stay in the buffer
// until the next aligned read drops them.
constexpr unsigned kStringStep = 256;

// Whole 16.16 fixed-point factors to 22.10, rounded half up.
int32_t fixed16ToFixed10(int32_t value) {
  // 65536 (1.0) gives 1024 and 98304 (1.5) gives 1536. Adding 0.5 before floor sends halves
  // upwards for both signs: 32 gives 1, -32 gives 0.
  return static_cast<int32_t>(std::floor(static_cast<double>(value) / 65536.0 * 1024.0 + 0.5));
}

// The escape a string stores for byte c, or 0 when c stands as it is.
char escapeOf(int c) {
  switch (c) {
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

}  // namespace

// Multiplies before dividing to keep the fraction: 20 twips give 1024, 1 twip gives 51 and -1
// gives -51. The 64-bit parameter matters, as from 2097152 twips on the product no longer fits 32
// signed bits.
int32_t dd_twipsToUnits(int64_t twips) { return static_cast<int32_t>(twips * 1024 / 20); }

// The partly used byte was already taken from bytes when its bits were loaded, so clearing the
// count is enough to move on to the next one.
void byteAlign(_ddReader* reader) {
  reader->bitBuffer = 0;
  reader->bitCount = 0;
}

uint8_t readUInt8(_ddReader* reader) {
  byteAlign(reader);
  return reader->bytes.readU8();
}

int8_t readSInt8(_ddReader* reader) { return static_cast<int8_t>(readUInt8(reader)); }

uint16_t readUInt16(_ddReader* reader) {
  byteAlign(reader);
  return reader->bytes.readLE16();
}

int16_t readSInt16(_ddReader* reader) { return static_cast<int16_t>(readUInt16(reader)); }

uint32_t readUInt32(_ddReader* reader) {
  byteAlign(reader);
  return reader->bytes.readLE32();
}

int32_t readSInt32(_ddReader* reader) { return static_cast<int32_t>(readUInt32(reader)); }

double readDouble(_ddReader* reader) {
  // The high word comes first although each word is little-endian in itself: 1.0 is stored as 00
  // 00 F0 3F 00 00 00 00. Two statements fix the order of the reads.
  const uint64_t high = readUInt32(reader);
  const uint64_t low = readUInt32(reader);
  const uint64_t bits = high << 32 | low;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Answers -1 at the end of the bytes, which sets it apart from a zero byte; readString stops at
// either.
int getChar(_ddReader* reader) {
  byteAlign(reader);
  if (reader->bytes.left() == 0) return -1;
  return reader->bytes.readU8();
}

// Answers a logged, terminated string that the caller frees. A string cut off by the end of the
// tag is kept as far as it goes. When memory runs out the answer is null and the position stays
// inside the string.
char* readString(_ddReader* reader) {
  _MemoryIO* io = reader->memoryIO;
  unsigned capacity = kStringStep;
  auto* text = static_cast<char*>(io->loggedMalloc(capacity, io));
  if (text == nullptr) return nullptr;
  unsigned size = 0;
  for (int c = getChar(reader); c > 0; c = getChar(reader)) {
    // Room for an escape's two characters and the terminator.
    if (size + 3 > capacity) {
      auto* grown = static_cast<char*>(io->loggedRealloc(text, capacity + kStringStep, io));
      if (grown == nullptr) {
        io->loggedFree(text, io);
        return nullptr;
      }
      text = grown;
      capacity += kStringStep;
    }
    const char escape = escapeOf(c);
    if (escape != 0) {
      text[size++] = '\\';
      text[size++] = escape;
    } else {
      text[size++] = static_cast<char>(c);
    }
  }
  text[size] = '\0';
  return text;
}

uint32_t readRGB(_ddReader* reader) {
  const uint32_t r = readUInt8(reader);
  const uint32_t g = readUInt8(reader);
  const uint32_t b = readUInt8(reader);
  return r << 24 | g << 16 | b << 8 | 0xFF;
}

uint32_t readRGBA(_ddReader* reader) {
  const uint32_t rgb = readRGB(reader);
  return (rgb & 0xFFFFFF00u) | readUInt8(reader);
}

// Allocates for what is left rather than for n, so a false length cannot ask for a huge block: n =
// 1000 with 40 bytes left gives a 40-byte block and *got = 40. At least one byte is allocated,
// which keeps an empty block distinct from a failed one.
unsigned char* readBlock(_ddReader* reader, uint32_t n, uint32_t* got) {
  byteAlign(reader);
  const uint32_t left = reader->bytes.left() < n ? static_cast<uint32_t>(reader->bytes.left()) : n;
  _MemoryIO* io = reader->memoryIO;
  auto* block = static_cast<unsigned char*>(io->loggedMalloc(left > 0 ? left : 1, io));
  if (block != nullptr) reader->bytes.copyBytes(block, left);
  if (got != nullptr) *got = block != nullptr ? left : 0;
  return block;
}

// The buffer must hold n bytes and is always filled: with n = 8 and 5 bytes left, the last 3
// become zero.
void readBlockIntoBuffer(_ddReader* reader, uint32_t n, unsigned char* buffer) {
  byteAlign(reader);
  const u64 left = reader->bytes.left();
  const u64 copied = left < n ? left : n;
  reader->bytes.copyBytes(buffer, copied);
  std::memset(buffer + copied, 0, n - copied);
}

void skipBytes(_ddReader* reader, uint64_t n) {
  byteAlign(reader);
  const u64 left = reader->bytes.left();
  reader->bytes.skip(left < n ? left : n);
}

// Takes bits from the current byte, then from as many further bytes as n needs. From B6 C0,
// readBits(3) gives 5 and leaves 5 bits worth 22; readBits(7) then takes those and two bits of C0,
// giving 22 << 2 | 3 = 91. For n = 0 it answers 0 and consumes nothing.
uint32_t readBits(_ddReader* reader, int n) {
  assert(n >= 0 && n <= 32);
  uint64_t value = 0;
  while (n > 0) {
    if (reader->bitCount == 0) {
      reader->bitBuffer = reader->bytes.readU8();
      reader->bitCount = 8;
    }
    const int take = n < reader->bitCount ? n : reader->bitCount;
    const int rest = reader->bitCount - take;
    value = value << take | static_cast<uint64_t>(reader->bitBuffer >> rest);
    // Clears the bits just used, so bitBuffer stays below 1 << bitCount and the next shift brings
    // down no stale bits.
    reader->bitBuffer &= (1 << rest) - 1;
    reader->bitCount = rest;
    n -= take;
  }
  return static_cast<uint32_t>(value);
}

int32_t readSBits(_ddReader* reader, int n) {
  const int64_t value = readBits(reader, n);
  // A set top bit makes the value negative: 11101 in 5 bits is 29 - 32 = -3. The 64-bit arithmetic
  // lets n = 32 work too.
  if (n > 0 && (value >> (n - 1) & 1) != 0) return static_cast<int32_t>(value - (int64_t{1} << n));
  return static_cast<int32_t>(value);
}

_ddRect readRect(_ddReader* reader) {
  byteAlign(reader);
  const int width = static_cast<int>(readBits(reader, 5));
  const int32_t xmin = dd_twipsToUnits(readSBits(reader, width));
  const int32_t xmax = dd_twipsToUnits(readSBits(reader, width));
  const int32_t ymin = dd_twipsToUnits(readSBits(reader, width));
  const int32_t ymax = dd_twipsToUnits(readSBits(reader, width));
  return dd_makeRect(xmin, xmax, ymin, ymax);
}

_ddMatrix readMatrix(_ddReader* reader) {
  byteAlign(reader);
  // 1024 is 1.0 in 22.10, so a matrix without the scale or rotate part keeps the identity for it.
  // Each part carries a bit width of its own.
  int32_t scaleX = 1024;
  int32_t scaleY = 1024;
  int32_t rotateSkew0 = 0;
  int32_t rotateSkew1 = 0;
  if (readBits(reader, 1) != 0) {
    const int width = static_cast<int>(readBits(reader, 5));
    scaleX = fixed16ToFixed10(readSBits(reader, width));
    scaleY = fixed16ToFixed10(readSBits(reader, width));
  }
  if (readBits(reader, 1) != 0) {
    const int width = static_cast<int>(readBits(reader, 5));
    rotateSkew0 = fixed16ToFixed10(readSBits(reader, width));
    rotateSkew1 = fixed16ToFixed10(readSBits(reader, width));
  }
  const int width = static_cast<int>(readBits(reader, 5));
  const int32_t translateX = dd_twipsToUnits(readSBits(reader, width));
  const int32_t translateY = dd_twipsToUnits(readSBits(reader, width));
  // The two skews are passed in the opposite order to the one they are read in.
  return dd_makeMatrix(scaleX, rotateSkew1, rotateSkew0, scaleY, translateX, translateY);
}

_ddCXform readCXform(_ddReader* reader, bool withAlpha) {
  byteAlign(reader);
  const bool hasAdd = readBits(reader, 1) != 0;
  const bool hasMult = readBits(reader, 1) != 0;
  const int width = static_cast<int>(readBits(reader, 4));
  // 256 stands for a factor of 1, so absent terms, and alpha when withAlpha is false, change
  // nothing.
  int16_t mult[4] = {256, 256, 256, 256};
  int16_t add[4] = {0, 0, 0, 0};
  const int channels = withAlpha ? 4 : 3;
  // The add flag precedes the multiply flag, yet the multiply terms come first in the data, so
  // these loops must keep their order. A 4-bit width is at most 15, so each term fits an int16_t.
  for (int i = 0; hasMult && i < channels; ++i) mult[i] = static_cast<int16_t>(readSBits(reader, width));
  for (int i = 0; hasAdd && i < channels; ++i) add[i] = static_cast<int16_t>(readSBits(reader, width));
  return dd_makeCXform(mult[0], mult[1], mult[2], mult[3], add[0], add[1], add[2], add[3]);
}
