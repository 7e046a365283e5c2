// Readers of the GIF, BMP and PCX files the converter writes: the netpbm
// converters of Debian (giftopnm, bmptopnm, pcxtoppm) as other programs
// read them, and the GIF filter's own LZW codec for what netpbm does not
// show (the table, the code size, the indices).

#ifndef PIXELRECAST_TESTS_RASTER_FILE_READERS_H
#define PIXELRECAST_TESTS_RASTER_FILE_READERS_H

#include <string>
#include <vector>

#include "GifCodec.h"
#include "OrvanTypes.h"

// A netpbm image with every format (PBM, PGM, PPM) given as red, green,
// blue bytes.
struct tNetpbmImage {
  bool read = false;
  unsigned width = 0, height = 0;
  std::vector<u8> rgb;
};

// What `program` (a netpbm converter to PNM) makes of `bytes`.
tNetpbmImage readWithNetpbm(const char* program, const std::string& bytes);

// One GIF image as the codec decodes it.
struct tGIFFile {
  bool read = false;
  std::string version;  // "87a" or "89a"
  unsigned width = 0, height = 0;
  std::vector<tColorTableEntry> table;
  int transparentIndex = -1;  // -1: no graphic control extension
  unsigned codeSize = 0;
  std::vector<u8> indices;
};

tGIFFile readGIF(const std::string& bytes);

// The red, green, blue bytes of a decoded GIF, transparent pixels as
// `transparent`.
std::vector<u8> gifColors(const tGIFFile& file, const std::vector<u8>& transparent);

#endif  // PIXELRECAST_TESTS_RASTER_FILE_READERS_H
