// The pixel converter's JPEG and PNG writers on a 24-megapixel RGB pixmap
// (6000 x 4000), in megapixels per second, each beside its library doing
// the same work on the same rows in the same run: TurboJPEG's tjCompress2
// at the writer's quality (JPEGQuality 8, quality 80, 4:2:0 as libjpeg's
// defaults), and libpng's png_write_image at its default level.

#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

#include "BenchOutputStream.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JPEGWriter.h"
#include "PNGWriter.h"
#include "Parameters.h"

namespace {

constexpr unsigned kWidth = 6000;
constexpr unsigned kHeight = 4000;

// Photo-like rows: smooth gradients with some texture.
const std::vector<u8>& pixels() {
  // A function-local static, so the rows are built once, on the first call, and each benchmark
  // then works on the same 6000 * 4000 * 3 = 72,000,000 bytes.
  static const std::vector<u8> bytes = [] {
    std::vector<u8> made(size_t(kWidth) * kHeight * 3);
    for (unsigned y = 0; y < kHeight; ++y) {
      for (unsigned x = 0; x < kWidth; ++x) {
        u8* pixel = &made[(size_t(y) * kWidth + x) * 3];
        // The low bits of x * y add texture to a ramp that steps every 24 columns. The cast keeps
        // the low eight bits: at x = 5999, y = 1 the sum is 249 + 7 = 256, stored as 0.
        pixel[0] = u8(x / 24 + ((x * y) & 7));
        pixel[1] = u8(y / 16 + ((x ^ y) & 3));
        pixel[2] = u8((x + y) / 40);
      }
    }
    return made;
  }();
  return bytes;
}

// An RGB pixmap over the rows above; no IICCPixmap.
class CRowsPixmap : public IPixmap {
 public:
  // An interface other than the two listed yields null and kcomNoInterface, so a caller asking for
  // a colour profile interface gets none.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IPixmap ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The count stays at 1 and Release deletes nothing, because the benchmarks keep the pixmap on
  // their stack; it must outlive the writer's call.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override {
    *bitsPerPixel = 24;
    *width = kWidth;
    *height = kHeight;
    return kcomSuccess;
  }
  // right and bottom are exclusive, and rows are packed without padding. The caller's buffer must
  // hold (right - left) * 3 * (bottom - top) bytes: 18,000 for one full row.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override {
    const size_t rowBytes = size_t(right - left) * 3;
    for (unsigned y = top; y < bottom; ++y) {
      std::memcpy(static_cast<u8*>(buffer) + (y - top) * rowBytes, &pixels()[(size_t(y) * kWidth + left) * 3],
                  rowBytes);
    }
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }
};

void countMegapixels(benchmark::State& state) {
  // Each iteration counts as 24 megapixels; the flag multiplies by the iterations and divides by
  // the time, so 10 iterations in 2 seconds give 120.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void JPEGWriter(benchmark::State& state) {
  CRowsPixmap pixmap;
  CBenchOutputStream stream;
  CParameters parameters;
  parameters.initFromString(CXString("JPEGQuality=8"));
  for (auto _ : state) {
    stream.clear();
    if (!writePixmapToJPEG(&pixmap, parameters, nullptr, nullptr, nullptr, &stream)) state.SkipWithError("failed");
  }
  countMegapixels(state);
}

void TurboJPEGCompress(benchmark::State& state) {
  tjhandle compressor = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  for (auto _ : state) {
    // The null jpeg pointer lets TurboJPEG allocate the output buffer; later iterations hand the
    // same pointer back, so one tjFree after the loop suffices. Pitch 0 means tightly packed rows.
    if (tjCompress2(compressor, pixels().data(), int(kWidth), 0, int(kHeight), TJPF_RGB, &jpeg, &size, TJSAMP_420, 80,
                    0) != 0) {
      state.SkipWithError("failed");
    }
  }
  tjFree(jpeg);
  tjDestroy(compressor);
  countMegapixels(state);
}

void PNGWriter(benchmark::State& state) {
  CRowsPixmap pixmap;
  CBenchOutputStream stream;
  CParameters parameters;
  parameters.initFromString(CXString("Format=PNG"));
  for (auto _ : state) {
    stream.clear();
    if (!writePixmapToPNG(&pixmap, parameters, nullptr, nullptr, &stream)) state.SkipWithError("failed");
  }
  countMegapixels(state);
}

// libpng calls this repeatedly with pieces of one file; the stream is the pointer given to
// png_set_write_fn.
void writeToVector(png_structp png, png_bytep data, png_size_t length) {
  static_cast<CBenchOutputStream*>(png_get_io_ptr(png))->write(data, length);
}

void LibpngWriteImage(benchmark::State& state) {
  std::vector<png_bytep> rows(kHeight);
  // The row table is filled before timing starts. Row 1 begins at byte 18,000. The cast only
  // satisfies the signature of png_write_image, which leaves the rows unchanged.
  for (unsigned y = 0; y < kHeight; ++y) rows[y] = const_cast<png_bytep>(&pixels()[size_t(y) * kWidth * 3]);
  CBenchOutputStream stream;
  for (auto _ : state) {
    stream.clear();
    // A write struct serves a single image, so each iteration creates and destroys its own pair.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The output function has to be set before png_write_info, which already emits the signature
    // and header.
    png_set_write_fn(png, &stream, writeToVector, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
  }
  countMegapixels(state);
}

BENCHMARK(JPEGWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboJPEGCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(PNGWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngWriteImage)->Unit(benchmark::kMillisecond);

}  // namespace
