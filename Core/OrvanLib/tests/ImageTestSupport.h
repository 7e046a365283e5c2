// Image data for the JPEG and PNG tests: handles owned by the test, JPEG
// data made and decoded by the system library (TurboJPEG, independent of the
// code under test), PNG data made by libpng, and hand-made marker segments.

#ifndef ORVANLIB_TESTS_IMAGE_TEST_SUPPORT_H
#define ORVANLIB_TESTS_IMAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "ommMemory.h"
#include "ummHandles.h"

// Owns a memory handle.
class Handle {
 public:
  Handle() = default;
  explicit Handle(const std::string& bytes) {
    EXPECT_EQ(1, ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle_));
  }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&&) = delete;
  ~Handle() { ommDisposeHdl(handle_); }

  unsigned char** get() const { return handle_; }
  // Where a function that makes a new handle puts it.
  unsigned char*** out() { return &handle_; }
  std::string bytes() const {
    return handle_ ? std::string(reinterpret_cast<char*>(*handle_), ommGetHdlSize(handle_)) : std::string();
  }

 private:
  unsigned char** handle_ = nullptr;
};

// `count` samples that all hold `value`.
inline std::string repeatedBytes(const std::string& value, size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += value;
  return bytes;
}

// JPEG data of `pixels` (rows of width x the format's bytes) encoded by the
// system library, accurate DCT. Gray formats are encoded as gray, CMYK as
// YCCK (the library's choice).
inline std::string libraryEncode(const std::string& pixels, int width, int height, int pixelFormat,
                                 int subsampling = TJSAMP_444, int quality = 100) {
  tjhandle library = tjInitCompress();
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const int result =
      tjCompress2(library, reinterpret_cast<const unsigned char*>(pixels.data()), width, 0, height, pixelFormat, &data,
                  &size, pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : subsampling, quality, TJFLAG_ACCURATEDCT);
  EXPECT_EQ(0, result) << tjGetErrorStr2(library);
  std::string jpeg(reinterpret_cast<char*>(data), size);
  tjFree(data);
  tjDestroy(library);
  return jpeg;
}

// JPEG data decoded by the system library at full size.
struct LibraryImage {
  bool decoded = false;
  int width = 0, height = 0, colorspace = -1;
  std::string pixels;
};

inline LibraryImage libraryDecode(const std::string& jpeg, int pixelFormat) {
  LibraryImage image;
  tjhandle library = tjInitDecompress();
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  int subsampling = 0;
  if (tjDecompressHeader3(library, data, jpeg.size(), &image.width, &image.height, &subsampling, &image.colorspace) ==
      0) {
    image.pixels.resize(size_t(image.width) * image.height * tjPixelSize[pixelFormat]);
    image.decoded = tjDecompress2(library, data, jpeg.size(), reinterpret_cast<unsigned char*>(image.pixels.data()),
                                  image.width, 0, image.height, pixelFormat, TJFLAG_ACCURATEDCT) == 0;
  }
  tjDestroy(library);
  return image;
}

// Every byte of `actual` within `tolerance` of the same byte of `expected`.
inline ::testing::AssertionResult bytesNear(const std::string& expected, const std::string& actual, int tolerance) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    const int difference = std::abs(int(u8(expected[i])) - int(u8(actual[i])));
    if (difference > tolerance) {
      return ::testing::AssertionFailure()
             << "byte " << i << ": " << int(u8(expected[i])) << " and " << int(u8(actual[i]));
    }
  }
  return ::testing::AssertionSuccess();
}

// A marker segment with a 16-bit length: 0xFF, marker, length, payload.
inline std::string segment(u8 marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}

// Length of the segment the data hold at `offset`.
inline size_t segmentLength(const std::string& jpeg, size_t offset) {
  return 2 + (size_t(u8(jpeg[offset + 2])) << 8 | u8(jpeg[offset + 3]));
}

// The JPEG data with `segments` inserted at `offset` (2: behind
// start-of-image).
inline std::string withSegments(std::string jpeg, size_t offset, const std::string& segments) {
  return jpeg.insert(offset, segments);
}

// The offset behind the library's JFIF APP0 segment, which it writes first.
inline size_t behindJFIF(const std::string& jpeg) { return 2 + segmentLength(jpeg, 2); }

// PNG data of `pixels` (rows of width x the format's bytes, no padding)
// written by libpng's simplified writer in its `format` (PNG_FORMAT_...).
inline std::string libraryEncodePNG(const std::string& pixels, u32 width, u32 height, u32 format) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::string data(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, data.data(), &size, 0, pixels.data(), 0, nullptr));
  data.resize(size);
  return data;
}

#endif  // ORVANLIB_TESTS_IMAGE_TEST_SUPPORT_H
