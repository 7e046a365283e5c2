// The bytes of a BMP file of one white pixel: a file that the BMP filter
// reads, for tests whose assets must get records of their own.

#ifndef VELMORA_CLASSES_TESTS_ONE_PIXEL_BITMAP_H
#define VELMORA_CLASSES_TESTS_ONE_PIXEL_BITMAP_H

#include <string>

inline std::string onePixelBMP() {
  const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                      // file
                                 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0,  // info
                                 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0xFF, 0xFF, 0xFF, 0};                                                 // pixel
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

#endif  // VELMORA_CLASSES_TESTS_ONE_PIXEL_BITMAP_H
