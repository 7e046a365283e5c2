// The PDF stream filters beside the libraries they stand on, on the same
// data in the same run: a 20 MB Flate stream of PNG Up rows (filter and
// predictor) beside zlib's inflate alone; a 4960 x 7016 Group 4 page (an
// A4 page at 600 dpi) beside libtiff's TIFFReadEncodedStrip of the same
// strip; a 4000 x 3000 JPEG beside libjpeg-turbo's full-size decode.
// The ratio of each pair is the anchor's time over the filter's. Filling
// a stream with the encoded bytes is not timed; the filter's own copy of
// them is.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DecodeParams.h"
#include "PDFImage.h"
#include "PDFStream.h"
// After the system's headers: libtiff marks its own int32 deprecated.
#include <tiffio.h>

namespace {

// Freed blocks of up to 256 MB stay in the heap, for the filters and the
// anchors alike: glibc otherwise maps every block above 32 MB afresh, so
// that the Flate filter's first estimate (three times the 11 MB input)
// paid its page faults on every iteration while the anchor's 20 MB
// block was reused.
const int gKeepFreedBlocks = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  return 0;
}();

using Bytes = std::vector<unsigned char>;

// ---- Flate with PNG Up rows

constexpr int kFlateColumns = 2000;
constexpr int kFlateColors = 3;
constexpr size_t kFlateRowBytes = kFlateColumns * kFlateColors;
constexpr size_t kFlateRows = (20u << 20) / kFlateRowBytes;

struct tFlateStream {
  Bytes encoded;
  size_t decodedSize;
};

const tFlateStream& flateStream() {
  static const tFlateStream stream = [] {
    Bytes rows;
    rows.reserve(kFlateRows * (kFlateRowBytes + 1));
    Bytes above(kFlateRowBytes, 0), row(kFlateRowBytes);
    unsigned seed = 7;
    for (size_t y = 0; y < kFlateRows; ++y) {
      rows.push_back(2);
      for (size_t i = 0; i < kFlateRowBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        row[i] = u8((i / 3) / 8 + y / 4 + (seed >> 29));
        rows.push_back(u8(row[i] - above[i]));
      }
      above = row;
    }
    uLongf size = compressBound(uLong(rows.size()));
    tFlateStream out{Bytes(size), rows.size()};
    compress2(out.encoded.data(), &size, rows.data(), uLong(rows.size()), 6);
    out.encoded.resize(size);
    return out;
  }();
  return stream;
}

void BM_FlateWithPNGUp(benchmark::State& state) {
  const tFlateStream& flate = flateStream();
  CDecodeParams params;
  params.m_flateLZW.m_predictor = 12;
  params.m_flateLZW.m_colors = kFlateColors;
  params.m_flateLZW.m_columns = kFlateColumns;
  for (auto _ : state) {
    state.PauseTiming();
    CPDFStream stream;
    stream.appendPtr(flate.encoded.data(), u32(flate.encoded.size()));
    state.ResumeTiming();
    if (!stream.applyFilter(CPDFText("FlateDecode"), nullptr, &params)) state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(stream.getSize());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flate.decodedSize));
  state.counters["coded_bytes"] = double(flate.encoded.size());
}
BENCHMARK(BM_FlateWithPNGUp)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateAlone(benchmark::State& state) {
  const tFlateStream& flate = flateStream();
  for (auto _ : state) {
    Bytes out(flate.decodedSize);
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, flate.encoded.data(), uLong(flate.encoded.size())) != Z_OK) {
      state.SkipWithError("inflate failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flate.decodedSize));
}
BENCHMARK(BM_ZlibInflateAlone)->Unit(benchmark::kMillisecond);

// ---- CCITT Group 4

constexpr u32 kPageWidth = 4960;
constexpr u32 kPageHeight = 7016;

// A page of text-like lines written by libtiff into a file that stays for
// the run; the strip's raw bytes.
struct tFaxPage {
  std::string path;
  Bytes strip;
};

const tFaxPage& faxPage() {
  static const tFaxPage page = [] {
    char path[] = "/tmp/pdf-filters-bench-XXXXXX";
    close(mkstemp(path));
    TIFF* out = TIFFOpen(path, "w");
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, kPageHeight);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    Bytes row((kPageWidth + 7) / 8);
    for (u32 y = 0; y < kPageHeight; ++y) {
      std::fill(row.begin(), row.end(), 0);
      const u32 line = y / 60, inLine = y % 60;
      if (inLine >= 10 && inLine < 50 && y > 300 && y < kPageHeight - 300) {
        for (u32 x = 300; x < kPageWidth - 300; ++x) {
          const u32 word = (x + line * 37) / 180, glyph = (x + line * 11) % 30;
          const bool stroke = glyph < 4 || (glyph < 24 && (inLine == 12 || inLine == 30 || inLine == 47));
          if (word % 5 != 4 && stroke) row[x / 8] |= u8(0x80 >> (x % 8));
        }
      }
      TIFFWriteScanline(out, row.data(), y, 0);
    }
    TIFFClose(out);
    TIFF* in = TIFFOpen(path, "r");
    uint64_t* sizes = nullptr;
    TIFFGetField(in, TIFFTAG_STRIPBYTECOUNTS, &sizes);
    tFaxPage made{path, Bytes(sizes[0])};
    TIFFReadRawStrip(in, 0, made.strip.data(), tmsize_t(sizes[0]));
    TIFFClose(in);
    std::atexit([] { std::remove(faxPage().path.c_str()); });
    return made;
  }();
  return page;
}

void BM_CCITTGroup4Page(benchmark::State& state) {
  const tFaxPage& page = faxPage();
  CDecodeParams params;
  params.m_ccittFax.m_k = -1;
  params.m_ccittFax.m_columns = kPageWidth;
  params.m_ccittFax.m_rows = kPageHeight;
  params.m_ccittFax.m_blackIs1 = true;
  CPDFImage* image = new CPDFImage;
  for (auto _ : state) {
    state.PauseTiming();
    CPDFStream stream;
    stream.appendPtr(page.strip.data(), u32(page.strip.size()));
    state.ResumeTiming();
    if (!stream.applyFilter(CPDFText("CCITTFaxDecode"), image, &params)) state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(stream.getSize());
  }
  image->ExternalRelease();
  state.counters["coded_bytes"] = double(page.strip.size());
}
BENCHMARK(BM_CCITTGroup4Page)->Unit(benchmark::kMillisecond);

void BM_LibtiffReadEncodedStrip(benchmark::State& state) {
  const tFaxPage& page = faxPage();
  TIFF* in = TIFFOpen(page.path.c_str(), "r");
  Bytes out(size_t(TIFFStripSize(in)));
  for (auto _ : state) {
    if (TIFFReadEncodedStrip(in, 0, out.data(), tmsize_t(out.size())) < 0) state.SkipWithError("libtiff failed");
    benchmark::DoNotOptimize(out.data());
  }
  TIFFClose(in);
}
BENCHMARK(BM_LibtiffReadEncodedStrip)->Unit(benchmark::kMillisecond);

// ---- DCT

const Bytes& photo() {
  static const Bytes jpeg = [] {
    constexpr u32 kWidth = 4000, kHeight = 3000;
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = kWidth;
    compressor.image_height = kHeight;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    Bytes row(kWidth * 3);
    unsigned seed = 3;
    for (u32 y = 0; y < kHeight; ++y) {
      for (u32 x = 0; x < kWidth * 3; ++x) {
        seed = seed * 1103515245u + 12345u;
        row[x] = u8(x / 12 + y / 10 + (seed >> 28));
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
  }();
  return jpeg;
}

void BM_DCTFilter(benchmark::State& state) {
  const Bytes& jpeg = photo();
  CPDFImage* image = new CPDFImage;
  image->m_colorKind = kPDFColorRGB;
  for (auto _ : state) {
    state.PauseTiming();
    CPDFStream stream;
    stream.appendPtr(jpeg.data(), u32(jpeg.size()));
    state.ResumeTiming();
    if (!stream.applyFilter(CPDFText("DCTDecode"), image, nullptr)) state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(stream.getSize());
  }
  image->ExternalRelease();
}
BENCHMARK(BM_DCTFilter)->Unit(benchmark::kMillisecond);

void BM_LibjpegFullSizeDecode(benchmark::State& state) {
  const Bytes& jpeg = photo();
  for (auto _ : state) {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, jpeg.data(), jpeg.size());
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    const size_t rowBytes = size_t(decompressor.output_width) * decompressor.output_components;
    Bytes out(rowBytes * decompressor.output_height);
    while (decompressor.output_scanline < decompressor.output_height) {
      JSAMPROW rows[1] = {out.data() + decompressor.output_scanline * rowBytes};
      jpeg_read_scanlines(&decompressor, rows, 1);
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LibjpegFullSizeDecode)->Unit(benchmark::kMillisecond);

}  // namespace
