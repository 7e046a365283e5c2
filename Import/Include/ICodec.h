// ICodec and ICodec2: a byte codec, compressing and expanding whole buffers
// or streams fed in parts. OrvanComponents has three, made by class ID:
// zlib (options 1, the level 1 to 9, and 2, raw deflate 0 or 1), bzip2
// (option 1, the block size 1 to 9) and xz (option 1, the preset 1 to 9). Compression and expansion keep
// separate states, so one codec can compress one stream while it expands
// another (from two threads, one per direction); no direction may be driven
// by two threads at once.
//
// Every operation returns 0 or kcomFailure. Lengths are passed in and out:
// on entry the bytes given (source) or the room given (destination), on
// return the bytes consumed or produced. Only setOption records an error
// (10 of OrvanComponents: an unknown option, a value outside its range, a
// value size other than 4). The slot order below is the interface's
// contract.

#ifndef I_CODEC_H
#define I_CODEC_H

#include "IUnknown.h"

// {D53B3B80-FE92-11D4-A07B-0080AD783050}
inline constexpr _GUID CLSID_ZLibCodec = {0xD53B3B80, 0xFE92, 0x11D4, {0xA0, 0x7B, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {98A60AC9-06A1-4C61-9AC5-03DF599FB00A}
inline constexpr _GUID CLSID_BZip2Codec = {
    0x98A60AC9, 0x06A1, 0x4C61, {0x9A, 0xC5, 0x03, 0xDF, 0x59, 0x9F, 0xB0, 0x0A}};
// {17399CC7-49AB-43DF-B741-2027A433D715}
inline constexpr _GUID CLSID_XZCodec = {0x17399CC7, 0x49AB, 0x43DF, {0xB7, 0x41, 0x20, 0x27, 0xA4, 0x33, 0xD7, 0x15}};
// {8C1178D0-FE91-11D4-A07B-0080AD783050}
inline constexpr _GUID IID_ICodec = {0x8C1178D0, 0xFE91, 0x11D4, {0xA0, 0x7B, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {EFB08BFF-740C-4DDB-B0AC-D2BBCBD1C6EE}
inline constexpr _GUID IID_ICodec2 = {0xEFB08BFF, 0x740C, 0x4DDB, {0xB0, 0xAC, 0xD2, 0xBB, 0xCB, 0xD1, 0xC6, 0xEE}};

// The options of the two codecs (setOption).
constexpr unsigned kcodecOptionLevel = 1;      // zlib: compression level 1 to 9
constexpr unsigned kcodecOptionRaw = 2;        // zlib: raw deflate, 0 or 1
constexpr unsigned kcodecOptionBlockSize = 1;  // bzip2: block size 1 to 9 (x 100 000 bytes)
constexpr unsigned kcodecOptionPreset = 1;     // xz: compression preset 1 to 9

class ICodec : public IUnknown {
 public:
  // `value` points to a 32-bit integer of `valueSize` 4.
  virtual tResultCode setOption(unsigned option, const void* value, unsigned valueSize) = 0;
  // An upper bound of the encoded size of `length` bytes; never fails.
  virtual tResultCode getMaxEncodedSize(unsigned length, unsigned* bound) = 0;
  // One whole buffer in one call. Success also when the destination was too
  // small: the caller compares the consumed length with what it gave.
  virtual tResultCode encode(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                             unsigned* destinationLength) = 0;
  virtual tResultCode decode(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                             unsigned* destinationLength) = 0;
  // One step of a stream, started by the first call. With `final` set the
  // whole input is given and the stream is finished: while its output does
  // not fit, each call reports 0 consumed and wants fresh room (and the same
  // source again); the step that ends the stream reports the input
  // consumed. The next call starts a new stream.
  virtual tResultCode encodePart(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                                 unsigned* destinationLength, int final) = 0;
  // Expands the next part of a stream; `final` set on its last part.
  virtual tResultCode decodePart(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                                 unsigned* destinationLength, int final) = 0;
};

class ICodec2 : public IUnknown {
 public:
  // 1 when no compression (expansion) stream is under way: before the first
  // part and after a stream ended; else 0.
  virtual tResultCode hasEncodeFinished(int* finished) = 0;
  virtual tResultCode hasDecodeFinished(int* finished) = 0;
};

#endif  // I_CODEC_H
