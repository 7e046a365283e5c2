// Outside bytes through the Paint Shop Pro filter plug-in, created by class
// ID from the built module as the filter manager creates it: the block
// walk, the fields into a recording information, the thumbnail with the
// embedded thumbnail tried first (then the composite), and the preview
// (the composite, then the thumbnail), read whole. Nothing may crash, or
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "RasterFilterOptions.h"
#include "TestPaths.h"

namespace {

// {34B336DD-9606-4BB0-B008-565BB40D3005}
constexpr _GUID kPspImportClass = {0x34B336DD, 0x9606, 0x4BB0, {0xB0, 0x08, 0x56, 0x5B, 0xB4, 0x0D, 0x30, 0x05}};

CMemoryOptions* thumbnailFirst() {
  static CMemoryOptions options;
  options.setOptionIntegerValue(thSrcOptionID, 1);
  return &options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kPspImportClass, PSP_FUZZER_COMPONENTS_MODULE, PSP_FUZZER_MODULE, thumbnailFirst());
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, 1, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kAnyPixmap);
  uerResetError();
  return 0;
}
