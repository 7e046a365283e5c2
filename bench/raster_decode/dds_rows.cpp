// raster_decode_bench's rows of the DirectDraw Surface filter: a 4096 x
// 4096 texture as DXT1 and DXT5 blocks beside libsquish's DecompressImage
// of the same blocks (the filter is to reach 0.8 times its rate), and
// uncompressed with 32-bit pixels beside ImageMagick's library decoding
// it to 8-bit RGBA (1.0 times). ImageMagick writes the files from the
// bench's photo at that size.

#include <squish.h>

#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {21DBC021-F407-45E6-8CC1-825B61AA2061}
constexpr _GUID kDdsImportClass = {0x21DBC021, 0xF407, 0x45E6, {0x8C, 0xC1, 0x82, 0x5B, 0x61, 0xAA, 0x20, 0x61}};
constexpr u32 kSide = 4096;
constexpr size_t kHeaderBytes = 128;

// The texture `name`, converted by ImageMagick with `options`.
std::string texture(const char* name, const char* options) {
  const std::string photo =
      rasterBenchFile("texture.ppm", [](const std::string& path) { return writeRasterBenchPhoto(path, kSide, kSide); });
  if (photo.empty()) return {};
  return rasterBenchFile(name, [&](const std::string& made) {
    return rasterBenchRun(std::string(CONVERT_PROGRAM) + " '" + photo + "' -alpha set -channel A -fx 'i/w'" +
                          " +channel -define dds:mipmaps=0 " + options + " dds:'" + made + "'");
  });
}

void decodeBlocks(benchmark::State& state, const char* name, const char* compression, int squishFlags) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_DDS_MODULE, kDdsImportClass);
  const std::string path = texture(name, compression);
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  std::vector<u8> pixels(size_t(kSide) * kSide * 4);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); },
      [&] {
        squish::DecompressImage(pixels.data(), kSide, kSide, bytes.data() + kHeaderBytes, squishFlags);
        return bytes.size() > kHeaderBytes;
      },
      0.8);
}

void BM_DdsDxt1(benchmark::State& state) {
  decodeBlocks(state, "texture-dxt1.dds", "-define dds:compression=dxt1", squish::kDxt1);
}
BENCHMARK(BM_DdsDxt1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DdsDxt5(benchmark::State& state) {
  decodeBlocks(state, "texture-dxt5.dds", "-define dds:compression=dxt5", squish::kDxt5);
}
BENCHMARK(BM_DdsDxt5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DdsUncompressed32(benchmark::State& state) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_DDS_MODULE, kDdsImportClass);
  const std::string path = texture("texture-rgba.dds", "-define dds:compression=none");
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); }, [&] { return magickDecode(bytes, "DDS", "RGBA"); },
      1.0);
}
BENCHMARK(BM_DdsUncompressed32)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
