// Outside bytes through the movie filter plug-in, created by class ID from
// the built module as the filter manager creates it: every format (the
// MPEG-4 family, Matroska and WebM, AVI, Flash Video, MPEG program,
// elementary and transport streams) tells the input by its first bytes,
// checks its structure, reads it through FFmpeg over the input's stream,
// the fields, read problems and thumbnail into a recording information,
// and its preview is read whole when modest in size. Nothing may crash,
// hang, throw, or read or write outside its buffers; a preview is a 24-bit
// picture of its pixels.

#include <cstddef>
#include <cstdint>

#include "FieldIdentifiers.h"
#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {9DA5FA75-9EDC-40E7-B0F2-9874C4C1AD46}
constexpr _GUID kMovieImportClass = {0x9DA5FA75, 0x9EDC, 0x40E7, {0xB0, 0xF2, 0x98, 0x74, 0xC4, 0xC1, 0xAD, 0x46}};
constexpr unsigned kFormats = 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kMovieImportClass, MOVIE_FILTER_FUZZER_COMPONENTS_MODULE, MOVIE_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = [] {
    CStdSet<_GUID> set = CRecordingAssetInformation::fieldsOf(filter);
    set.add(g_fidReadProblems);
    return set;
  }();
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kRgbPixels);
  uerResetError();
  return 0;
}
