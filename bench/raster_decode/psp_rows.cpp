// raster_decode_bench's row of the Paint Shop Pro filter: a 3000 x 2000
// 24-bit composite of three zlib-deflated channels, built from the bench's
// photo by the filter tests' builder (Filters/PspImport/tests), decoded
// through the preview pixmap. No program reads the format, so the figure
// is the filter's alone, beside zlib's uncompress of the same channel
// bytes (no speed is wanted of it).

#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "PspFileBuilder.h"
#include "RasterDecodeBench.h"
#include "TestPaths.h"

namespace {

// {34B336DD-9606-4BB0-B008-565BB40D3005}
constexpr _GUID kPspImportClass = {0x34B336DD, 0x9606, 0x4BB0, {0xB0, 0x08, 0x56, 0x5B, 0xB4, 0x0D, 0x30, 0x05}};
constexpr u32 kWidth = 3000, kHeight = 2000;

// The red, green and blue planes of a photo written as a binary PPM.
std::vector<std::string> photoPlanes() {
  const std::string ppm = rasterBenchFile("photo-3000.ppm", [](const std::string& made) {
    return writeRasterBenchPhoto(made, kWidth, kHeight);
  });
  std::vector<std::string> planes(3);
  const std::vector<u8> bytes = ppm.empty() ? std::vector<u8>() : rasterBenchBytes(ppm);
  const size_t pixels = size_t(kWidth) * kHeight;
  if (bytes.size() < pixels * 3) return planes;
  const u8* rgb = bytes.data() + (bytes.size() - pixels * 3);
  for (size_t i = 0; i < pixels * 3; ++i) planes[i % 3] += char(rgb[i]);
  return planes;
}

void BM_PaintShopProLZ77(benchmark::State& state) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_PSP_MODULE, kPspImportClass);
  psp_test::tImage composite;
  composite.width = kWidth;
  composite.height = kHeight;
  composite.compression = 2;
  composite.channels = photoPlanes();
  std::vector<std::string> deflated;
  for (const std::string& plane : composite.channels) deflated.push_back(psp_test::deflated(plane));
  const std::string path = composite.channels[0].empty() ? "" : rasterBenchFile("photo.psp", [&](const std::string& made) {
    psp_test::tGeneral general;
    general.width = kWidth;
    general.height = kHeight;
    general.compression = 2;
    std::ofstream(made, std::ios::binary)
        << psp_test::fileHeader() + psp_test::generalBlock(general) + psp_test::bankBlock({composite});
    return true;
  });
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  std::vector<u8> plane(size_t(kWidth) * kHeight);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); },
      [&] {
        for (const std::string& channel : deflated) {
          uLongf size = uLongf(plane.size());
          if (uncompress(plane.data(), &size, reinterpret_cast<const Bytef*>(channel.data()), uLong(channel.size())) !=
              Z_OK)
            return false;
        }
        return true;
      },
      0.0);
}
BENCHMARK(BM_PaintShopProLZ77)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
