// From a 24-megapixel JPEG file to a stored thumbnail pack, beside libjpeg's
// own decode of the same file at 1/8 scale, the floor of any such path; and
// the way back, a stored thumbnail read into a pixel map, beside the
// library decoding the same image.
//
// The thumbnail path reads the file, decodes it reduced toward 256 pixels
// (newPixelMapFromJPEG picks 1/8 here, 750 x 500), scales it in place to
// 256 pixels on the long side (256 x 170) and writes the thumbnail pack
// (uthCompressThumbnail, JPEG at the high quality).
//
// The read-back (uthDecompressThumbnail) takes a 256 x 170 RGB thumbnail
// stored in each kind: JPEG as uthCompressThumbnail writes it, beside
// libjpeg decoding the pack's JPEG data; LZW (24-bit rows) and PNG, each
// beside libpng decoding a PNG of the same pixels.
//
// Both sides of the file benchmarks read the file the same way, whole into
// memory with one read, and decode from there.
//
// The JPEG file, 6000 x 4000 pixels of gradients with noise, is made by the
// benchmark in /tmp and removed at exit. Packs come from the built
// OrvanComponents (THUMBNAIL_BENCH_COMPONENTS_MODULE).

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "TestPaths.h"
#include "ulzLZW.h"
#include "uthThumbnail.h"

namespace {

constexpr u32 kWidth = 6000, kHeight = 4000;
constexpr u32 kThumbnailSize = 256;

// A byte-aligned RGB map of width x height pixels of gradients with noise.
void makePhoto(CPixelMap* map, u32 width, u32 height) {
  if (!map->newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0)) std::abort();
  std::mt19937 rng(7);
  unsigned char* row = map->lockPixels();
  for (u32 y = 0; y < height; ++y, row += map->rowBytes) {
    for (u32 x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(x * 250 / width + rng() % 8);
      row[3 * x + 1] = static_cast<unsigned char>(y * 250 / height + rng() % 8);
      row[3 * x + 2] = static_cast<unsigned char>((x + y) * 150 / (width + height));
    }
  }
  map->unlockPixels();
}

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
    makePhoto(&map, kWidth, kHeight);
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

// The whole file, read at once.
std::vector<char> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> data(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  if (!in.read(data.data(), std::streamsize(data.size()))) std::abort();
  return data;
}

