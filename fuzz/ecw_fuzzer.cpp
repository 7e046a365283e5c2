// Outside bytes through the ECW filter plug-in: the header parse and its fields (it has no preview), created by class ID from the built module
// as the filter manager creates it, into a recording information, the
// preview read whole when it is of a modest size. Nothing may crash, or
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {8FC418EF-F553-4A57-B230-4E4FD4511C71}
constexpr _GUID kFilterClass = {0x8FC418EF, 0xF553, 0x4A57, {0xB2, 0x30, 0x4E, 0x4F, 0xD4, 0x51, 0x1C, 0x71}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFuzzFilter(kFilterClass, ECW_FUZZER_COMPONENTS_MODULE, ECW_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, 1, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kRgbPixels);
  uerResetError();
  return 0;
}
