// raster_decode_bench's row of the PCX filter: the bench's 4000 x 3000
// photo as a 24-bit PCX file of three planes, run-length encoded (written
// by ImageMagick), beside ImageMagick's library decoding it to 8-bit RGB;
// the filter is to reach 1.0 times its rate.

#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {30875071-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kPcxImportClass = {0x30875071, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

void BM_Pcx24Bits(benchmark::State& state) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_PCX_MODULE, kPcxImportClass);
  const std::string photo = rasterBenchPhoto();
  const std::string path = photo.empty() ? "" : rasterBenchFile("photo.pcx", [&](const std::string& made) {
    return rasterBenchRun(std::string(CONVERT_PROGRAM) + " '" + photo + "' -type TrueColor pcx:'" + made + "'");
  });
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); }, [&] { return magickDecode(bytes, "PCX", "RGB"); },
      1.0);
}
BENCHMARK(BM_Pcx24Bits)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
