// Outside bytes through the QuarkXPress filter plug-in, created by class ID
// from the built module as the filter manager creates it: the input is
// first a document or job jacket without a resource fork, then the
// resource fork of a small fixed document (so that the keyword, text, page
// size and 'PICT' resources the filter reads come from the input). Each
// time every format's quick test runs, each format that takes the input
// reads its fields and thumbnail into a recording information
// (Filters/TestSupport), with the document text taken, and the preview of
// each format that gives one is read whole when it is of a modest size.
// The host offers managers that hand out nothing.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {ACBD8941-AFE7-11D4-B4C1-0050BAEBA6C7}
constexpr _GUID kQxpImportClass = {0xACBD8941, 0xAFE7, 0x11D4, {0xB4, 0xC1, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {895DDD31-5F38-11D5-B564-0050BAEBA6C7}
constexpr _GUID kAddText = {0x895DDD31, 0x5F38, 0x11D5, {0xB5, 0x64, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
constexpr unsigned kFormats = 4;

const char kFixedDocument[] = "\0\0MMXPR3 a fixed document";

IFilter1* startFilter() {
  static CMemoryOptions options;
  options.integers[CMemoryOptions::key(kAddText)] = 1;
  return startFuzzFilter(kQxpImportClass, QXP_FILTER_FUZZER_COMPONENTS_MODULE, QXP_FILTER_FUZZER_MODULE, &options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFilter();
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kAnyPixmap);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(kFixedDocument, sizeof kFixedDocument - 1),
                fuzzStreamOf(data, size), tFuzzPixels::kAnyPixmap);
  uerResetError();
  return 0;
}
