// Feeds arbitrary bytes to the JPEG readers: the marker-segment functions,
// the header reader and, for images small enough to keep a run short,
// decoding into a pixel map and the automatic lossless transform. Besides
// running clean, it checks what the marker functions promise: joined data
// are never larger than the input, a delete leaves no such segment, and data
// written behind APP0 read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CPixelMap.h"
#include "FuzzCheck.h"
#include "jpegMarkers.h"
#include "jpegTransform.h"
#include "jpegUtils.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr u8 kFuzzMarker = 0xEB;
constexpr char kFuzzSignature[] = "FZ";

void readSegments(const uint8_t* data, u32 size) {
  const struct {
    u8 marker;
    const char* signature;
  } reads[] = {{0xE1, "Exif"}, {0xE5, nullptr}, {0xED, "Photoshop 3.0"}, {0xFE, nullptr}};
  for (const auto& read : reads) {
    unsigned char** joined = nullptr;
    if (jpegReadMarkerDataBuffer(data, size, read.marker, read.signature, &joined)) {
      fuzzCheck(ommGetHdlSize(joined) > 0 && ommGetHdlSize(joined) < size);
    }
    ommDisposeHdl(joined);
  }
}

void deleteWriteAndReadBack(unsigned char** handle) {
  int found = 0;
  u32 offset = 0;
  if (jpegGetOffsetBehindMarker(handle, 0xE0, nullptr, 0, &found, &offset)) {
    fuzzCheck(offset <= ommGetHdlSize(handle) && (found || offset == 2));
  }
  if (!jpegDeleteJPEGMarkerData(handle, kFuzzMarker, kFuzzSignature, sizeof(kFuzzSignature))) return;
  fuzzCheck(jpegGetOffsetBehindMarker(handle, kFuzzMarker, kFuzzSignature, sizeof(kFuzzSignature), &found, &offset));
  fuzzCheck(!found);
  static const char kPayload[] = "written by the fuzzer";
  fuzzCheck(jpegWriteMarkerDataBuffer(handle, kFuzzMarker, kFuzzSignature, sizeof(kFuzzSignature), kPayload,
                                      sizeof(kPayload)));
  unsigned char** back = nullptr;
  fuzzCheck(jpegReadMarkerDataBuffer(*handle, ommGetHdlSize(handle), kFuzzMarker, kFuzzSignature, &back));
  fuzzCheck(ommGetHdlSize(back) == sizeof(kPayload) && std::memcmp(*back, kPayload, sizeof(kPayload)) == 0);
  ommDisposeHdl(back);
}

void decodeAndTransform(const uint8_t* data, u32 size) {
  u32 width = 0, height = 0, bits = 0;
  if (!jpegGetInfoBuffer(data, size, &width, &height, &bits, nullptr, nullptr)) return;
  fuzzCheck(bits >= 8 && bits <= 80 && bits % 8 == 0);
  if (u64(width) * height > 1 << 16) return;
  CPixelMap map;
  if (map.newPixelMapFromJPEG(data, size, upmAlign32, data[size - 1] % 32, 0)) {
    fuzzCheck(map.pixels && map.width <= width && map.height <= height);
  }
  unsigned char** out = nullptr;
  int applied = -1;
  if (jpegTransformBuffer(data, size, kjpegTransformAuto, size & 1, 1, &applied, &out)) {
    fuzzCheck(applied >= kjpegTransformNone && applied <= kjpegTransformRotate270);
  }
  ommDisposeHdl(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  const u32 length = u32(size);
  readSegments(data, length);
  unsigned char** handle = nullptr;
  if (!ummNewHdlFromPtr(data, length, &handle)) return 0;
  deleteWriteAndReadBack(handle);
  ommDisposeHdl(handle);
  decodeAndTransform(data, length);
  uerResetError();
  return 0;
}
