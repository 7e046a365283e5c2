// raster_decode_bench's rows of the Targa filter: a 4000 x 3000 24-bit
// Targa file, raw and run-length encoded (written by ImageMagick from the
// bench's photo), beside ImageMagick's library decoding it to 8-bit RGB;
// the filter is to reach 1.0 times its rate.

#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {4D265AC1-522A-44DB-89A1-04F423FA73BC}
constexpr _GUID kTargaImportClass = {0x4D265AC1, 0x522A, 0x44DB, {0x89, 0xA1, 0x04, 0xF4, 0x23, 0xFA, 0x73, 0xBC}};

void decodeTarga(benchmark::State& state, const char* name, const char* compression) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_TARGA_MODULE, kTargaImportClass);
  const std::string photo = rasterBenchPhoto();
  const std::string path = photo.empty() ? "" : rasterBenchFile(name, [&](const std::string& made) {
    return rasterBenchRun(std::string(CONVERT_PROGRAM) + " '" + photo + "' -compress " + compression + " tga:'" + made +
                          "'");
  });
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); }, [&] { return magickDecode(bytes, "TGA", "RGB"); },
      1.0);
}

void BM_TargaRaw(benchmark::State& state) { decodeTarga(state, "photo-raw.tga", "None"); }
BENCHMARK(BM_TargaRaw)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TargaRunLength(benchmark::State& state) { decodeTarga(state, "photo-rle.tga", "RLE"); }
BENCHMARK(BM_TargaRunLength)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
