// The module strings that name a bitmap's compression in the Compression
// field.

#ifndef BMP_IMPORT_BMP_COMPRESSION_NAMES_H
#define BMP_IMPORT_BMP_COMPRESSION_NAMES_H

#include "OrvanTypes.h"

// The string of compression code `compression` (none, RLE8, RLE4, bit
// fields, JPEG, PNG); 0 for another code, which names nothing.
constexpr u32 bmpCompressionNameString(u32 compression) {
  constexpr u32 kStrings[] = {1047, 1054, 1053, 1055, 1056, 1057};
  return compression < sizeof kStrings / sizeof kStrings[0] ? kStrings[compression] : 0;
}

#endif  // BMP_IMPORT_BMP_COMPRESSION_NAMES_H
