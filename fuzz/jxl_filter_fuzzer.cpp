// Outside bytes through the JPEG XL filter plug-in, created by class ID
// from the built module as the filter manager creates it: the header,
// colour profile and Exif and XMP boxes read by libjxl, the first frame
// decoded and reduced to the thumbnail's size, then the preview read whole
// when modest in size. Nothing may crash, hang, throw, or read or write
// outside its buffers, and no picture of more pixels than the filter's cap
// is decoded.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {C7D3E58A-1B64-4F92-A0E7-83B5D2916C4F}
constexpr _GUID kJxlImportClass = {0xC7D3E58A, 0x1B64, 0x4F92, {0xA0, 0xE7, 0x83, 0xB5, 0xD2, 0x91, 0x6C, 0x4F}};
constexpr unsigned kFormats = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kJxlImportClass, JXL_FILTER_FUZZER_COMPONENTS_MODULE, JXL_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kRgbPixels);
  uerResetError();
  return 0;
}
