// The pixel converter component converting a 24-megapixel JPEG file (6000 x
// 4000) into a 1024-pixel-wide JPEG (JPEGQuality 8) through
// IAssetConvert2::convertAssetInContainer, as other components call it:
// the module through the real asset-store and filter manager, the file
// read by the built JPEG filter from a folder of the POSIX file store, the
// new file made in a folder of it (and deleted again). Beside it, in the
// same run, libvips's vips_thumbnail of the same file to the same width,
// saved by vips_jpegsave_buffer at quality 80, on one thread. Conversions
// per second of process CPU time: libvips works in threads of its own even
// at a concurrency of 1.
//
// The world is the converter tests' (AssetProcessors/PixelRecast/tests),
// started once for the process.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <vips/vips.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "IAssetConvert.h"
#include "PixelRecastWorld.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kWidth = 6000;
constexpr unsigned kHeight = 4000;
constexpr int kTargetWidth = 1024;
constexpr int kQuality = 80;

// A photo-like JPEG of the full size, at quality 90.
std::string sourceJPEG() {
  std::vector<u8> rgb(size_t(kWidth) * kHeight * 3);
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      u8* pixel = &rgb[(size_t(y) * kWidth + x) * 3];
      pixel[0] = u8(x / 24 + ((x * y) & 7));
      pixel[1] = u8(y / 16 + ((x ^ y) & 3));
      pixel[2] = u8((x + y) / 40);
    }
  }
  tjhandle compressor = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::string bytes;
  if (tjCompress2(compressor, rgb.data(), int(kWidth), 0, int(kHeight), TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) ==
      0)
    bytes.assign(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(compressor);
  return bytes;
}

struct tConverterWorld {
  tConverterWorld() : framework(benchComponentsStarted(PIXEL_CONVERTER_BENCH_COMPONENTS_MODULE)) {
    if (!framework || !world.converter) std::abort();
    source = world.folder.writeFile("photo.jpg", sourceJPEG());
    world.folder.makeFolder("out");
    sourceAsset = world.access("photo.jpg");
    container = world.access("out");
    converter = world.as<IAssetConvert2>(IID_IAssetConvert2);
    if (!sourceAsset || !container || !converter) std::abort();
  }
  bool framework;
  PixelRecastWorld world;
  std::string source;
  CInterfacePtr<IAssetAccess> sourceAsset, container;
  CInterfacePtr<IAssetConvert2> converter;
};

tConverterWorld& converterWorld() {
  static tConverterWorld started;
  return started;
}

bool vipsStarted() {
  static const bool ok = [] {
    if (VIPS_INIT("pixel_converter_bench") != 0) return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  return ok;
}

// One conversion into the folder; the new file goes again.
bool converterConversion(tConverterWorld& world) {
  static CXString parameters("Format=JPEG JPEGQuality=8 Width=1024 Height=0");
  CInterfacePtr<IAssetAccess> made;
  const bool converted =
      world.converter->convertAssetInContainer(world.sourceAsset, nullptr,
                                               const_cast<unsigned short*>(parameters.getUCharPtrReadOnlyTerminated()),
                                               world.container, &made) == kcomSuccess &&
      made;
  if (made) made->deleteAsset();
  return converted;
}

bool vipsConversion(const std::string& path) {
  VipsImage* thumbnail = nullptr;
  void* jpeg = nullptr;
  size_t size = 0;
  const bool converted = vips_thumbnail(path.c_str(), &thumbnail, kTargetWidth, nullptr) == 0 &&
                         vips_jpegsave_buffer(thumbnail, &jpeg, &size, "Q", kQuality, nullptr) == 0 && size > 0;
  g_free(jpeg);
  if (thumbnail) g_object_unref(thumbnail);
  return converted;
}

void ConverterToJPEG(benchmark::State& state) {
  tConverterWorld& world = converterWorld();
  for (auto _ : state) {
    if (!converterConversion(world)) state.SkipWithError("the conversion failed");
  }
  state.counters["conversions/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void VipsThumbnailToJPEG(benchmark::State& state) {
  const std::string& path = converterWorld().source;
  if (!vipsStarted()) {
    state.SkipWithError("libvips did not start");
    return;
  }
  for (auto _ : state) {
    if (!vipsConversion(path)) state.SkipWithError(vips_error_buffer());
  }
  state.counters["conversions/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ConverterToJPEG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(VipsThumbnailToJPEG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
