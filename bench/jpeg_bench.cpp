// Decoding a 4000 x 3000 photo-sized JPEG into a pixel map at full size and
// reduced toward preview limits (1/2, 1/4, 1/8), and encoding it again.

#include <benchmark/benchmark.h>

#include <random>

#include "CPixelMap.h"
#include "ommMemory.h"

namespace {

// JPEG data of a 4000 x 3000 RGB image of smooth gradients with noise.
unsigned char** makeJpeg() {
  CPixelMap map;
  map.newPixelMap(4000, 3000, 24, upmOrderRGB, upmAlignByte, 1, 0);
  std::mt19937 rng(5);
  unsigned char* row = map.lockPixels();
  for (u32 y = 0; y < map.height; ++y, row += map.rowBytes) {
    for (u32 x = 0; x < map.width; ++x) {
      row[3 * x] = static_cast<unsigned char>(x / 16 + rng() % 8);
      row[3 * x + 1] = static_cast<unsigned char>(y / 12 + rng() % 8);
      row[3 * x + 2] = static_cast<unsigned char>((x + y) / 28);
    }
  }
  map.unlockPixels();
  unsigned char** jpeg = nullptr;
  ommNewHdl(0, 0, &jpeg);
  map.pixelMapToJPEG(85, jpeg);
  return jpeg;
}

unsigned char** theJpeg() {
  static unsigned char** jpeg = makeJpeg();
  return jpeg;
}

// Argument: the width and height limit (0: full size).
void BM_Decode(benchmark::State& state) {
  unsigned char** jpeg = theJpeg();
  const u32 limit = u32(state.range(0));
  for (auto _ : state) {
    CPixelMap map;
    benchmark::DoNotOptimize(map.newPixelMapFromJPEG(*jpeg, ommGetHdlSize(jpeg), upmAlign32, limit, limit));
  }
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(2000)->Arg(1000)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
  CPixelMap map;
  unsigned char** jpeg = theJpeg();
  map.newPixelMapFromJPEG(*jpeg, ommGetHdlSize(jpeg), upmAlignByte, 0, 0);
  unsigned char** out = nullptr;
  ommNewHdl(0, 0, &out);
  for (auto _ : state) benchmark::DoNotOptimize(map.pixelMapToJPEG(85, out));
  ommDisposeHdl(out);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

}  // namespace
