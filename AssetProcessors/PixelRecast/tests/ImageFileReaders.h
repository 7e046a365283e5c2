// Readers of the files the converter writes, as other programs read them:
// libjpeg-turbo, libpng and libtiff over bytes in memory. Each gives what it
// read, with `read` false when the library refused the file. Also a real
// ICC profile, for the writers that check the profiles they embed.

#ifndef PIXELRECAST_TESTS_IMAGE_FILE_READERS_H
#define PIXELRECAST_TESTS_IMAGE_FILE_READERS_H

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "OrvanTypes.h"

struct tMarker {
  int code;
  std::string data;
};

// What libjpeg reads from a file.
struct tJPEGFile {
  bool read = false;
  unsigned width = 0, height = 0;
  int components = 0;
  J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
  bool adobe = false;
  int adobeTransform = -1;
  int densityUnit = -1;
  unsigned xDensity = 0, yDensity = 0;
  std::vector<u16> luminanceTable;
  std::vector<tMarker> markers;
  std::vector<u8> pixels;
};

tJPEGFile readJPEG(const std::string& bytes);

// What libpng reads from a file.
struct tPNGFile {
  bool read = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colorType = -1;
  int bitDepth = 0;
  int interlace = -1;
  png_uint_32 xPerMetre = 0;
  png_uint_32 yPerMetre = 0;
  int physUnit = -1;
  std::string iccName;
  std::string icc;
  std::string xmpKey;
  std::string xmp;
  int xmpCompression = 99;
  std::vector<std::vector<u8>> rows;
};

tPNGFile readPNG(const std::string& bytes);

// What libtiff reads: the tags the writer sets and the decoded strip, read
// as the file holds it (mode "c": libtiff does not cut it into strips of its
// own).
struct tTIFFImage {
  bool read = false;
  u32 width = 0, length = 0;
  u16 photometric = 0, samples = 0, bitsPerSample = 0, compression = 0, resolutionUnit = 0;
  float xResolution = 0;
  u16 extraCount = 0, extraKind = 0;
  u32 strips = 0;
  std::string strip;
};

tTIFFImage readTIFF(const std::string& bytes);

// The sRGB profile of Little CMS.
std::string sRGBProfile();

#endif  // PIXELRECAST_TESTS_IMAGE_FILE_READERS_H
