// Outside bytes through the HEIF filter plug-in, created by class ID from
// the built module as the filter manager creates it: every format (HEIC,
// HEIF, AVIF) read by libheif through the asset's stream, its fields,
// metadata blocks and primary image (or thumbnail item) decoded and
// reduced to the thumbnail's size, then the preview read whole when modest
// in size. Nothing may crash, hang, throw, or read or write outside its
// buffers, and no picture wider or taller than libheif is let read is
// decoded.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {A41F7D26-95C3-4E08-8B6D-0F3C27E9B514}
constexpr _GUID kHeifImportClass = {0xA41F7D26, 0x95C3, 0x4E08, {0x8B, 0x6D, 0x0F, 0x3C, 0x27, 0xE9, 0xB5, 0x14}};
constexpr unsigned kFormats = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kHeifImportClass, HEIF_FILTER_FUZZER_COMPONENTS_MODULE, HEIF_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kRgbPixels);
  uerResetError();
  return 0;
}
