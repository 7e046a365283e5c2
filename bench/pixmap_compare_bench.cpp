// The picture comparison (CPixmapCompare::process) of two 24-bit pictures
// in memory, beside libvips computing their absolute difference
// (vips_subtract, vips_abs, cast back to bytes) into an image in memory, on
// one thread. Both report Mpixel/s as the items processed.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CPixmapCompare.h"
#include "IPixmap.h"

namespace {

// A 24-bit picture over a vector, also writable row by row, as the
// comparison's result needs.
class VectorPixmap final : public IPixmap, public IPixmapOperations {
 public:
  // The salt makes two pictures of the same size differ slightly. At byte 9 the formula gives (279
  // + 3) >> 2 = 70 for salt 1 and (279 + 6) >> 2 = 71 for salt 2. Salts 1 and 2 are at most two
  // levels apart before the cast to a byte, which wraps modulo 256.
  VectorPixmap(unsigned width, unsigned height, unsigned salt)
      : m_width(width), m_height(height), m_pixels(size_t(width) * height * 3) {
    for (size_t i = 0; i < m_pixels.size(); ++i) m_pixels[i] = u8((i * 31 + salt * (i / 3 % 7)) >> 2);
  }

  // The two casts can give different addresses, as each interface is a base of its own, so a
  // caller must use the pointer for the interface it asked for. An unknown ID leaves null in
  // `out`.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IPixmap) *out = static_cast<IPixmap*>(this);
    if (iid == IID_IPixmapOperations) *out = static_cast<IPixmapOperations*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are constant because the benchmark functions own these objects on the stack;
  // releasing one must not delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override {
    *bitsPerPixel = 24, *width = m_width, *height = m_height;
    return kcomSuccess;
  }
  // `right` and `bottom` are exclusive, and the rows go out packed, without padding. The buffer's
  // size is ignored, so the caller must provide (right - left) * 3 * (bottom - top) bytes.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned,
                              void* buffer) override {
    auto* out = static_cast<u8*>(buffer);
    for (unsigned y = top; y < bottom; ++y, out += (right - left) * 3)
      std::memcpy(out, &m_pixels[(size_t(y) * m_width + left) * 3], size_t(right - left) * 3);
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }
  // The first four numbers are ignored: the buffer is taken as packed rows holding exactly the
  // target rectangle, which the last four numbers give.
  tResultCode setPixelsInRect(unsigned, unsigned, unsigned, unsigned, void* buffer, unsigned left, unsigned top,
                              unsigned right, unsigned bottom) override {
    const auto* in = static_cast<const u8*>(buffer);
    for (unsigned y = top; y < bottom; ++y, in += (right - left) * 3)
      std::memcpy(&m_pixels[(size_t(y) * m_width + left) * 3], in, size_t(right - left) * 3);
    return kcomSuccess;
  }
  // From here on the operations are refused, and their output arguments stay untouched.
  tResultCode setInfo(unsigned, unsigned, unsigned) override { return kcomFailure; }
  tResultCode setPixmapInRect(IPixmap*, unsigned, unsigned, unsigned, unsigned) override { return kcomFailure; }
  tResultCode optimize() override { return kcomFailure; }
  tResultCode rotate(int) override { return kcomFailure; }
  tResultCode convertToNativeBitmap(void**) override { return kcomFailure; }
  tResultCode compressToPack(IPack**) override { return kcomFailure; }
  tResultCode compressToJPEG(double, IDataStream*) override { return kcomFailure; }
  tResultCode measurePixmap(int*, int*) override { return kcomFailure; }
  tResultCode flip(int, int) override { return kcomFailure; }
  tResultCode filter(const tIPixmapFilterParams&) override { return kcomFailure; }

  const u8* data() const { return m_pixels.data(); }

 private:
  unsigned m_width, m_height;
  std::vector<u8> m_pixels;
};

// To be called after the timed loop, when the iteration count is final. One iteration over 4000 x
// 3000 counts as 12,000,000 items, or 12 in the Mpixel/s counter, which the library divides by the
// elapsed time.
void setPixelCount(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
  state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * state.range(0) * state.range(1) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Arguments: the pictures' width and height; the second with the tolerance
// rule (0 or the tolerance).
void BM_PixmapCompare(benchmark::State& state) {
  const unsigned width = unsigned(state.range(0)), height = unsigned(state.range(1));
  // The pictures are filled before the loop, so their making is not timed. All iterations write
  // into the same result.
  VectorPixmap first(width, height, 1), second(width, height, 2), result(width, height, 0);
  CPixmapCompareParams params;
  params.tolerance = u32(state.range(2));
  for (auto _ : state)
    if (!CPixmapCompare::process(&first, &second, params, &result)) state.SkipWithError("the comparison failed");
  setPixelCount(state);
}
BENCHMARK(BM_PixmapCompare)
    ->Args({4000, 3000, 0})
    ->Args({4000, 3000, 10})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The benchmark function may be entered several times, so the static keeps the set-up to one run.
// The operation cache is turned off because the loop repeats the same operations on the same
// images, and a cached result would leave nothing to measure.
void startVips() {
  static const bool started = [] {
    if (VIPS_INIT("pixmap_compare_bench") != 0) return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  if (!started) std::abort();
}

// Arguments: the pictures' width and height.
void BM_VipsAbsoluteDifference(benchmark::State& state) {
  startVips();
  const unsigned width = unsigned(state.range(0)), height = unsigned(state.range(1));
  const VectorPixmap first(width, height, 1), second(width, height, 2);
  const size_t bytes = size_t(width) * height * 3;
  // libvips reads the vectors in place without copying them, so both pixmaps must outlive `a` and
  // `b`.
  VipsImage* a = vips_image_new_from_memory(first.data(), bytes, int(width), int(height), 3, VIPS_FORMAT_UCHAR);
  VipsImage* b = vips_image_new_from_memory(second.data(), bytes, int(width), int(height), 3, VIPS_FORMAT_UCHAR);
  for (auto _ : state) {
    VipsImage *difference = nullptr, *magnitude = nullptr, *narrowed = nullptr;
    VipsImage* memory = vips_image_new_memory();
    // The first three calls only build a pipeline; the write into the memory image computes the
    // pixels. Subtracting bytes gives a signed 16-bit format, so 10 - 20 stays -10, becomes 10 in
    // vips_abs and fits a byte again at the cast.
    if (vips_subtract(a, b, &difference, nullptr) != 0 || vips_abs(difference, &magnitude, nullptr) != 0 ||
        vips_cast_uchar(magnitude, &narrowed, nullptr) != 0 || vips_image_write(narrowed, memory) != 0) {
      state.SkipWithError(vips_error_buffer());
      break;
    }
    benchmark::DoNotOptimize(VIPS_IMAGE_ADDR(memory, 0, 0));
    // Each iteration gives up its own references, or the 36 MB result of every round would stay in
    // memory.
    g_object_unref(difference);
    g_object_unref(magnitude);
    g_object_unref(narrowed);
    g_object_unref(memory);
  }
  g_object_unref(a);
  g_object_unref(b);
  setPixelCount(state);
}
BENCHMARK(BM_VipsAbsoluteDifference)->Args({4000, 3000})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
