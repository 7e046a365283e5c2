// The video readers' reading primitives (DataReading.h). They rely on the
// data streams of the core objects and the base library's memory handles.

#include "DataReading.h"

#include <cmath>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ommMemory.h"

namespace {

// The stream calls answer negative codes on failure.
bool succeeded(int32 result) { return result >= 0; }

// Moves the stream by `move` (when not 0), then reads `count` bytes.
bool moveAndRead(IDataStream* stream, int64 move, u8* bytes, u32 count) {
  // A read that fails after a successful move leaves the stream where the move put it; nothing
  // here steps back.
  if (!stream) return false;
  if (move != 0 && !succeeded(stream->movePos(move))) return false;
  return succeeded(stream->read(bytes, count));
}

// Reads kBytes bytes and assembles them in the byte order asked for. Value may be wider than
// kBytes, as with 24-bit numbers held in a u32.
template <class Value, unsigned kBytes>
bool readValue(IDataStream* stream, int64 move, bool bigEndian, Value* value) {
  u8 bytes[kBytes];
  if (!moveAndRead(stream, move, bytes, kBytes)) return false;
  CByteReader reader(bytes, kBytes);
  if constexpr (kBytes == 2) {
    *value = reader.read16(bigEndian);
  } else if constexpr (kBytes == 3) {
    // Read as big-endian, then the outer bytes are exchanged if needed: 01 02 03 gives 0x010203,
    // or 0x030201 for little-endian.
    const u32 first = reader.readBE24();
    *value = bigEndian ? first : (first & 0xFF) << 16 | (first & 0xFF00) | first >> 16;
  } else if constexpr (kBytes == 4) {
    *value = reader.read32(bigEndian);
  } else {
    *value = reader.read64(bigEndian);
  }
  return reader.ok();
}

// A null `out` still reads the value and advances the stream, which lets a caller skip a field
// while checking that it is there. On failure `out` keeps its old content.
template <class Value, unsigned kBytes>
int readInto(IDataStream* stream, int64 move, Value* out, bool bigEndian) {
  Value value = 0;
  if (!readValue<Value, kBytes>(stream, move, bigEndian, &value)) return 0;
  if (out) *out = value;
  return 1;
}

// A failed read and a different value both answer 0. After a mismatch the stream stands behind the
// bytes read.
template <class Value, unsigned kBytes>
int readAndCheck(IDataStream* stream, int64 move, Value expected, bool bigEndian) {
  Value value = 0;
  return readValue<Value, kBytes>(stream, move, bigEndian, &value) && value == expected;
}

// Folds A to Z only; accented letters and other characters pass unchanged.
u16 lowerCase(u16 ch) { return ch >= 0x41 && ch <= 0x5A ? u16(ch + 0x20) : ch; }

// Only the text is folded, so the pattern must already be in lower case: a capital in it can never
// match. A count of 0 matches if both pointers are set.
template <class Char>
int equalWithoutCap(const Char* text, const Char* lowerPattern, u32 count) {
  if (!text || !lowerPattern) return 0;
  for (u32 i = 0; i < count; ++i) {
    if (lowerCase(text[i]) != lowerPattern[i]) return 0;
  }
  return 1;
}

// The length of an EBML integer from its first byte: the position of its
// highest set bit from the top, 1 to 8; 0 for a first byte of 0.
u32 vintLength(u8 first) {
  // 0x80 gives 1, 0x40 gives 2 and 0x01 gives 8.
  for (u32 length = 1; length <= 8; ++length) {
    if (first & (0x80u >> (length - 1))) return length;
  }
  return 0;
}

// The decimal value of `digits` bytes; false when one is not a digit.
bool decimalValue(CByteReader& reader, u32 digits, u32* value) {
  u32 result = 0;
  for (u32 i = 0; i < digits; ++i) {
    const u8 ch = reader.readU8();
    if (ch < '0' || ch > '9') return false;
    result = result * 10 + u32(ch - '0');
  }
  *value = result;
  return reader.ok();
}

// Sizes the buffer in readDecimal, which has one more byte for the end character, and keeps
// results at 9999 or less.
constexpr u32 kMaxDecimalDigits = 4;

// Leading zeros are accepted, so the digits "0042" give 42. `out` is written after the digits and
// the end character have been checked, but the stream has moved past the bytes even when they are
// refused.
int readDecimal(IDataStream* stream, u32 digits, const u8* endChar, u32* out) {
  if (digits < 1 || digits > kMaxDecimalDigits) return 0;
  u8 bytes[kMaxDecimalDigits + 1];
  const u32 count = digits + (endChar ? 1 : 0);
  if (!moveAndRead(stream, 0, bytes, count)) return 0;
  CByteReader reader(bytes, count);
  u32 value = 0;
  if (!decimalValue(reader, digits, &value)) return 0;
  if (endChar && reader.readU8() != *endChar) return 0;
  if (out) *out = value;
  return 1;
}

}  // namespace

