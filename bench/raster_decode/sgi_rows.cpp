// raster_decode_bench's row of the SGI filter: the bench's 4000 x 3000
// photo as a run-length encoded SGI file (written by ImageMagick), beside
// ImageMagick's library decoding it to 8-bit RGB; the filter is to reach
// 1.0 times its rate.

#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {C08C8D2A-7B7E-4079-8B73-58FDAC424B47}
constexpr _GUID kSgiImportClass = {0xC08C8D2A, 0x7B7E, 0x4079, {0x8B, 0x73, 0x58, 0xFD, 0xAC, 0x42, 0x4B, 0x47}};

void BM_SgiRunLength(benchmark::State& state) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_SGI_MODULE, kSgiImportClass);
  const std::string photo = rasterBenchPhoto();
  const std::string path = photo.empty() ? "" : rasterBenchFile("photo-rle.sgi", [&](const std::string& made) {
    return rasterBenchRun(std::string(CONVERT_PROGRAM) + " '" + photo + "' -compress RLE sgi:'" + made + "'");
  });
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); }, [&] { return magickDecode(bytes, "SGI", "RGB"); },
      1.0);
}
BENCHMARK(BM_SgiRunLength)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
