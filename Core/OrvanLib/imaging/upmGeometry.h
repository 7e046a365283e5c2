// What the geometry units of the pixel maps share (CPixelMap.h): pixels of
// any depth as values, bit runs, colour reads and writes of the depths that
// convert, and the resampling paths of copyPixels. Not exported.
//
// Offsets are taken in 64 bits: a row of a valid map can be longer than a
// 32-bit bit offset reaches.

#ifndef UPM_GEOMETRY_H
#define UPM_GEOMETRY_H

#include <cstring>
#include <memory>

#include "OrvanTypes.h"
#include "upmHelpers.h"

// Whether the geometry operations know the depth.
inline bool upmIsGeometryDepth(u32 bits) {
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 40:
      return true;
    default:
      return false;
  }
}

// One pixel of any depth: below 8 bits the value in bytes[0], otherwise its
// bits / 8 bytes.
struct upmPixel {
  u8 bytes[5];
};

inline upmPixel upmGetPixel(const u8* row, u64 x, u32 bits) {
  upmPixel pixel{};
  if (bits < 8) {
    pixel.bytes[0] = u8(upmPackedPixel(row, x, bits));
  } else {
    std::memcpy(pixel.bytes, row + x * (bits / 8), bits / 8);
  }
  return pixel;
}

inline void upmPutPixel(u8* row, u64 x, u32 bits, const upmPixel& pixel) {
  if (bits < 8) {
    upmPutPackedPixel(row, x, bits, pixel.bytes[0]);
  } else {
    std::memcpy(row + x * (bits / 8), pixel.bytes, bits / 8);
  }
}

// Copies `count` bits from bit `srcBit` of `src` to bit `dstBit` of `dst`;
// overlapping runs are copied correctly when dst does not lie behind src
// (dst at or before src, as in every in-place move here).
void upmCopyBitRun(const u8* src, u64 srcBit, u8* dst, u64 dstBit, u64 count);

// Pixel x of a row of 1, 8, 24 or 32 bits as red, green, blue: a set bit is
// black, an 8-bit index i is the gray 255 - i.
void upmReadRGB(const u8* row, u64 x, u32 bits, u8 rgb[3]);
// Writes red, green, blue as pixel x of a row of 1 bit (set, black, unless
// 2R + 4G + B exceeds 895), 8 bits (255 - L), 24 bits or 32 bits (an alpha
// of 255).
void upmWriteRGB(u8* row, u64 x, u32 bits, const u8 rgb[3]);

// What copyPixels did: it reports success also for the pairs of depths
// that it leaves unwritten, which a caller that must produce pixels cannot
// accept.
enum upmCopyOutcome {
  upmCopyFailed,
  upmCopyWritten,
  upmCopyNothingWritten,
};
// copyPixels, telling a written destination from one left as it was.
upmCopyOutcome upmCopyRect(const void* src, u32 srcBits, u32 srcRowBytes, void* dst, u32 dstBits, u32 dstRowBytes,
                           u32 srcX, u32 srcY, u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth,
                           u32 dstHeight);

// The paths of copyPixels for a destination smaller than the source with
// the same depth (8 bits and more), and for a larger destination (1, 8, 24
// and 32 bits, else they fail); they take the arguments of copyPixels once
// it has checked them.
int upmReduceSameDepth(const u8* src, u32 bits, u32 srcRowBytes, u8* dst, u32 dstRowBytes, u32 srcX, u32 srcY,
                       u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight);

// The reduction of upmReduceSameDepth fed its source rows in pieces, in
// order: the same pixels however the rows are cut, so that a large source
// need not be held whole while it is reduced. A destination row is written
// once the first source row below it is added (or at finish).
class upmRowReduction {
 public:
  upmRowReduction();
  ~upmRowReduction();
  upmRowReduction(const upmRowReduction&) = delete;
  upmRowReduction& operator=(const upmRowReduction&) = delete;

  // Begins the reduction of srcWidth x srcHeight pixels of `bits` into
  // dstWidth x dstHeight pixels from `dst`, its rows dstRowBytes apart; 0
  // when memory runs short. REQUIRES: bits is 8 or more, a multiple of 8;
  // the destination is not empty and no larger either way.
  int begin(u32 bits, u32 srcWidth, u32 srcHeight, u8* dst, u32 dstRowBytes, u32 dstWidth, u32 dstHeight);
  // Adds the next `count` source rows, `rowBytes` apart from `rows`.
  // REQUIRES: begin succeeded; no more rows than srcHeight in all.
  void addRows(const u8* rows, u64 rowBytes, u32 count);
  // Writes the last destination row. REQUIRES: every source row was added.
  void finish();

 private:
  struct tState;
  std::unique_ptr<tState> m_state;
};
int upmEnlarge(const u8* src, u32 srcBits, u32 srcRowBytes, u8* dst, u32 dstBits, u32 dstRowBytes, u32 srcX, u32 srcY,
               u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight);

#endif  // UPM_GEOMETRY_H