void startComponents() {
  if (!benchComponentsStarted(THUMBNAIL_BENCH_COMPONENTS_MODULE)) std::abort();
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
    const std::vector<char> data = readWholeFile(path);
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

// libjpeg alone, with its defaults, from the source that `setSource` sets
// up, at 1/`denominator` scale.
template <class SetSource>
void libjpegDecode(SetSource setSource, unsigned denominator) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  setSource(&info);
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = denominator;
  jpeg_start_decompress(&info);
  std::vector<JSAMPLE> image(size_t(info.output_width) * info.output_height * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.data() + size_t(info.output_scanline) * info.output_width * info.output_components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  benchmark::DoNotOptimize(image.data());
}

// libjpeg alone from the file at 1/8 scale.
void BM_LibjpegDecodeEighthScale(benchmark::State& state) {
  const std::string& path = theFile().path();
  for (auto _ : state) {
    const std::vector<char> data = readWholeFile(path);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    libjpegDecode([&](j_decompress_ptr info) { jpeg_mem_src(info, bytes, data.size()); }, 8);
  }
}
BENCHMARK(BM_LibjpegDecodeEighthScale)->Unit(benchmark::kMillisecond);

// ---- Reading stored thumbnails back

constexpr u32 kStoredWidth = 256, kStoredHeight = 170;

std::string handleBytes(unsigned char** handle) {
  return std::string(reinterpret_cast<char*>(*handle), ommGetHdlSize(handle));
}

// The stored thumbnail in each kind, with the data its anchor decodes.
struct StoredThumbnails {
  CInterfacePtr<IPack> jpeg, lzw, png;
  std::string jpegData, pngData;

  StoredThumbnails() {
    startComponents();
    CPixelMap map;
    makePhoto(&map, kStoredWidth, kStoredHeight);
    CommHdlOwner pngHandle;
    if (!ommNewHdl(0, 0, pngHandle.out()) || !map.pixelMapToPNG(pngHandle.get())) std::abort();
    pngData = handleBytes(pngHandle.get());
    // LZW data hold 24-bit pixels as blue, green, red.
    std::string bgr(reinterpret_cast<char*>(map.lockPixels()), size_t(map.rowBytes) * kStoredHeight);
    map.unlockPixels();
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    lzw = storedPack(compressLZW(bgr), kuthCompressionLZW);
    png = storedPack(pngData, kuthCompressionPNG);
    if (!uthCompressThumbnail(&map, 1, &jpeg)) std::abort();
    unsigned type = 0, size = 0;
    if (comFailed(jpeg->getItemInfo(kuthKeyData, &type, &size))) std::abort();
    jpegData.resize(size);
    if (comFailed(jpeg->getByteArray(kuthKeyData, reinterpret_cast<unsigned char*>(jpegData.data()), &size))) std::abort();
  }

  static std::string compressLZW(const std::string& bytes) {
    std::string out(bytes.size() * 5 + 8, '\0');
    unsigned char* source = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    unsigned char* destination = reinterpret_cast<unsigned char*>(out.data());
    out.resize(size_t(ulzCompressLZW(&source, &destination, int(bytes.size())) - reinterpret_cast<unsigned char*>(out.data())));
    return out;
  }

  static CInterfacePtr<IPack> storedPack(const std::string& data, tuthCompression compression) {
    CInterfacePtr<IPack> pack;
    if (comFailed(createRecPackInstance(&pack))) std::abort();
    pack->putByteArray(kuthKeyData, reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())),
                       unsigned(data.size()));
    pack->putLong(kuthKeyWidth, int(kStoredWidth));
    pack->putLong(kuthKeyHeight, int(kStoredHeight));
    pack->putLong(kuthKeyDepth, 24);
    pack->putLong(kuthKeyColor, 2);
    pack->putLong(kuthKeyQuality, 0);
    pack->putLong(kuthKeyCompression, int(compression));
    return pack;
  }
};

const StoredThumbnails& stored() {
  static const StoredThumbnails thumbnails;
  return thumbnails;
}

// Argument: the stored kind (tuthCompression: 1 LZW, 2 JPEG, 3 PNG).
void BM_ThumbnailReadBack(benchmark::State& state) {
  const StoredThumbnails& thumbnails = stored();
  IPack* const packs[] = {nullptr, thumbnails.lzw, thumbnails.jpeg, thumbnails.png};
  IPack* const pack = packs[state.range(0)];
  for (auto _ : state) {
    CPixelMap map;
    if (!uthDecompressThumbnail(pack, 0, 0, 0, &map)) return state.SkipWithError("the thumbnail could not be read");
    benchmark::DoNotOptimize(map.width);
  }
}
BENCHMARK(BM_ThumbnailReadBack)->Arg(kuthCompressionLZW)->Arg(kuthCompressionJPEG)->Arg(kuthCompressionPNG);

// libjpeg alone on the JPEG thumbnail's data, at full size.
void BM_LibjpegDecodeThumbnail(benchmark::State& state) {
  const std::string& data = stored().jpegData;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (auto _ : state) libjpegDecode([&](j_decompress_ptr info) { jpeg_mem_src(info, bytes, data.size()); }, 1);
}
BENCHMARK(BM_LibjpegDecodeThumbnail);

// libpng alone, through its simplified interface, on a PNG of the
// thumbnail's pixels.
void BM_LibpngDecodeThumbnail(benchmark::State& state) {
  const std::string& data = stored().pngData;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
      return state.SkipWithError("libpng refused the data");
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      return state.SkipWithError("libpng could not decode the data");
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibpngDecodeThumbnail);

}  // namespace
