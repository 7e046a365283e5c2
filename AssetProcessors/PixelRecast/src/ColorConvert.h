// CColorConvert: rows of 8-bit samples from one colour space to another,
// without colour management. The pipeline converts every row whose source
// and target colour spaces differ through it, and removes alpha against a
// background colour with it. CMYK and LAB reach RGB through the imaging
// base's pixel conversion (upmColorConversion.h); every other pair is a
// formula of its own.
//
// Sample layouts, one byte a sample (tICCColorSpace codes): 1 XYZ, 2 LAB
// (L, a + 128, b + 128), 4 YCC (Y, Cb, Cr), 6 RGB, 7 GRAY (luminance, 0
// black), 10 CMYK (ink, 255 full), 11 CMY, 12 YUV and 13 YIQ (chroma as
// signed bytes), 14 line art (1 bit a pixel, bit 0 the high bit of the
// first byte, a set bit white), 15 RGB+alpha, 16 GRAY+alpha (gray as ink,
// 0 white), 17 Linotype LAB (the bytes the imaging base takes), 18
// LAB+alpha, 19 CMYK+alpha, 20 Linotype LAB+alpha.

#ifndef PIXELRECAST_COLOR_CONVERT_H
#define PIXELRECAST_COLOR_CONVERT_H

#include "IPixmap.h"
#include "OrvanTypes.h"

// Further colour-space codes that only the converter meets (PixmapAccess.h
// has those of the writers).
enum : tICCColorSpace {
  kColorSpaceXYZ = 1,
  kColorSpaceYCC = 4,
  kColorSpaceCMY = 11,
  kColorSpaceYUV = 12,
  kColorSpaceYIQ = 13,
};

class CColorConvert {
 public:
  // Converts one row: (source, source bytes, destination, destination
  // bytes, table or null, background); 1 or 0.
  typedef int (*tRowFunction)(const u8*, u32, u8*, u32, const int32*, u32);

  CColorConvert() = default;
  virtual ~CColorConvert();
  CColorConvert(const CColorConvert&) = delete;
  CColorConvert& operator=(const CColorConvert&) = delete;

  // Releases any earlier set-up, then selects the row function for the
  // pair; 1 when the pair is supported, else 0. Equal spaces copy (the
  // shorter of the two byte counts). `background` is 0xRRGGBB (0xFFFFFFFF
  // counts as white); CMYK+alpha to CMYK takes it as packed ink C, M, Y, K
  // from the high byte down: black is full ink 0xFFFFFFFF, white no ink,
  // other colours their RGB-to-CMYK ink. From GRAY+alpha the background is
  // the gray of the colour, (299 R + 587 G + 114 B) / 1000.
  virtual int initConvert(tICCColorSpace source, tICCColorSpace target, u32 background);
  // Frees the table and forgets the pair.
  virtual void exitConvert();
  // Converts as many pixels as both the source and the destination bytes
  // hold. `source` may be `destination` itself, or lie at the end of the
  // destination's bytes when the target pixels are longer. RGB+alpha to
  // GRAY and to CMYK convert only in place (source equals destination).
  // 0 when no pair is selected or the row fails.
  virtual int convert(const void* source, u32 sourceBytes, void* destination, u32 destinationBytes);
  // Builds the YCC table (8 rows of 256 fixed-point products; both build
  // the same one). A table that cannot be had is no failure: the
  // conversions then use their formulas. Returns 1.
  virtual int initRGBtoGRAY();
  virtual int initRGBtoYCC();

 private:
  tRowFunction m_function = nullptr;
  int32* m_table = nullptr;
  u32 m_background = 0xFFFFFF;
};

#endif  // PIXELRECAST_COLOR_CONVERT_H
