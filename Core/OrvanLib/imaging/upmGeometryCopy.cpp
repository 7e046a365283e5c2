// The rectangle copy of pixel buffers and its use on a map's own pixels
// (CPixelMap.h): copyPixels chooses between the copy of equal sizes, done
// here, and the resampling paths of upmGeometryScale.cpp; getPixelRect and
// setPixelRect check the rectangle against the map before they call it.

#include <algorithm>
#include <cassert>
#include <cstring>

#include "CPixelMap.h"
#include "ummBits.h"
#include "upmGeometry.h"
#include "upmHelpers.h"

namespace {

// Whether equal sizes convert the depth pair; every other pair of different
// depths writes nothing.
bool convertsAtEqualSize(u32 srcBits, u32 dstBits) {
  const auto colourDepth = [](u32 bits) { return bits == 1 || bits == 8 || bits == 24 || bits == 32; };
  if (!colourDepth(srcBits) || !colourDepth(dstBits)) return false;
  // Callers ask only about differing depths, so a 32-bit destination is filled at equal size from
  // 24 bits alone: 8 to 32 writes nothing, while 32 to 24 converts and drops the fourth byte.
  return dstBits != 32 || srcBits == 24;
}

// Checks no bounds; the rectangles must already fit both buffers. Rows are copied from the top
// down, so within one buffer a destination rectangle must not start below an overlapping source,
// or rows would be overwritten before they are read.
void copyEqualSize(const u8* src, u32 srcBits, u32 srcRowBytes, u8* dst, u32 dstBits, u32 dstRowBytes, u32 srcX,
                   u32 srcY, u32 dstX, u32 dstY, u32 width, u32 height) {
  const u64 srcStart = u64(srcY) * srcRowBytes, dstStart = u64(dstY) * dstRowBytes;
  for (u32 y = 0; y < height; ++y) {
    const u8* from = src + srcStart + u64(y) * srcRowBytes;
    u8* to = dst + dstStart + u64(y) * dstRowBytes;
    if (srcBits == dstBits && srcBits < 8) {
      // Offsets are bits from the row start: pixel 3 of a 2-bit row begins at bit 6.
      upmCopyBitRun(from, u64(srcX) * srcBits, to, u64(dstX) * dstBits, u64(width) * srcBits);
    } else if (srcBits == dstBits) {
      const u64 pixelBytes = srcBits / 8;
      // A row may overlap itself here, which memcpy would not allow. The 64-bit pixelBytes also
      // widens the products with the 32-bit coordinates.
      std::memmove(to + dstX * pixelBytes, from + srcX * pixelBytes, width * pixelBytes);
    } else {
      // In place the destination pixel never reaches past the source pixel
      // read with it (the caller keeps the destination depth no larger).
      for (u32 x = 0; x < width; ++x) {
        u8 rgb[3];
        upmReadRGB(from, u64(srcX) + x, srcBits, rgb);
        upmWriteRGB(to, u64(dstX) + x, dstBits, rgb);
      }
    }
  }
}

// Whether `width` pixels of `bits` bits from pixel x on fit rows of
// `rowBytes` bytes.
bool rowHolds(u32 rowBytes, u32 bits, u32 x, u32 width) { return (u64(x) + width) * bits <= u64(rowBytes) * 8; }

bool rectWithin(u32 x, u32 y, u32 width, u32 height, const CPixelMap& map) {
  // Summed in 64 bits, since x = 0xFFFFFFFF with a width of 2 would wrap to 1 and pass. An empty
  // rectangle passes too; upmCopyRect turns it down.
  return u64(x) + width <= map.width && u64(y) + height <= map.height;
}

}  // namespace

void upmCopyBitRun(const u8* src, u64 srcBit, u8* dst, u64 dstBit, u64 count) {
  // ummCopyBits counts in 32 bits; longer runs go in pieces, front first.
  constexpr u64 kPiece = u64(1) << 30;
  while (count > 0) {
    const u64 piece = std::min(count, kPiece);
    // Whole bytes go into the pointers and only the remainder is passed on, so bit 13 becomes byte
    // 1, bit 5. A full piece is a multiple of 8 bits, which keeps both remainders the same from
    // piece to piece.
    ummCopyBits(src + srcBit / 8, u32(srcBit % 8), dst + dstBit / 8, u32(dstBit % 8), u32(piece));
    srcBit += piece;
    dstBit += piece;
    count -= piece;
  }
}

