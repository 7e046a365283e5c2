// Camera raw files for the tests, made with libtiff since no package ships
// raw samples: DNG files (sensor data under a colour filter array, or
// linear raw RGB) and TIFF raws of the makers LibRaw knows by their Make
// and Model tags, each with a JPEG preview, a preview of plain pixels or
// none, as the first directory with the sensor data in its SubIFD (or as
// the only directory without a preview). The sensor data are 16-bit
// samples of 12-bit values; the pictures are gradients that differ
// across and down, with a white block in the stored top left corner so
// that a test sees which way a picture was turned.
//
// Also the damage the filter must withstand, done to a written file:
// values of a directory entry rewritten in place.
//
// Compiled into the filter's tests and the tool's served tests; it needs
// libtiff only.

#ifndef RAW_CAMERA_IMPORT_TESTS_RAW_TEST_FILES_H
#define RAW_CAMERA_IMPORT_TESTS_RAW_TEST_FILES_H

#include <cstdint>
#include <string>
#include <vector>

struct tRawFileLayout {
  enum class tPreview { kNone, kJpeg, kPixels };

  std::string make = "Lumen";
  std::string model = "VX-2";
  // A DNG (DNGVersion, UniqueCameraModel, a colour matrix, AsShotNeutral
  // 0.5 1 0.7), else a TIFF raw of `make`.
  bool dng = true;
  // Linear raw RGB (DNG only) instead of the RGGB filter array.
  bool linear = false;
  uint32_t width = 256, height = 192;
  // Tiles of 64 x 64 instead of one strip.
  bool tiled = false;
  tPreview preview = tPreview::kJpeg;
  uint32_t previewWidth = 160, previewHeight = 120;
  // The first directory's Orientation (1 to 8).
  unsigned orientation = 1;
  // Replaces the first four bytes ("IIRO" makes an Olympus ORF, "IIU\0" a
  // Panasonic RW2 of a TIFF raw).
  std::string mark;
};

// Writes the raw to `path`; false when libtiff fails.
bool writeRawFile(const std::string& path, const tRawFileLayout& layout);

// Rewrites in place each value of the entry `tag` of the directory at
// `directory` (0 the first, 1 its first SubIFD) of the TIFF file `path`
// with `value`; false when there is no such entry.
bool rewriteTagValues(const std::string& path, unsigned directory, uint16_t tag, uint32_t value);

// The white block's side in the stored top left corner of a preview or
// sensor picture of that width.
uint32_t markSide(uint32_t width);

#endif  // RAW_CAMERA_IMPORT_TESTS_RAW_TEST_FILES_H
