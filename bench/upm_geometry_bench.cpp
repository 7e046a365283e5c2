// Scaling and rotating a 4000 x 3000 photo-sized pixel map: a reduction at
// the same depth, a reduction to 8-bit gray, an enlargement, and quarter
// turns of a map that is not square (into a second map) and of a square one
// (in place).

#include <benchmark/benchmark.h>

#include <random>

#include "CPixelMap.h"

namespace {

void makePhoto(CPixelMap* map, u32 width, u32 height) {
  map->newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0);
  std::mt19937 rng(7);
  unsigned char* row = map->lockPixels();
  for (u32 y = 0; y < map->height; ++y, row += map->rowBytes) {
    for (u32 x = 0; x < map->width; ++x) {
      row[3 * x] = static_cast<unsigned char>(x / 16 + rng() % 8);
      row[3 * x + 1] = static_cast<unsigned char>(y / 12 + rng() % 8);
      row[3 * x + 2] = static_cast<unsigned char>((x + y) / 28);
    }
  }
  map->unlockPixels();
}

// Arguments: the result's depth, width and height.
void BM_Scale(benchmark::State& state) {
  CPixelMap photo;
  makePhoto(&photo, 4000, 3000);
  const u32 bits = u32(state.range(0)), width = u32(state.range(1)), height = u32(state.range(2));
  for (auto _ : state) {
    state.PauseTiming();
    CPixelMap map;
    photo.createCopy(&map);
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.scale(bits, upmOrderDefault, width, height));
  }
}
BENCHMARK(BM_Scale)->Args({24, 1000, 750})->Args({8, 1000, 750})->Args({24, 6000, 4500})->Unit(benchmark::kMillisecond);

// Arguments: the map's width and height.
void BM_Rotate(benchmark::State& state) {
  CPixelMap map;
  makePhoto(&map, u32(state.range(0)), u32(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(map.rotatePixelMap(1));
}
BENCHMARK(BM_Rotate)->Args({4000, 3000})->Args({3000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace
