// Outside bytes through the WebP filter plug-in, created by class ID from
// the built module as the filter manager creates it: the file taken apart
// by libwebp's demultiplexer, its fields, chunks and first frame decoded
// at the thumbnail's size into a recording information, then the preview
// read whole when modest in size. Nothing may crash, hang, throw, or read
// or write outside its buffers, and no decode may hold more pixels than
// the picture it gives.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {6E2A9C41-3D85-4F1B-B7A0-5C9E12D4F863}
constexpr _GUID kWebpImportClass = {0x6E2A9C41, 0x3D85, 0x4F1B, {0xB7, 0xA0, 0x5C, 0x9E, 0x12, 0xD4, 0xF8, 0x63}};
constexpr unsigned kFormats = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kWebpImportClass, WEBP_FILTER_FUZZER_COMPONENTS_MODULE, WEBP_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kRgbPixels);
  uerResetError();
  return 0;
}
