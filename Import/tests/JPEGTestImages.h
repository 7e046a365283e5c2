// JPEG data made with the base library's own writers, shared by the tests of
// the JPEG reader core and the seed corpus of its fuzz target: images from
// the encoder, segments from the marker writer, and hand-laid frame and
// scan headers. Each builder answers an empty string when a writer fails.

#ifndef IMPORT_TESTS_JPEG_TEST_IMAGES_H
#define IMPORT_TESTS_JPEG_TEST_IMAGES_H

#include <string>

#include "CPixelMap.h"
#include "OrvanTypes.h"
#include "jpegMarkers.h"
#include "ommMemory.h"
#include "ummHandles.h"

// Big-endian bytes of 16 bits.
inline std::string be16(u32 value) { return std::string{char(value >> 8), char(value & 0xFF)}; }

// A segment laid by hand: 0xFF, the marker, the length and the payload.
inline std::string laidSegment(u8 marker, const std::string& payload) {
  return std::string{char(0xFF), char(marker)} + be16(u32(payload.size() + 2)) + payload;
}

// The bytes of a handle, which is then disposed of.
inline std::string takeHandle(unsigned char** handle) {
  std::string bytes(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return bytes;
}

// The base library's encoding of a width x height pattern image of `bits`
// bits a pixel: 8 grey, 16 two components, 24 RGB, 32 CMYK (4 components).
inline std::string encodedImage(u32 width, u32 height, u32 bits) {
  const upmSampleOrder order = bits == 8    ? upmOrderByte
                               : bits == 16 ? upmOrder16
                               : bits == 24 ? upmOrderRGB
                                            : upmOrderCMYK;
  CPixelMap map;
  unsigned char** encoded = nullptr;
  if (!map.newPixelMap(width, height, bits, order, upmAlignByte, bits > 16, bits == 8) || !ommNewHdl(0, 0, &encoded)) {
    return std::string();
  }
  u8* pixels = map.lockPixels();
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < map.rowBytes; ++x) pixels[u64(y) * map.rowBytes + x] = u8((x * 37 + y * 91 + (x * y) % 23) * 7);
  }
  map.unlockPixels();
  if (!map.pixelMapToJPEG(90, encoded)) {
    ommDisposeHdl(encoded);
    return std::string();
  }
  return takeHandle(encoded);
}

// One segment of `marker` holding `payload`, written by the base library's
// marker writer (its prefix argument left empty).
inline std::string writtenSegment(u8 marker, const std::string& payload) {
  unsigned char** data = nullptr;
  if (!ummNewHdlFromPtr("\xFF\xD8\xFF\xD9", 4, &data)) return std::string();
  if (!jpegWriteMarkerDataBuffer(data, marker, nullptr, 0, payload.data(), u32(payload.size()))) {
    ommDisposeHdl(data);
    return std::string();
  }
  const std::string bytes = takeHandle(data);
  return bytes.substr(2, bytes.size() - 4);
}

// A frame header segment.
inline std::string frameSegment(u8 marker, u32 height, u32 width, u8 components) {
  std::string payload = std::string(1, char(8)) + be16(height) + be16(width) + char(components);
  for (u8 c = 0; c < components; ++c) payload += std::string{char(c + 1), char(0x11), char(0)};
  return laidSegment(marker, payload);
}

// The data with a frame header hidden in a DNL segment in front of the
// start of scan: the decoder skips the segment by its length, the marker
// scan only its first four bytes, and so takes the hidden frame.
inline std::string withHiddenFrame(const std::string& jpeg, u32 height, u32 width, u8 components) {
  const size_t scan = jpeg.rfind("\xFF\xDA");
  if (scan == std::string::npos) return std::string();
  return jpeg.substr(0, scan) +
         laidSegment(0xDC, std::string(2, '\0') + frameSegment(0xC0, height, width, components)) + jpeg.substr(scan);
}

// Start-of-image, the segments, and a start of scan with a few bytes of
// scan data and end-of-image behind it.
inline std::string headerOnly(const std::string& segments) {
  return "\xFF\xD8" + segments + laidSegment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\x12\x34" +
         "\xFF\xD9";
}

#endif  // IMPORT_TESTS_JPEG_TEST_IMAGES_H
