// Scaling and rotating a 4000 x 3000 photo-sized pixel map: a reduction at
// the same depth, a reduction to 8-bit gray, an enlargement, and quarter
// turns of a map that is not square (into a second map) and of a square one
// (in place), each turn beside libvips's vips_rot of the same pixels into
// an image in memory. libvips runs on one thread, as the pixel maps do.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdlib>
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

void startVips() {
  static const bool started = [] {
    if (VIPS_INIT("upm_geometry_bench") != 0) return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  if (!started) std::abort();
}

// Arguments: the image's width and height.
void BM_VipsRotate(benchmark::State& state) {
  startVips();
  CPixelMap photo;
  makePhoto(&photo, u32(state.range(0)), u32(state.range(1)));
  const void* pixels = photo.lockPixels();
  VipsImage* image = vips_image_new_from_memory(pixels, size_t(photo.rowBytes) * photo.height, int(photo.width),
                                                int(photo.height), 3, VIPS_FORMAT_UCHAR);
  for (auto _ : state) {
    VipsImage* turned = nullptr;
    VipsImage* memory = vips_image_new_memory();
    if (vips_rot(image, &turned, VIPS_ANGLE_D90, nullptr) != 0 || vips_image_write(turned, memory) != 0) {
      state.SkipWithError(vips_error_buffer());
      break;
    }
    benchmark::DoNotOptimize(VIPS_IMAGE_ADDR(memory, 0, 0));
    g_object_unref(turned);
    g_object_unref(memory);
  }
  g_object_unref(image);
  photo.unlockPixels();
}
BENCHMARK(BM_VipsRotate)->Args({4000, 3000})->Args({3000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace
