// raster_decode_bench's rows of the portable-anymap filter: the bench's
// 4000 x 3000 photo as a PPM, and as a 16-bit PGM (written by ImageMagick),
// beside ImageMagick's library decoding it to 8-bit RGB; the filter is to
// reach 1.0 times its rate.

#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {D2F17341-E7BD-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kPnmImportClass = {0xD2F17341, 0xE7BD, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

void decodePnm(benchmark::State& state, const std::string& path, unsigned formatIndex) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_PNM_MODULE, kPnmImportClass);
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, formatIndex); },
      [&] { return magickDecode(bytes, "PNM", "RGB"); }, 1.0);
}

void BM_PnmPixelMap(benchmark::State& state) { decodePnm(state, rasterBenchPhoto(), 2); }
BENCHMARK(BM_PnmPixelMap)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PnmGreyMap16(benchmark::State& state) {
  const std::string photo = rasterBenchPhoto();
  const std::string path = photo.empty() ? "" : rasterBenchFile("photo16.pgm", [&](const std::string& made) {
    return rasterBenchRun(std::string(CONVERT_PROGRAM) + " '" + photo + "' -colorspace gray -depth 16 pgm:'" + made +
                          "'");
  });
  decodePnm(state, path, 1);
}
BENCHMARK(BM_PnmGreyMap16)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
