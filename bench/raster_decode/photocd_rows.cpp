// raster_decode_bench's rows of the Photo CD filter: an image pack that
// ImageMagick writes from the bench's photo at its 768 x 512 base,
// decoded through the preview pixmap beside ImageMagick's library
// decoding the same pack from memory; the filter is to reach 1.0 times its
// rate.

#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {74729BC1-510A-11D5-B555-0050BAEBA6C7}
constexpr _GUID kPhotoCdImportClass = {0x74729BC1, 0x510A, 0x11D5, {0xB5, 0x55, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

void BM_PhotoCdBase(benchmark::State& state) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_PHOTOCD_MODULE, kPhotoCdImportClass);
  const std::string photo = rasterBenchPhoto();
  const std::string path = photo.empty() ? "" : rasterBenchFile("photo.pcd", [&](const std::string& made) {
    return rasterBenchRun(std::string(CONVERT_PROGRAM) + " '" + photo + "' -resize '768x512!' pcd:'" + made + "'");
  });
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); }, [&] { return magickDecode(bytes, "PCD", "RGB"); },
      1.0);
}
BENCHMARK(BM_PhotoCdBase)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
