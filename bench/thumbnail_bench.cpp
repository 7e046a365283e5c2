// From a 24-megapixel JPEG file to a stored thumbnail pack, beside libjpeg's
// own decode of the same file at 1/8 scale, the floor of any such path.
//
// The thumbnail path reads the file, decodes it reduced toward 256 pixels
// (newPixelMapFromJPEG picks 1/8 here, 750 x 500), scales it in place to
// 256 pixels on the long side (256 x 170) and writes the thumbnail pack
// (uthCompressThumbnail, JPEG at the high quality).
//
// The JPEG file, 6000 x 4000 pixels of gradients with noise, is made by the
// benchmark in /tmp and removed at exit. Packs come from the built
// OrvanComponents (THUMBNAIL_BENCH_COMPONENTS_MODULE).

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPixelMap.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uthThumbnail.h"

namespace {

constexpr u32 kWidth = 6000, kHeight = 4000;
constexpr u32 kThumbnailSize = 256;

// The JPEG file, written once and removed at exit.
class JpegFile {
 public:
  JpegFile() {
    char name[] = "/tmp/thumbnail_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    path_ = name;
    const std::string jpeg = makeJpeg();
    std::ofstream(path_, std::ios::binary).write(jpeg.data(), std::streamsize(jpeg.size()));
  }
  ~JpegFile() { std::remove(path_.c_str()); }

  const std::string& path() const { return path_; }

 private:
  static std::string makeJpeg() {
    CPixelMap map;
    if (!map.newPixelMap(kWidth, kHeight, 24, upmOrderRGB, upmAlignByte, 1, 0)) std::abort();
    std::mt19937 rng(7);
    unsigned char* row = map.lockPixels();
    for (u32 y = 0; y < kHeight; ++y, row += map.rowBytes) {
      for (u32 x = 0; x < kWidth; ++x) {
        row[3 * x] = static_cast<unsigned char>(x / 24 + rng() % 8);
        row[3 * x + 1] = static_cast<unsigned char>(y / 16 + rng() % 8);
        row[3 * x + 2] = static_cast<unsigned char>((x + y) / 40);
      }
    }
    map.unlockPixels();
    CommHdlOwner jpeg;
    if (!ommNewHdl(0, 0, jpeg.out()) || !map.pixelMapToJPEG(85, jpeg.get())) std::abort();
    return std::string(reinterpret_cast<char*>(*jpeg.get()), ommGetHdlSize(jpeg.get()));
  }

  std::string path_;
};

const JpegFile& theFile() {
  static const JpegFile file;
  return file;
}

void startComponents() {
  static const bool started = [] {
    const osFileSpec module(THUMBNAIL_BENCH_COMPONENTS_MODULE);
    return comInit() == 1 && comregRegisterModule(&module) == 1;
  }();
  if (!started) std::abort();
}

// Scales the map to kThumbnailSize pixels on its long side, keeping its
// depth and proportions.
bool scaleToThumbnail(CPixelMap* map) {
  const u32 longSide = std::max(map->width, map->height);
  if (longSide <= kThumbnailSize) return true;
  const u32 width = std::max<u32>(1, u32(u64(map->width) * kThumbnailSize / longSide));
  const u32 height = std::max<u32>(1, u32(u64(map->height) * kThumbnailSize / longSide));
  return map->scale(map->bitsPerPixel, map->sampleOrder, width, height) == 1;
}

void BM_ThumbnailFromJpegFile(benchmark::State& state) {
  startComponents();
  const std::string& path = theFile().path();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPixelMap map;
    CInterfacePtr<IPack> thumbnail;
    if (!map.newPixelMapFromJPEG(data.data(), u32(data.size()), upmAlignByte, kThumbnailSize, kThumbnailSize) ||
        !scaleToThumbnail(&map) || !uthCompressThumbnail(&map, 1, &thumbnail)) {
      state.SkipWithError("the thumbnail could not be made");
      break;
    }
    benchmark::DoNotOptimize(thumbnail.operator IPack*());
  }
}
BENCHMARK(BM_ThumbnailFromJpegFile)->Unit(benchmark::kMillisecond);

// libjpeg alone, with its defaults, from the file at 1/8 scale.
void BM_LibjpegDecodeEighthScale(benchmark::State& state) {
  const std::string& path = theFile().path();
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> image(size_t(info.output_width) * info.output_height * info.output_components);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = image.data() + size_t(info.output_scanline) * info.output_width * info.output_components;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_LibjpegDecodeEighthScale)->Unit(benchmark::kMillisecond);

}  // namespace