// A set `swap` means the stream's bytes are big-endian, whatever the machine's own order; the
// 32-bit and 64-bit forms agree.
int CDataReading::moveReadAndSwap16(IDataStream* stream, int64 move, u16* out, int swap) {
  return readInto<u16, 2>(stream, move, out, swap != 0);
}

// The flag has the opposite sense to `swap` in the other widths: 0 selects big-endian here.
int CDataReading::moveReadAndSwap24(IDataStream* stream, int64 move, u32* out, int lsbFirst) {
  return readInto<u32, 3>(stream, move, out, lsbFirst == 0);
}

int CDataReading::moveReadAndSwap32(IDataStream* stream, int64 move, u32* out, int swap) {
  return readInto<u32, 4>(stream, move, out, swap != 0);
}

int CDataReading::moveReadAndSwap64(IDataStream* stream, int64 move, u64* out, int swap) {
  return readInto<u64, 8>(stream, move, out, swap != 0);
}

int CDataReading::moveReadSwapAndCheck16(IDataStream* stream, int64 move, u16 expected, int swap) {
  return readAndCheck<u16, 2>(stream, move, expected, swap != 0);
}

int CDataReading::moveReadSwapAndCheck24(IDataStream* stream, int64 move, u32 expected, int lsbFirst) {
  return readAndCheck<u32, 3>(stream, move, expected, lsbFirst == 0);
}

int CDataReading::moveReadSwapAndCheck32(IDataStream* stream, int64 move, u32 expected, int swap) {
  return readAndCheck<u32, 4>(stream, move, expected, swap != 0);
}

int CDataReading::moveReadSwapAndCheck64(IDataStream* stream, int64 move, u64 expected, int swap) {
  return readAndCheck<u64, 8>(stream, move, expected, swap != 0);
}

int CDataReading::moveAndRead8(IDataStream* stream, int64 move, u8* buffer, u32 length) {
  if (!buffer || length == 0) return 0;
  return moveAndRead(stream, move, buffer, length);
}

// The pattern is tested before the read, so a null one does not move the stream. After a mismatch
// the buffer holds the bytes that were read.
int CDataReading::moveReadAndCheck8(IDataStream* stream, int64 move, u8* buffer, const u8* pattern, u32 length) {
  if (!pattern || !moveAndRead8(stream, move, buffer, length)) return 0;
  return isEqual(buffer, pattern, length);
}

int CDataReading::moveAndReadFloat80(IDataStream* stream, int64, double* out) {
  constexpr unsigned kFloat80Bytes = 10;
  u8 bytes[kFloat80Bytes];
  if (!moveAndRead(stream, 0, bytes, kFloat80Bytes)) return 0;
  CByteReader reader(bytes, kFloat80Bytes);
  // Big-endian layout: a sign bit, 15 exponent bits biased by 16383, then a 64-bit mantissa whose
  // top bit is an explicit integer bit.
  const u16 signAndExponent = reader.readBE16();
  const u64 mantissa = reader.readBE64();
  const int exponent = signAndExponent & 0x7FFF;
  if (exponent == 0x7FFF) return 1;
  const u64 integerBit = mantissa >> 63;
  const u64 fraction = mantissa & ~(u64(1) << 63);
  double value = 0.0;
  if (integerBit || fraction) {
    // For 4000 C000000000000000 the exponent gives a scale of 2, the integer bit is 1 and the
    // fraction 2^62 scaled by 2^-63 is 0.5, so the value is 3.0. A zero mantissa skips this and
    // yields 0.0.
    const double scale = std::ldexp(signAndExponent & 0x8000 ? -1.0 : 1.0, exponent - 16383);
    value = scale * (double(integerBit) + std::ldexp(double(fraction), -63));
  }
  if (out) *out = value;
  return 1;
}

int CDataReading::swapAndWrite16(IDataStream* stream, u16 value, int swap) {
  if (!stream) return 0;
  u8 bytes[2];
  // As in the reading calls, a set `swap` selects big-endian order in the stream.
  if (swap) {
    ummWriteBE16(bytes, value);
  } else {
    ummWriteLE16(bytes, value);
  }
  return succeeded(stream->write(bytes, sizeof bytes));
}

int CDataReading::swapAndWrite32(IDataStream* stream, u32 value, int swap) {
  if (!stream) return 0;
  u8 bytes[4];
  if (swap) {
    ummWriteBE32(bytes, value);
  } else {
    ummWriteLE32(bytes, value);
  }
  return succeeded(stream->write(bytes, sizeof bytes));
}

int CDataReading::isEqual(const u8* a, const u8* b, u32 length) {
  if (!a || !b) return 0;
  for (u32 i = 0; i < length; ++i) {
    if (a[i] != b[i]) return 0;
  }
  return 1;
}

int CDataReading::isEqual16(const u16* a, const u16* b, u32 count) {
  if (!a || !b) return 0;
  for (u32 i = 0; i < count; ++i) {
    if (a[i] != b[i]) return 0;
  }
  return 1;
}

int CDataReading::isEqualWithoutCap(const u8* text, const u8* lowerPattern, u32 length) {
  return equalWithoutCap(text, lowerPattern, length);
}

int CDataReading::isEqualWithoutCap16(const u16* text, const u16* lowerPattern, u32 count) {
  return equalWithoutCap(text, lowerPattern, count);
}

// The return value tells whether the arguments were usable; `found` tells whether the pattern
// occurs. `endIndex` is the index just behind the first match: "ab" in "xxab" gives 4.
int CDataReading::findWord(const u8* pattern, const u8* data, u32 patternLength, u32 dataLength, int* found,
                           u32* endIndex) {
  if (!pattern || !data || !found || !endIndex || patternLength == 0 || dataLength < patternLength) return 0;
  // The subtraction is unsigned and relies on the length check above.
  for (u32 start = 0; start <= dataLength - patternLength; ++start) {
    if (isEqual(data + start, pattern, patternLength)) {
      *found = 1;
      *endIndex = start + patternLength;
      return 1;
    }
  }
  *found = 0;
  *endIndex = 0;
  return 1;
}

// Stores the low `count` bytes of the value and drops higher ones. 0x0102 in two bytes becomes 02
// 01 with `lsbFirst` set, else 01 02.
int CDataReading::setInBuffer(u8* buffer, u64 value, u32 count, int lsbFirst) {
  if (!buffer || count == 0 || count > 8) return 0;
  for (u32 i = 0; i < count; ++i) {
    const u8 byte = u8(value >> (8 * i));
    buffer[lsbFirst ? i : count - 1 - i] = byte;
  }
  return 1;
}

// Doubles a plane in both directions by repeating samples, so `out` needs room for 4 * width *
// height values. A row 5, 9 becomes 5, 5, 9, 9, written twice.
int CDataReading::setValues(const u8* plane, int16_t* out, u32 width, u32 height) {
  if (!plane || !out) return 0;
  // Widened to 64 bits so that the row offsets do not overflow for large planes.
  const u64 outWidth = u64(width) * 2;
  for (u64 row = 0; row < height; ++row) {
    int16_t* const upper = out + row * 2 * outWidth;
    int16_t* const lower = upper + outWidth;
    for (u64 column = 0; column < width; ++column) {
      const int16_t sample = plane[row * width + column];
      upper[2 * column] = upper[2 * column + 1] = sample;
      lower[2 * column] = lower[2 * column + 1] = sample;
    }
  }
  return 1;
}

