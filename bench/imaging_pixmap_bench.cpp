// The imaging pixmap's load of a 24-bit RGB preview with an embedded
// wide-gamut profile, which converts it to sRGB (perceptual), beside
// libvips's ICC transform of the same pixels with the same profile to its
// built-in sRGB into an image in memory, on one thread. Both report
// Mpixel/s.

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <vips/vips.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "IPixmap.h"
#include "items/CImagingPicture.h"

namespace {

// Builds the profile in memory from a white point, three primaries and one gamma curve, so the
// benchmark needs no profile file on disk.
std::vector<u8> wideGamutProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}};
  cmsToneCurve* const gamma = cmsBuildGamma(nullptr, 2.2);
  // All three channels share one curve, which is why it is freed once at the end and not per
  // channel.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsUInt32Number size = 0;
  // With a null buffer the call only reports the size needed; the second call fills a buffer of
  // that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<u8> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(gamma);
  return bytes;
}

// Both benchmarks call this with the same size and get identical bytes. For example, i = 4 lies in
// pixel 1, so it gives (124 + 5) >> 2 = 32.
std::vector<u8> picture(unsigned width, unsigned height) {
  std::vector<u8> pixels(size_t(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8((i * 31 + (i / 3 % 7) * 5) >> 2);
  return pixels;
}

// A preview over the pixels and profile, as a filter answers it.
class BenchPreview final : public IICCPixmap {
 public:
  BenchPreview(unsigned width, unsigned height, const std::vector<u8>& pixels, const std::vector<u8>& profile)
      : m_width(width), m_height(height), m_pixels(pixels), m_profile(profile) {}
  tResultCode QueryInterface(const _GUID&, void**) override { return kcomNoInterface; }
  // The count is fixed and Release deletes nothing, because the preview lives on the benchmark's
  // stack.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getProfileSize(unsigned* size) override {
    *size = unsigned(m_profile.size());
    return kcomSuccess;
  }
  // The caller chooses the size, which must not exceed what getProfileSize reports.
  tResultCode getProfileData(void* buffer, unsigned size) override {
    std::memcpy(buffer, m_profile.data(), size);
    return kcomSuccess;
  }
  // With no direct pointer on offer, getProfileSize and getProfileData are the way to the profile.
  tResultCode getProfileDataPtr(const unsigned char**) override { return kcomNotImplemented; }
  tResultCode releaseProfileDataPtr() override { return kcomNotImplemented; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override {
    *bits = 24, *width = m_width, *height = m_height, *colorSpace = 6;
    return kcomSuccess;
  }
  // The rectangle and the other arguments are ignored and the whole picture is copied with packed
  // rows. The buffer must hold width * height * 3 bytes; at width 2000 a row is 6000 bytes, a
  // multiple of 4.
  tResultCode getPixelsInRect(unsigned, unsigned, unsigned, unsigned, unsigned, void* buffer) override {
    std::memcpy(buffer, m_pixels.data(), m_pixels.size());
    return kcomSuccess;
  }

 private:
  unsigned m_width, m_height;
  // References, not copies: both vectors must outlive the preview.
  const std::vector<u8>& m_pixels;
  const std::vector<u8>& m_profile;
};

void setPixelCount(benchmark::State& state) {
  // One iteration at 2000 x 1500 counts as 3 Mpixel. Starting from a double keeps the product out
  // of integer arithmetic.
  state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * state.range(0) * state.range(1) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Arguments: the picture's width and height.
void BM_ImagingPixmapLoadICC(benchmark::State& state) {
  const unsigned width = unsigned(state.range(0)), height = unsigned(state.range(1));
  const std::vector<u8> pixels = picture(width, height), profile = wideGamutProfile();
  BenchPreview preview(width, height, pixels, profile);
  for (auto _ : state) {
    CImagingPicture loaded;
    // A remaining profile means the pixels were not converted, so a load that skipped the work is
    // not reported as a fast one.
    if (!loaded.load(&preview, nullptr) || loaded.profileSize() != 0) state.SkipWithError("no sRGB conversion");
  }
  setPixelCount(state);
}
BENCHMARK(BM_ImagingPixmapLoadICC)->Args({2000, 1500})->UseRealTime()->Unit(benchmark::kMillisecond);

void startVips() {
  // The static initializer runs the setup once, however often the benchmark function is called.
  static const bool started = [] {
    if (VIPS_INIT("imaging_pixmap_bench") != 0) return false;
    vips_concurrency_set(1);
    // Without the operation cache, a repeated transform of the same source cannot be answered from
    // an earlier result.
    vips_cache_set_max(0);
    return true;
  }();
  if (!started) std::abort();
}

// Arguments: the picture's width and height.
void BM_VipsICCTransform(benchmark::State& state) {
  startVips();
  const unsigned width = unsigned(state.range(0)), height = unsigned(state.range(1));
  const std::vector<u8> pixels = picture(width, height), profile = wideGamutProfile();
  // libvips reads these pixels in place, so the vector must live until the source is released
  // below.
  VipsImage* source =
      vips_image_new_from_memory(pixels.data(), pixels.size(), int(width), int(height), 3, VIPS_FORMAT_UCHAR);
  source->Type = VIPS_INTERPRETATION_sRGB;
  vips_image_set_blob_copy(source, VIPS_META_ICC_NAME, profile.data(), profile.size());
  for (auto _ : state) {
    VipsImage* converted = nullptr;
    VipsImage* memory = vips_image_new_memory();
    // The transform only sets up a pipeline; writing it into the memory image is what computes the
    // pixels.
    if (vips_icc_transform(source, &converted, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_PERCEPTUAL, nullptr) !=
            0 ||
        vips_image_write(converted, memory) != 0) {
      state.SkipWithError(vips_error_buffer());
      g_object_unref(memory);
      break;
    }
    benchmark::DoNotOptimize(VIPS_IMAGE_ADDR(memory, 0, 0));
    g_object_unref(converted);
    g_object_unref(memory);
  }
  g_object_unref(source);
  setPixelCount(state);
}
BENCHMARK(BM_VipsICCTransform)->Args({2000, 1500})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
