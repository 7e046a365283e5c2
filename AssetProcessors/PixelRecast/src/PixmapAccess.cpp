// The pixel converter's view of a pixmap (PixmapAccess.h).

#include "PixmapAccess.h"

#include <cstring>
#include <memory>
#include <new>

#include "CInterfacePtr.h"

namespace {

// Gives the pipeline one way to read a pixmap, whichever interface it answers. IICCPixmap is
// preferred: its rows pass through a scratch row, where 16-bit samples become 8-bit and gray is
// complemented. Rows of a plain IPixmap go straight to the caller's buffer, and its colour space
// is inferred from the depth. getPixmapInfo reports the source's depth, so a caller sizes its
// buffer by deliveredBitsPerPixel instead.
typedef CInterfacePtr<IICCPixmap> tICCPixmapRef;

tICCPixmapRef iccPixmapOf(IPixmap* pixmap) {
  IICCPixmap* icc = nullptr;
  if (pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)) != kcomSuccess) icc = nullptr;
  // Writing through the holder's slot hands it the reference that QueryInterface has already
  // added.
  tICCPixmapRef reference;
  *&reference = icc;
  return reference;
}

bool colorSpaceOfDepth(unsigned bitsPerPixel, int cmykHint, tICCColorSpace* colorSpace) {
  switch (bitsPerPixel) {
    case 1:
      *colorSpace = kColorSpaceLineArt;
      return true;
    case 8:
      *colorSpace = kColorSpaceGray;
      return true;
    case 16:
      *colorSpace = kColorSpaceGrayAlpha;
      return true;
    case 24:
      *colorSpace = kColorSpaceRGB;
      return true;
    // Four 8-bit samples may be CMYK or RGB with alpha, so the caller's hint decides.
    case 32:
      *colorSpace = cmykHint ? kColorSpaceCMYK : kColorSpaceRGBAlpha;
      return true;
    default:
      return false;
  }
}

bool hasWideSamples(unsigned bitsPerPixel, tICCColorSpace colorSpace) {
  // Depths 16 and 32 need the colour space: 16 bits are one wide gray sample, or an 8-bit gray and
  // alpha pair. Both the reported depth and the row reduction rest on this test, so they must
  // change together.
  return bitsPerPixel == 48 || bitsPerPixel == 64 || (bitsPerPixel == 16 && colorSpace == kColorSpaceGray) ||
         (bitsPerPixel == 32 && colorSpace == kColorSpaceGrayAlpha);
}

// One row of an IICCPixmap as 8-bit samples in `out`: 16-bit samples (host
// order) reduced to their high byte, gray complemented to ink amounts.
void reduceICCRow(const u8* row, unsigned width, unsigned bitsPerPixel, tICCColorSpace colorSpace, u8* out) {
  const bool wide = hasWideSamples(bitsPerPixel, colorSpace);
  const u64 rowBytes = pixmapRowBytes(width, bitsPerPixel);
  u64 samples = rowBytes;
  if (wide) {
    samples = rowBytes / 2;
    for (u64 i = 0; i < samples; ++i) {
      u16 sample = 0;
      std::memcpy(&sample, row + 2 * i, 2);
      // For example, 0x12FF becomes 0x12: the low byte is dropped, not rounded.
      out[i] = u8(sample >> 8);
    }
  } else {
    std::memcpy(out, row, rowBytes);
  }
  if (colorSpace == kColorSpaceGray && (bitsPerPixel == 8 || bitsPerPixel == 16)) {
    for (u64 i = 0; i < samples; ++i) out[i] = u8(~out[i]);
  } else if (colorSpace == kColorSpaceGrayAlpha && (bitsPerPixel == 16 || bitsPerPixel == 32)) {
    // Stepping by two leaves alpha alone: the pair 0, 200 becomes 255, 200.
    for (u64 i = 0; i < samples; i += 2) out[i] = u8(~out[i]);
  }
}

}  // namespace

int getPixmapInfo(IPixmap* pixmap, int cmykHint, unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                  tICCColorSpace* colorSpace) {
  if (const tICCPixmapRef icc = iccPixmapOf(pixmap)) {
    return icc->getInfo(bitsPerPixel, width, height, colorSpace) == kcomSuccess ? 1 : 0;
  }
  if (pixmap->getInfo(bitsPerPixel, width, height) != kcomSuccess) return 0;
  return colorSpaceOfDepth(*bitsPerPixel, cmykHint, colorSpace) ? 1 : 0;
}

unsigned deliveredBitsPerPixel(unsigned bitsPerPixel, tICCColorSpace colorSpace) {
  return hasWideSamples(bitsPerPixel, colorSpace) ? bitsPerPixel / 2 : bitsPerPixel;
}

// Right and bottom are exclusive, and an empty rectangle succeeds. On failure, rows already
// written stay in the buffer.
int getPixmapPixelsInRect(IPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom,
                          unsigned rowBytes, void* buffer) {
  if (right < left || bottom < top) return 0;
  u8* out = static_cast<u8*>(buffer);
  const unsigned width = right - left;
  const tICCPixmapRef icc = iccPixmapOf(pixmap);
  if (!icc) {
    for (unsigned y = top; y < bottom; ++y, out += rowBytes) {
      if (pixmap->getPixelsInRect(left, y, right, y + 1, rowBytes, out) != kcomSuccess) return 0;
    }
    return 1;
  }
  unsigned bitsPerPixel = 0, pixmapWidth = 0, pixmapHeight = 0;
  tICCColorSpace colorSpace = 0;
  if (icc->getInfo(&bitsPerPixel, &pixmapWidth, &pixmapHeight, &colorSpace) != kcomSuccess) return 0;
  const u64 sourceRowBytes = pixmapRowBytes(width, bitsPerPixel);
  // The row size is passed on as unsigned, so a larger one would be truncated.
  if (sourceRowBytes > 0xFFFFFFFFu) return 0;
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[sourceRowBytes ? sourceRowBytes : 1]);
  if (!row) return 0;
  for (unsigned y = top; y < bottom; ++y, out += rowBytes) {
    if (icc->getPixelsInRect(left, y, right, y + 1, unsigned(sourceRowBytes), row.get()) != kcomSuccess) return 0;
    reduceICCRow(row.get(), width, bitsPerPixel, colorSpace, out);
  }
  return 1;
}