void upmReadRGB(const u8* row, u64 x, u32 bits, u8 rgb[3]) {
  switch (bits) {
    case 1:
      rgb[0] = rgb[1] = rgb[2] = upmPackedPixel(row, x, 1) ? 0 : 255;
      return;
    case 8:
      rgb[0] = rgb[1] = rgb[2] = u8(255 - row[x]);
      return;
    default:
      // Serves 24 and 32 bits, leaving a fourth byte unread. Other depths are not caught here, so
      // callers must sort them out first.
      std::memcpy(rgb, row + x * (bits / 8), 3);
      return;
  }
}

void upmWriteRGB(u8* row, u64 x, u32 bits, const u8 rgb[3]) {
  switch (bits) {
    case 1:
      // The sum runs from 0 to 1785, so the limit lies at mid-gray: gray 127 gives 889 and a set
      // bit, gray 128 gives 896 and a clear one.
      upmPutPackedPixel(row, x, 1, upmLuminanceSum(rgb) > 895 ? 0 : 1);
      return;
    case 8:
      row[x] = u8(255 - upmLuminance(rgb));
      return;
    case 24:
      std::memcpy(row + x * 3, rgb, 3);
      return;
    default:
      std::memcpy(row + x * 4, rgb, 3);
      row[x * 4 + 3] = 255;
      return;
  }
}

upmCopyOutcome upmCopyRect(const void* src, u32 srcBits, u32 srcRowBytes, void* dst, u32 dstBits, u32 dstRowBytes,
                           u32 srcX, u32 srcY, u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth,
                           u32 dstHeight) {
  if (!src || !dst || !upmIsGeometryDepth(srcBits) || !upmIsGeometryDepth(dstBits)) return upmCopyFailed;
  if (srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0) return upmCopyFailed;
  const u8* from = static_cast<const u8*>(src);
  u8* to = static_cast<u8*>(dst);
  const auto outcome = [](int ok) { return ok ? upmCopyWritten : upmCopyFailed; };

  // Tested first because both size tests below also accept equal sizes.
  if (dstWidth == srcWidth && dstHeight == srcHeight) {
    if (srcBits != dstBits && !convertsAtEqualSize(srcBits, dstBits)) return upmCopyNothingWritten;
    copyEqualSize(from, srcBits, srcRowBytes, to, dstBits, dstRowBytes, srcX, srcY, dstX, dstY, srcWidth, srcHeight);
    return upmCopyWritten;
  }
  // At least one side shrinks here and the other may stay, as in 100 x 50 to 100 x 25.
  if (dstWidth <= srcWidth && dstHeight <= srcHeight) {
    if (srcBits == dstBits && srcBits >= 8) {
      return outcome(upmReduceSameDepth(from, srcBits, srcRowBytes, to, dstRowBytes, srcX, srcY, srcWidth, srcHeight,
                                        dstX, dstY, dstWidth, dstHeight));
    }
    if (srcBits == dstBits && srcBits != 1) return upmCopyFailed;  // 2 and 4 bits have no average
    // Only reductions that change depth, or go from 1 bit to 1 bit, get this far.
    if (dstBits != 1 && dstBits != 8 && dstBits != 24) return upmCopyNothingWritten;
    // The first rows are applied to the pointers because this call takes column offsets but no row
    // offsets.
    return outcome(scaleDownChangeDepth(from + u64(srcY) * srcRowBytes, srcBits, srcRowBytes,
                                        to + u64(dstY) * dstRowBytes, dstBits, dstRowBytes, srcX, srcWidth, srcHeight,
                                        dstX, dstWidth, dstHeight));
  }
  if (dstWidth >= srcWidth && dstHeight >= srcHeight) {
    // Holds even when both depths are the same: enlarging 16 to 16 bits leaves the destination
    // untouched.
    if (srcBits == 16 || srcBits == 40) return upmCopyNothingWritten;
    return outcome(upmEnlarge(from, srcBits, srcRowBytes, to, dstBits, dstRowBytes, srcX, srcY, srcWidth, srcHeight,
                              dstX, dstY, dstWidth, dstHeight));
  }
  return upmCopyFailed;  // grows one way and shrinks the other
}

