// raster_decode_bench's rows of the Scitex CT filter: 6000 x 4000 CMYK and
// RGB files, prepress scans as the pixel converter's Scitex CT writer
// (AssetProcessors/PixelRecast/src/SCTWriter.h) makes them from the bench's
// photo, decoded through the preview pixmap (CMYK converted to RGB) beside
// ImageMagick's library decoding the same files from memory; the filter
// is to reach 1.0 times its rate.

#include <fstream>
#include <utility>

#include "IDataStream.h"
#include "PixelRecastTestSupport.h"
#include "RasterDecodeBench.h"
#include "SCTWriter.h"
#include "TestPaths.h"

namespace {

// {30875072-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kScitexImportClass = {0x30875072, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
constexpr u32 kWidth = 6000, kHeight = 4000;

// The photo's pixels as `bits`-bit samples: RGB, or inks of the photo's
// complement with no black.
std::vector<u8> photoPixels(unsigned bits) {
  const std::string ppm = rasterBenchFile("photo-6000.ppm", [](const std::string& made) {
    return writeRasterBenchPhoto(made, kWidth, kHeight);
  });
  const std::vector<u8> bytes = ppm.empty() ? std::vector<u8>() : rasterBenchBytes(ppm);
  const size_t pixels = size_t(kWidth) * kHeight;
  if (bytes.size() < pixels * 3) return {};
  const u8* rgb = bytes.data() + (bytes.size() - pixels * 3);
  if (bits == 24) return std::vector<u8>(rgb, rgb + pixels * 3);
  std::vector<u8> inks(pixels * 4, 0);
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) inks[i * 4 + c] = u8(255 - rgb[i * 3 + c]);
  return inks;
}

// The file of `name`, written by the pixel converter's writer.
std::string writtenFile(const char* name, unsigned bits) {
  return rasterBenchFile(name, [&](const std::string& made) {
    std::vector<u8> pixels = photoPixels(bits);
    if (pixels.empty()) return false;
    const tStreamRef stream = memoryStream();
    if (!writePixmapToSCT(memoryPixmap(bits, kWidth, kHeight, std::move(pixels)), parametersOf("Resolution=300"),
                          stream))
      return false;
    std::ofstream(made, std::ios::binary) << streamBytes(stream);
    return true;
  });
}

void decodeScitex(benchmark::State& state, const char* name, unsigned bits) {
  IFilter1* filter = rasterBenchFilter(RASTER_DECODE_BENCH_SCITEX_MODULE, kScitexImportClass);
  const std::string path = writtenFile(name, bits);
  if (!filter || path.empty()) return state.SkipWithError("the filter or the file is missing");
  const std::vector<u8> bytes = rasterBenchBytes(path);
  rasterDecodeInTurns(
      state, [&] { return decodeThroughPreview(filter, path, 0); }, [&] { return magickDecode(bytes, "SCT", "RGB"); },
      1.0);
}

void BM_ScitexCMYK(benchmark::State& state) { decodeScitex(state, "scan-cmyk.sct", 32); }
BENCHMARK(BM_ScitexCMYK)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScitexRGB(benchmark::State& state) { decodeScitex(state, "scan-rgb.sct", 24); }
BENCHMARK(BM_ScitexRGB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