int CDataReading::initializeHandle(u8*** handle, u32 size) {
  if (!handle) return 0;
  return ommNewHdl(size, 0, handle);
}

// The handle is nulled after disposal, so a second call on the same variable does nothing and
// still answers 1.
int CDataReading::deinitializeHandle(u8*** handle) {
  if (!handle) return 0;
  if (*handle) ommDisposeHdl(*handle);
  *handle = nullptr;
  return 1;
}

int CDataReading::getHeader32(IAssetAccess* access, u32* out) {
  if (!access) return 0;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  // A stream of exactly four bytes is refused too: something has to follow the header.
  if (!succeeded(access->getDataStream(0, &stream)) || !stream || !succeeded(stream->getSize(&size)) || size <= 4) {
    return 0;
  }
  // Reads from the start as big-endian and leaves that stream at position 4.
  return succeeded(stream->setPos(0)) && moveReadAndSwap32(stream, 0, out, 1);
}

// For a digit both case flags become 0 while the result is 1. Either flag pointer may be null.
int CDataReading::isHex(u8 ch, int* isUpper, int* isLower) {
  const bool upper = ch >= 'A' && ch <= 'F';
  const bool lower = ch >= 'a' && ch <= 'f';
  if (isUpper) *isUpper = upper;
  if (isLower) *isLower = lower;
  return upper || lower || (ch >= '0' && ch <= '9');
}

int CDataReading::getVINT(IDataStream* stream, u64* value, u32* length) {
  u64 bytes = 0;
  // Eight bytes are fetched whatever the integer's length, so the call fails when fewer remain.
  if (!moveReadAndSwap64(stream, 0, &bytes, 1)) return 0;
  const u32 size = vintLength(u8(bytes >> 56));
  if (size == 0) return 0;
  const u32 valueBits = 7 * size;
  // Shifts out the bytes behind the integer and masks off the length marker. For 40 02 the length
  // is 2, the shift leaves 0x4002 and the 14-bit mask gives 2.
  const u64 result = (bytes >> (64 - 8 * size)) & ((u64(1) << valueBits) - 1);
  // Steps back over the bytes that do not belong to the integer, 6 in that example, so the stream
  // stands right behind it.
  if (size < 8 && !succeeded(stream->movePos(-int64(8 - size)))) return 0;
  if (value) *value = result;
  if (length) *length = size;
  return 1;
}

// Advances `cursor` and `position` together, and leaves both alone on failure. `limit` counts from
// the same origin as `position`, so their difference is what remains at the cursor.
int CDataReading::getVINTBuffered(u8** cursor, u64 limit, u64* position, u64* value) {
  if (!cursor || !*cursor || !position || *position >= limit) return 0;
  CByteReader reader(*cursor, limit - *position);
  const u8 first = reader.readU8();
  const u32 size = vintLength(first);
  if (size == 0 || !reader.ok()) return 0;
  // The mask drops the marker from the first byte, and the other size - 1 bytes follow below it; a
  // one-byte integer such as 0x85 gives 5.
  const u64 result = u64(first & (0xFFu >> size)) << (8 * (size - 1)) | reader.readBEN(size - 1);
  if (reader.failed()) return 0;
  *cursor += size;
  *position += size;
  if (value) *value = result;
  return 1;
}

int CDataReading::readIntegerWithEndChar(IDataStream* stream, u32 digits, u8 endChar, u32* out) {
  return readDecimal(stream, digits, &endChar, out);
}

int CDataReading::readIntegerWithoutEndChar(IDataStream* stream, u32 digits, u32* out) {
  return readDecimal(stream, digits, nullptr, out);
}