int copyPixels(const void* src, u32 srcBits, u32 srcRowBytes, void* dst, u32 dstBits, u32 dstRowBytes, u32 srcX,
               u32 srcY, u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight) {
  // An unwritten destination counts as success: 8 to 32 bits at equal size returns 1 with the
  // buffer unchanged.
  return upmCopyRect(src, srcBits, srcRowBytes, dst, dstBits, dstRowBytes, srcX, srcY, srcWidth, srcHeight, dstX, dstY,
                     dstWidth, dstHeight) != upmCopyFailed;
}

int CPixelMap::getPixelRect(void* buffer, u32 bufferBits, u32 bufferRowBytes, u32 srcX, u32 srcY, u32 srcWidth,
                            u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight) {
  if (!buffer || !rectWithin(srcX, srcY, srcWidth, srcHeight, *this)) return 0;
  // Ten 24-bit pixels from column 2 need rows of 36 bytes. Only the row length can be checked; the
  // caller must supply dstY + dstHeight rows.
  if (!rowHolds(bufferRowBytes, bufferBits, dstX, dstWidth)) return 0;
  upmPixelsLocked px(this);
  if (!px.base()) return 0;
  return copyPixels(px.base(), bitsPerPixel, rowBytes, buffer, bufferBits, bufferRowBytes, srcX, srcY, srcWidth,
                    srcHeight, dstX, dstY, dstWidth, dstHeight);
}

// Equal sizes are excluded because upmCopyRect copies those without averaging. A true result is
// the precondition of reducePixelRect.
bool CPixelMap::reducesRowsInOrder(u32 srcBits, u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight) const {
  // The averaging path of upmCopyRect.
  return srcBits == bitsPerPixel && srcBits >= 8 && upmIsGeometryDepth(srcBits) && dstWidth > 0 && dstHeight > 0 &&
         dstWidth <= srcWidth && dstHeight <= srcHeight && (dstWidth != srcWidth || dstHeight != srcHeight);
}

// Reduces a source that is never held whole: `read` fills `band` with rows top up to, but not
// including, bottom, and each band is fed to the reduction before the next overwrites it. The band
// needs room for bandRows tightly packed rows of srcWidth pixels in the map's own depth.
int CPixelMap::reducePixelRect(u32 srcWidth, u32 srcHeight, u32 bandRows, void* band, const tRowReader& read,
                               u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight) {
  assert(reducesRowsInOrder(bitsPerPixel, srcWidth, srcHeight, dstWidth, dstHeight) && bandRows > 0);
  if (!band || !rectWithin(dstX, dstY, dstWidth, dstHeight, *this)) return 0;
  upmPixelsLocked px(this);
  if (!px.base()) return 0;
  const u32 pixelBytes = bitsPerPixel / 8;
  upmRowReduction reduction;
  if (!reduction.begin(bitsPerPixel, srcWidth, srcHeight, px.base() + u64(dstY) * rowBytes + u64(dstX) * pixelBytes,
                       rowBytes, dstWidth, dstHeight)) {
    return 0;
  }
  const u64 sourceRowBytes = u64(srcWidth) * pixelBytes;
  // With 100 rows and bandRows 32 the bands are 0-32, 32-64, 64-96 and a short 96-100. A bandRows
  // of 0 would never advance.
  for (u32 top = 0; top < srcHeight; top += bandRows) {
    const u32 bottom = std::min(srcHeight, top + bandRows);
    // Stopping here does not undo anything: destination rows already completed stay in the map.
    if (!read(top, bottom, band)) return 0;
    reduction.addRows(static_cast<const u8*>(band), sourceRowBytes, bottom - top);
  }
  // No later source row exists to trigger the last destination row, so it is written only by this
  // call.
  reduction.finish();
  return 1;
}

int CPixelMap::setPixelRect(const void* buffer, u32 bufferWidth, u32 bufferHeight, u32 bufferBits, u32 bufferRowBytes,
                            u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight) {
  if (!buffer || !rectWithin(dstX, dstY, dstWidth, dstHeight, *this)) return 0;
  // The whole buffer is the source, starting at its first pixel, hence column 0. bufferHeight
  // cannot be checked against the memory behind it.
  if (!rowHolds(bufferRowBytes, bufferBits, 0, bufferWidth)) return 0;
  upmPixelsLocked px(this);
  if (!px.base()) return 0;
  return copyPixels(buffer, bufferBits, bufferRowBytes, px.base(), bitsPerPixel, rowBytes, 0, 0, bufferWidth,
                    bufferHeight, dstX, dstY, dstWidth, dstHeight);
}
