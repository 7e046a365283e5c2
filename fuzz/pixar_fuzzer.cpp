// Outside bytes through the Pixar picture filter plug-in: the header, the fields and thumbnail, and the preview read row by row from the stream, created by class ID from the built module
// as the filter manager creates it, into a recording information, the
// preview read whole when it is of a modest size. Nothing may crash, or
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {51F55368-3749-418E-A56F-D514D01EFA1C}
constexpr _GUID kFilterClass = {0x51F55368, 0x3749, 0x418E, {0xA5, 0x6F, 0xD5, 0x14, 0xD0, 0x1E, 0xFA, 0x1C}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFuzzFilter(kFilterClass, PIXAR_FUZZER_COMPONENTS_MODULE, PIXAR_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, 1, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kAnyPixmap);
  uerResetError();
  return 0;
}
