// tTiffOrientation: how the rows a TIFF file stores become the upright
// picture its Orientation tag describes. Orientations 1 to 4 keep rows as
// rows, mirrored or flipped; 5 to 8 make rows columns. An orientation
// outside 1 to 8 is taken as 1. Header-only.
//
// The stored pixel of upright pixel (x, y), for a stored image of
// width x height:
//   a = transposed ? y : x,      b = transposed ? x : y,
//   column = columnsReversed ? width - 1 - a : a,
//   row = rowsReversed ? height - 1 - b : b.

#ifndef TIFF_IMPORT_READER_TIFF_ORIENTATION_H
#define TIFF_IMPORT_READER_TIFF_ORIENTATION_H

#include "OrvanTypes.h"

struct tTiffOrientation {
  bool transposed = false;
  bool columnsReversed = false;
  bool rowsReversed = false;

  static constexpr tTiffOrientation of(unsigned orientation) {
    constexpr tTiffOrientation kTable[9] = {
        {false, false, false},  // (outside 1 to 8)
        {false, false, false},  // 1: top left
        {false, true, false},   // 2: top right
        {false, true, true},    // 3: bottom right
        {false, false, true},   // 4: bottom left
        {true, false, false},   // 5: left top
        {true, false, true},    // 6: right top
        {true, true, true},     // 7: right bottom
        {true, true, false},    // 8: left bottom
    };
    return kTable[orientation <= 8 ? orientation : 0];
  }

  // The upright picture's width and height of a stored image.
  u32 uprightWidth(u32 width, u32 height) const { return transposed ? height : width; }
  u32 uprightHeight(u32 width, u32 height) const { return transposed ? width : height; }
};

#endif  // TIFF_IMPORT_READER_TIFF_ORIENTATION_H
