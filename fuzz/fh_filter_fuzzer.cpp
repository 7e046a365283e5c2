// Outside bytes through the FreeHand filter plug-in, created by class ID
// from the built module as the filter manager creates it: the input is
// first a document without a resource fork, then the resource fork of a
// small fixed document (so that the 'PICT' resources the filter reads come
// from the input). Each time every format's quick test runs, each format
// that takes the input reads its fields and thumbnail into a recording
// information (Filters/TestSupport), and the preview of each format that
// gives one is read whole when it is of a modest size. The host offers
// managers that hand out nothing, so the IPTC sub-filter does not run.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {EF7C8398-F781-11D4-AE93-0050E4203624}
constexpr _GUID kFhImportClass = {0xEF7C8398, 0xF781, 0x11D4, {0xAE, 0x93, 0x00, 0x50, 0xE4, 0x20, 0x36, 0x24}};
constexpr unsigned kFormats = 7;
// Every preview of the filter is an RGB image.
constexpr unsigned kPreviewDepth = 24;

const char kFixedDocument[] = "FH31 a document without a preview block";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMemoryOptions options;
  static IFilter1* const filter =
      fuzzStartFilter(FH_FILTER_FUZZER_COMPONENTS_MODULE, FH_FILTER_FUZZER_MODULE, kFhImportClass, &options);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  fuzzReadAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, kPreviewDepth);
  fuzzReadAsset(filter, fields, kFormats, fuzzStreamOf(kFixedDocument, sizeof kFixedDocument - 1),
                fuzzStreamOf(data, size), kPreviewDepth);
  uerResetError();
  return 0;
}
