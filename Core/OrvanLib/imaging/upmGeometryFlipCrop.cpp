// Mirroring and cropping of pixel maps in place (CPixelMap.h). Pixels below
// 8 bits move one by one, bit-exactly, or as bit runs; padding is not
// touched except where a crop leaves a row shorter.

#include <algorithm>
#include <cstring>

#include "CPixelMap.h"
#include "upmGeometry.h"
#include "upmHelpers.h"

namespace {

void swapPixels(u8* rowA, u64 a, u8* rowB, u64 b, u32 bits) {
  const upmPixel pixelA = upmGetPixel(rowA, a, bits);
  upmPutPixel(rowA, a, bits, upmGetPixel(rowB, b, bits));
  upmPutPixel(rowB, b, bits, pixelA);
}

// Swaps the pixels of two rows: whole bytes at once, the pixels of a last,
// partly used byte one by one so that its padding bits stay.
void swapRows(u8* rowA, u8* rowB, u32 width, u32 bits) {
  const u64 wholeBytes = u64(width) * bits / 8;
  std::swap_ranges(rowA, rowA + wholeBytes, rowB);
  for (u64 x = wholeBytes * 8 / bits; x < width; ++x) swapPixels(rowA, x, rowB, x, bits);
}

// Clears the bits of a row behind its first `usedBits`.
void clearPadding(u8* row, u64 usedBits, u32 rowBytes) {
  const u64 usedBytes = (usedBits + 7) / 8;
  if (usedBits % 8) row[usedBits / 8] &= u8(0xFF00 >> (usedBits % 8));
  std::memset(row + usedBytes, 0, rowBytes - usedBytes);
}

}  // namespace

int CPixelMap::flipPixelMap(int horizontal, int vertical) {
  upmPixelsLocked px(this);
  if (!px.base()) return 0;
  if (horizontal) {
    for (u32 y = 0; y < height; ++y) {
      u8* row = px.row(y);
      for (u32 j = 0; j < width / 2; ++j) swapPixels(row, j, row, width - 1 - j, bitsPerPixel);
    }
  }
  if (vertical) {
    for (u32 j = 0; j < height / 2; ++j) swapRows(px.row(j), px.row(height - 1 - j), width, bitsPerPixel);
  }
  return 1;
}

int CPixelMap::cropPixelMap(u32 x, u32 y, u32 cropWidth, u32 cropHeight) {
  if (x == 0 && y == 0 && cropWidth == width && cropHeight == height) return 1;
  // Averaging or packing 4-bit pixels is not offered here; such maps keep
  // their size.
  if (x >= width || y >= height || bitsPerPixel == 4) return 0;
  upmPixelsLocked px(this);
  if (!px.base()) return 0;

  const u32 newWidth = std::min(cropWidth, width - x), newHeight = std::min(cropHeight, height - y);
  // Not longer than the old rows: the same alignment over fewer pixels.
  const u32 newRowBytes = u32(calculateRowBytes(newWidth, bitsPerPixel, alignment));
  // Each row moves towards the start of the handle, behind the rows still
  // to be read; the bit runs copy correctly where a row overlaps itself.
  for (u32 r = 0; r < newHeight; ++r) {
    const u8* from = px.row(y + r);
    u8* to = px.base() + u64(r) * newRowBytes;
    if (bitsPerPixel < 8) {
      upmCopyBitRun(from, u64(x) * bitsPerPixel, to, 0, u64(newWidth) * bitsPerPixel);
      clearPadding(to, u64(newWidth) * bitsPerPixel, newRowBytes);
    } else {
      const u64 pixelBytes = bitsPerPixel / 8;
      std::memmove(to, from + x * pixelBytes, newWidth * pixelBytes);
    }
  }
  width = newWidth;
  height = newHeight;
  rowBytes = newRowBytes;
  return 1;
}
