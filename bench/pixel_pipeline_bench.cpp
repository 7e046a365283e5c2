// The pixel converter's pipeline turning a 24-megapixel RGB memory pixmap
// (6000 x 4000) into a 1024-pixel-wide JPEG (JPEGQuality 8) through
// bProcessPixmapToFormat, in conversions per second, beside libvips doing
// the same work on the same pixels in the same run, on one thread:
// vips_resize to the same width and vips_jpegsave_buffer at quality 80.
// The PSNR between the two decoded outputs is reported with the pipeline's
// figure, so that speed is not bought with a worse picture. Times are the
// process's CPU time: libvips works in threads of its own even at a
// concurrency of 1.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <vips/vips.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchOutputStream.h"
#include "ConversionPipeline.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "Parameters.h"
#include "PhotoPixmap.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kTargetWidth = 1024;
constexpr int kQuality = 80;

const std::vector<u8>& pixels() {
  static const std::vector<u8> bytes = photoPixels();
  return bytes;
}

// The source as a memory pixmap of the components factory; null when the
// framework did not start.
IPixmap* sourcePixmap() {
  static CInterfacePtr<IPixmap> pixmap;
  static const bool made =
      benchComponentsStarted(PIXEL_PIPELINE_BENCH_COMPONENTS_MODULE) && makePhotoPixmap(pixels(), pixmap);
  return made ? static_cast<IPixmap*>(pixmap) : nullptr;
}

bool vipsStarted() {
  static const bool ok = [] {
    if (VIPS_INIT("pixel_pipeline_bench") != 0) return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  return ok;
}

// libvips's conversion of the same pixels; empty on failure.
std::string vipsConversion() {
  VipsImage* in =
      vips_image_new_from_memory(pixels().data(), pixels().size(), int(kPhotoWidth), int(kPhotoHeight), 3, VIPS_FORMAT_UCHAR);
  VipsImage* resized = nullptr;
  void* jpeg = nullptr;
  size_t size = 0;
  std::string bytes;
  if (in && vips_resize(in, &resized, double(kTargetWidth) / kPhotoWidth, nullptr) == 0 &&
      vips_jpegsave_buffer(resized, &jpeg, &size, "Q", kQuality, nullptr) == 0) {
    bytes.assign(static_cast<const char*>(jpeg), size);
  }
  g_free(jpeg);
  if (resized) g_object_unref(resized);
  if (in) g_object_unref(in);
  return bytes;
}

bool pipelineConversion(IPixmap* source, CBenchOutputStream* stream) {
  static const CParameters parameters = [] {
    CParameters made;
    made.initFromString(CXString("Format=JPEG JPEGQuality=8 Width=1024 Height=0"));
    return made;
  }();
  stream->clear();
  return bProcessPixmapToFormat(source, parameters, nullptr, nullptr, stream, 72, 72) == 1;
}

// RGB pixels of a JPEG, with its size; empty when it does not decode.
std::vector<u8> decoded(const std::string& jpeg, int* width, int* height) {
  tjhandle decompressor = tjInitDecompress();
  int subsampling = 0, colorSpace = 0;
  std::vector<u8> rgb;
  auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  if (tjDecompressHeader3(decompressor, data, jpeg.size(), width, height, &subsampling, &colorSpace) == 0) {
    rgb.resize(size_t(*width) * *height * 3);
    if (tjDecompress2(decompressor, data, jpeg.size(), rgb.data(), *width, 0, *height, TJPF_RGB, 0) != 0) rgb.clear();
  }
  tjDestroy(decompressor);
  return rgb;
}

// The PSNR in dB between two JPEGs of the same size; 0 when they differ in
// size or do not decode.
double psnr(const std::string& a, const std::string& b) {
  int widthA = 0, heightA = 0, widthB = 0, heightB = 0;
  const std::vector<u8> first = decoded(a, &widthA, &heightA), second = decoded(b, &widthB, &heightB);
  if (first.empty() || widthA != widthB || heightA != heightB || first.size() != second.size()) return 0;
  double squares = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    const double difference = double(first[i]) - second[i];
    squares += difference * difference;
  }
  const double mean = squares / double(first.size());
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

void PipelineToJPEG(benchmark::State& state) {
  IPixmap* source = sourcePixmap();
  if (!source || !vipsStarted()) {
    state.SkipWithError("no memory pixmap or libvips");
    return;
  }
  CBenchOutputStream stream;
  for (auto _ : state) {
    if (!pipelineConversion(source, &stream)) state.SkipWithError("failed");
  }
  state.counters["conversions/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["PSNR dB"] = psnr(stream.bytes(), vipsConversion());
}

void VipsResizeToJPEG(benchmark::State& state) {
  if (!vipsStarted()) {
    state.SkipWithError("libvips did not start");
    return;
  }
  for (auto _ : state) {
    if (vipsConversion().empty()) state.SkipWithError(vips_error_buffer());
  }
  state.counters["conversions/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(PipelineToJPEG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(VipsResizeToJPEG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
