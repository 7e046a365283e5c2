// Outside bytes through the metafile filter plug-in, created by class ID
// from the built module as the filter manager creates it: every format
// (plain, enhanced, placeable) tests the input, gzip-compressed inputs
// through the gzip stream and the zlib codec of the core components, reads
// its size fields and thumbnail into a recording information and asks for
// its preview, both drawn by the renderer (32-bit drawing-surface pixmaps).
// The host's asset-store manager hands out nothing, so a compressed
// metafile is decoded and tested but not read further. Nothing may crash,
// hang, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {2FEC8D6A-DE85-4ADB-BA3F-7BB57CFA1FC0}
constexpr _GUID kMetafileImportClass = {0x2FEC8D6A, 0xDE85, 0x4ADB, {0xBA, 0x3F, 0x7B, 0xB5, 0x7C, 0xFA, 0x1F, 0xC0}};
constexpr unsigned kFormats = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter = startFuzzFilter(kMetafileImportClass, METAFILE_FILTER_FUZZER_COMPONENTS_MODULE,
                                                  METAFILE_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kDrawnPixels);
  uerResetError();
  return 0;
}
