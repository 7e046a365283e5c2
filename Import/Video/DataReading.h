// CDataReading: the reading primitives through which the video readers take
// bytes out of a container: seek-then-read integers of 8 to 64 bits in
// either byte order, fixed-pattern checks, the variable-length integers of
// EBML, short decimal fields, 80-bit extended floats, and a few buffer
// operations and comparisons (the latter also serve the HTML and ECW
// filters, which compile this unit in).
//
// Every operation is static and answers 1 on success and 0 on failure. An
// output is written only on success (and only when its pointer is not
// null); a failed read leaves the stream wherever the failing stream call
// left it. Nothing is reported to the error channel. Bytes taken from a
// stream or a buffer are decoded through the bounded reader (CByteReader),
// so no count or length can reach outside what was read.

#ifndef IMPORT_VIDEO_DATA_READING_H
#define IMPORT_VIDEO_DATA_READING_H

#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;

class CDataReading {
 public:
  virtual ~CDataReading() = default;

  // ---- Seek-then-read: when `move` is not 0 the stream first moves by
  // `move` bytes, then the value is read at the new position. The 16-, 32-
  // and 64-bit readers take the most significant byte first when `swap` is
  // set; the 24-bit readers take the least significant byte first when
  // `lsbFirst` is set (the opposite sense, on which every caller relies).
  static int moveReadAndSwap16(IDataStream* stream, int64 move, u16* out, int swap);
  static int moveReadAndSwap24(IDataStream* stream, int64 move, u32* out, int lsbFirst);
  static int moveReadAndSwap32(IDataStream* stream, int64 move, u32* out, int swap);
  static int moveReadAndSwap64(IDataStream* stream, int64 move, u64* out, int swap);
  // As the reader of the same width; 1 only when the value equals
  // `expected`.
  static int moveReadSwapAndCheck16(IDataStream* stream, int64 move, u16 expected, int swap);
  static int moveReadSwapAndCheck24(IDataStream* stream, int64 move, u32 expected, int lsbFirst);
  static int moveReadSwapAndCheck32(IDataStream* stream, int64 move, u32 expected, int swap);
  static int moveReadSwapAndCheck64(IDataStream* stream, int64 move, u64 expected, int swap);
  // `length` bytes into `buffer`; fails for a null buffer or a length of 0.
  static int moveAndRead8(IDataStream* stream, int64 move, u8* buffer, u32 length);
  // As moveAndRead8; 1 only when the bytes equal `pattern`. Fails for a
  // null buffer or pattern or a length of 0.
  static int moveReadAndCheck8(IDataStream* stream, int64 move, u8* buffer, const u8* pattern, u32 length);
  // The 10-byte extended float (AIFF's sample rate) at the current position;
  // `offset` is not used. An exponent of all ones succeeds without writing
  // `out`.
  static int moveAndReadFloat80(IDataStream* stream, int64 offset, double* out);

  // ---- Writers: 2 or 4 bytes at the current position, most significant
  // first when `swap` is set.
  static int swapAndWrite16(IDataStream* stream, u16 value, int swap);
  static int swapAndWrite32(IDataStream* stream, u32 value, int swap);

  // ---- Comparisons (no stream)
  static int isEqual(const u8* a, const u8* b, u32 length);
  static int isEqual16(const u16* a, const u16* b, u32 count);
  // 1 when `text`, with "A" to "Z" (0x41 to 0x5A only) taken as lower case,
  // equals `lowerPattern`, which is compared as it stands.
  static int isEqualWithoutCap(const u8* text, const u8* lowerPattern, u32 length);
  static int isEqualWithoutCap16(const u16* text, const u16* lowerPattern, u32 count);
  // The first occurrence of `pattern` in `data`: `found` 1 or 0 and
  // `endIndex` the index just after it (0 when not found). Fails for a null
  // pointer, an empty pattern or data shorter than the pattern.
  static int findWord(const u8* pattern, const u8* data, u32 patternLength, u32 dataLength, int* found, u32* endIndex);

  // ---- Buffers
  // The low `count` (1 to 8) bytes of `value` into `buffer`, least
  // significant at the lowest address when `lsbFirst` is set.
  static int setInBuffer(u8* buffer, u64 value, u32 count, int lsbFirst);
  // Doubles a width x height plane of 8-bit samples in both directions into
  // 2 width x 2 height 16-bit samples. REQUIRES: `out` holds them.
  static int setValues(const u8* plane, int16_t* out, u32 width, u32 height);
  // A zero-filled memory handle of `size` bytes; null on failure.
  static int initializeHandle(u8*** handle, u32 size);
  // Disposes of the handle, if any, and sets it to null.
  static int deinitializeHandle(u8*** handle);
  // The asset's first 4 bytes, most significant first, when its data is
  // longer than 4 bytes.
  static int getHeader32(IAssetAccess* access, u32* out);
  // 1 for "0" to "9", "A" to "F" and "a" to "f"; `isUpper` and `isLower`
  // (when given) tell which kind of letter it is.
  static int isHex(u8 ch, int* isUpper, int* isLower);

  // ---- Variable-length and decimal integers
  // An EBML variable-length integer at the current position. Eight bytes
  // must be readable whatever its length; on success the stream stands just
  // after the integer.
  static int getVINT(IDataStream* stream, u64* value, u32* length);
  // The same from memory at `*cursor`; fails unless `*position` plus the
  // integer's length stays within `limit`, then moves both on by it.
  static int getVINTBuffered(u8** cursor, u64 limit, u64* position, u64* value);
  // `digits` (1 to 4) decimal digits followed by `endChar`.
  static int readIntegerWithEndChar(IDataStream* stream, u32 digits, u8 endChar, u32* out);
  // `digits` (1 to 4) decimal digits.
  static int readIntegerWithoutEndChar(IDataStream* stream, u32 digits, u32* out);
};

#endif  // IMPORT_VIDEO_DATA_READING_H
