// PNG data for the pixmap tests, written by libpng itself (independent of
// the decoder under test): any colour type and depth, palettes with
// transparency, backgrounds, colour chunks and interlacing.

#ifndef ORVANCOMPONENTS_TESTS_PNG_TEST_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_PNG_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

// The chunks that describe an image's colours; unset ones are not written.
struct ColourChunks {
  double gamma = 0;            // "gAMA" when above 0
  bool sRGBPrimaries = false;  // "cHRM" with the sRGB white point and primaries
  int sRGBIntent = -1;         // "sRGB" when 0 or above
  std::string profile;         // "iCCP" when not empty
};

struct PNGImage {
  PNGImage(int width, int height, int colorType, int depth, std::vector<u8> rows, std::vector<png_color> palette = {})
      : width(width),
        height(height),
        colorType(colorType),
        depth(depth),
        rows(std::move(rows)),
        palette(std::move(palette)) {}

  int width;
  int height;
  int colorType;
  int depth;
  // Rows as the file holds them, packed, row after row.
  std::vector<u8> rows;
  std::vector<png_color> palette;
  // "tRNS" of a palette image: alpha per palette entry.
  std::vector<u8> transparency;
  // "bKGD", in the image's own sample values (a palette index for palettes).
  std::optional<png_color_16> background;
  ColourChunks colour;
  bool interlaced = false;
};

// `size` bytes of noise, the same in every run, which compress poorly.
inline std::vector<u8> patternBytes(size_t size) {
  std::vector<u8> bytes(size);
  u32 state = 2463534242u;
  for (u8& byte : bytes) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    byte = u8(state >> 11);
  }
  return bytes;
}

namespace pngtest {

inline void append(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

inline void fail(png_structp, png_const_charp message) {
  ADD_FAILURE() << "libpng could not write the test image: " << message;
  std::abort();
}

}  // namespace pngtest

inline std::string encodePNG(const PNGImage& image) {
  std::string png;
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngtest::fail, nullptr);
  png_infop info = png_create_info_struct(writer);
  png_set_write_fn(writer, &png, pngtest::append, nullptr);
  png_set_IHDR(writer, info, image.width, image.height, image.depth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty()) png_set_PLTE(writer, info, image.palette.data(), int(image.palette.size()));
  if (!image.transparency.empty()) {
    png_set_tRNS(writer, info, image.transparency.data(), int(image.transparency.size()), nullptr);
  }
  if (image.background) png_set_bKGD(writer, info, &*image.background);
  const ColourChunks& colour = image.colour;
  if (colour.gamma > 0) png_set_gAMA(writer, info, colour.gamma);
  if (colour.sRGBPrimaries) png_set_cHRM(writer, info, 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
  if (colour.sRGBIntent >= 0) png_set_sRGB(writer, info, colour.sRGBIntent);
  if (!colour.profile.empty()) {
    png_set_iCCP(writer, info, "test", PNG_COMPRESSION_TYPE_BASE,
                 reinterpret_cast<png_const_bytep>(colour.profile.data()), png_uint_32(colour.profile.size()));
  }
  png_write_info(writer, info);
  const size_t rowBytes = image.rows.size() / size_t(image.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y) rows.push_back(const_cast<png_bytep>(image.rows.data() + y * rowBytes));
  png_write_image(writer, rows.data());
  png_write_end(writer, info);
  png_destroy_write_struct(&writer, &info);
  return png;
}

#endif  // ORVANCOMPONENTS_TESTS_PNG_TEST_SUPPORT_H
