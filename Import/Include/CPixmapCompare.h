// CPixmapCompare: compares two pictures (IPixmap.h) and paints a difference
// image into a third pixmap that the caller provides, and
// CPixmapCompareParams, its settings.
//
// Where the pictures agree the result shows a base colour (mid grey by
// default); where they differ the base colour is pushed up or down by the
// channel differences, or, on a black or white base, the result shows the
// magnitude of the difference. Pixels whose colour distance stays below
// the tolerance count as equal. Pictures of different sizes are centred on
// each other: only the overlap is compared, and the parts of the larger
// picture outside it are copied into the result unchanged. The corners
// that neither margin covers (one picture taller, the other wider), and
// the last row or column when a size differs by exactly 1, are left as the
// result held them.
//
// Rows as IPixmap delivers them: 8 bits a grey byte, 16 a grey and an alpha
// byte, 24 red, green, blue, 32 red, green, blue, alpha. Differences are
// computed at 24 and 32 bits; shallower inputs are widened first, grey
// replicated into the three channels and missing alpha taken as 255.
//
// The operations record no errors: they return 1 on success, 0 on failure.
// The comparison works row by row and never holds a whole picture; what
// it wrote before a failure stays in the result.

#ifndef C_PIXMAP_COMPARE_H
#define C_PIXMAP_COMPARE_H

#include "IPixmap.h"
#include "OrvanTypes.h"

class CPixmapCompareParams {
 public:
  CPixmapCompareParams() = default;
  CPixmapCompareParams(const CPixmapCompareParams& other) = default;

  virtual CPixmapCompareParams& operator=(const CPixmapCompareParams& other);
  // Restores the defaults.
  virtual void reset();

  // The base colour, 0x00RRGGBB.
  u32 noDiffColor = 0x808080;
  // Colour distance below which a pixel counts as equal; 0 compares exactly
  // and selects the direct difference rules.
  u32 tolerance = 0;
  // Lets pictures of nearly the same aspect ratio share the smaller size
  // (see getResultDimensions).
  int32 scaleToFit = 0;
  // Base black (white with invert) instead of noDiffColor; with tolerance 0
  // the result shows the magnitude of the difference.
  int32 blackOrWhiteBase = 0;
  // Second minus first instead of first minus second, and white instead of
  // black as the base of blackOrWhiteBase.
  int32 invert = 0;
  // Copied and reset with the others; nothing reads it.
  u32 reserved = 0;
};

class CPixmapCompare {
 public:
  CPixmapCompare() = delete;

  // The depth and size the result pixmap must have: the larger depth; the
  // common size when both pictures have it, else the larger width and
  // height, unless params.scaleToFit is set and the aspect ratios differ by
  // less than about 5 degrees (an angle from the five-term arctangent
  // series), when the smaller width and height are taken and *scaled is 1.
  // Every output may be null and none is written on failure; a width,
  // height or depth of 0 fails.
  static int getResultDimensions(IPixmap* first, IPixmap* second, const CPixmapCompareParams& params, unsigned* depth,
                                 unsigned* width, unsigned* height, int* scaled);

  // Paints the comparison into `result`, which must answer
  // IPixmapOperations, have the size getResultDimensions gives and at
  // least its depth; both inputs must be narrower than 2^24 pixels. Never
  // scales: pictures that were to be compared at a smaller common size
  // must be brought to it first.
  static int process(IPixmap* first, IPixmap* second, const CPixmapCompareParams& params, IPixmap* result);

  // The difference of two rows of `width` pixels at 24 bits into `out`.
  static void calcBuffDifference24(const unsigned char* first, const unsigned char* second, unsigned width,
                                   unsigned noDiffColor, unsigned toleranceSquared, int blackOrWhiteBase, int invert,
                                   unsigned char* out);
  // The same at 32 bits; the output alpha is the larger input alpha. With
  // `alphaFirst` the rows begin with one alpha byte, whose larger value
  // opens the output, and the pixels follow it.
  static void calcBuffDifference32Alpha(const unsigned char* first, const unsigned char* second, unsigned width,
                                        int alphaFirst, unsigned noDiffColor, unsigned toleranceSquared,
                                        int blackOrWhiteBase, int invert, unsigned char* out);

  // Widens a row of `width` pixels in place from 8, 16 or 24 bits to 24 or
  // 32 (grey replicated, alpha 255 where none was, a grey pixel's alpha
  // kept at 32 and dropped at 24); the buffer must hold the widened row.
  // 0 for a null row or any other pair of depths.
  static int expandToRGBA(unsigned char* row, unsigned width, unsigned fromDepth, unsigned toDepth);
};

#endif  // C_PIXMAP_COMPARE_H
