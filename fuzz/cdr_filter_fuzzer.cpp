// Outside bytes through the CorelDRAW filter plug-in, created by class ID
// from the built module as the filter manager creates it: the input is a
// file of the RIFF form (the host hands out no ZIP store, so packages are
// not opened). Every format's reader runs over it, each format that takes
// the input reads its fields and thumbnail into a recording information
// (Filters/TestSupport), and the preview of each format that gives one is
// read whole when it is of a modest size.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {043B3F93-865D-41A0-B7A5-BB9D4D2B1A25}
constexpr _GUID kCdrImportClass = {0x043B3F93, 0x865D, 0x41A0, {0xB7, 0xA5, 0xBB, 0x9D, 0x4D, 0x2B, 0x1A, 0x25}};
constexpr unsigned kFormats = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMemoryOptions options;
  static IFilter1* const filter =
      startFuzzFilter(kCdrImportClass, CDR_FILTER_FUZZER_COMPONENTS_MODULE, CDR_FILTER_FUZZER_MODULE, &options);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kAnyPixmap);
  uerResetError();
  return 0;
}
