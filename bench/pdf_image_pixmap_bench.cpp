// The image pixmap reading two 4000 x 3000 images of one document whole
// and in 256 x 256 rectangles: an RGB image and an ICC-based CMYK image
// (its profile made with Little CMS, IccTestProfiles.h), both Flate-coded. Each
// iteration makes the pixmap (the samples inflated) and reads it. Beside
// them their floor: zlib's uncompress of the same stream and, for the
// CMYK image, one cmsDoTransform of the inflated samples to sRGB with the
// transform built in the iteration, as the pixmap builds its own.
// Mpixel/s counts the image's pixels.

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CInterfacePtr.h"
#include "IccTestProfiles.h"
#include "PDFReader.h"
#include "PdfFileWriter.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kWidth = 4000, kHeight = 3000, kTile = 256;

// Freed blocks of up to 256 MB stay in the heap, for the pixmap and the
// floor alike (as in pdf_filters_bench): otherwise glibc maps the
// pixmap's fresh sample blocks anew and their page faults are timed in
// every iteration, while the floor reuses its one buffer.
const int gKeepFreedBlocks = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  return 0;
}();

// Samples with some structure, so that zlib neither gives up nor wins
// outright: smooth ramps with noise.
std::string samples(unsigned components, unsigned seed) {
  std::mt19937 generator(seed);
  std::string out(size_t(kWidth) * kHeight * components, '\0');
  size_t i = 0;
  for (unsigned y = 0; y < kHeight; ++y)
    for (unsigned x = 0; x < kWidth; ++x)
      for (unsigned c = 0; c < components; ++c) out[i++] = char((x / 16 + y / 12 * c + (generator() & 7)) & 0xFF);
  return out;
}

std::string deflated(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), 6);
  out.resize(size);
  return out;
}

struct tDocument {
  std::string path;
  std::string rgbStream, cmykStream, profile;
};

// Object 4 the RGB image, 5 the CMYK one, 6 its profile.
const tDocument& document() {
  static const tDocument made = [] {
    tDocument doc;
    doc.rgbStream = deflated(samples(3, 1));
    doc.cmykStream = deflated(samples(4, 2));
    doc.profile = cmykTestProfile();
    const std::string size = "/Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight);
    PdfFileWriter writer;
    writer.add("<< /Type /Catalog /Pages 2 0 R >>");
    writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
    writer.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /XObject << /A 4 0 R /B 5 0 R "
               ">> >> >>");
    writer.add(PdfFileWriter::stream("/Type /XObject /Subtype /Image " + size +
                                         " /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode",
                                     doc.rgbStream));
    writer.add(PdfFileWriter::stream("/Type /XObject /Subtype /Image " + size +
                                         " /BitsPerComponent 8 /ColorSpace [/ICCBased 6 0 R] /Filter /FlateDecode",
                                     doc.cmykStream));
    writer.add(PdfFileWriter::stream("/N 4", doc.profile));
    doc.path = (catalogBenchFolder() / "pdf_image_pixmap_bench.pdf").string();
    std::ofstream(doc.path, std::ios::binary) << writer.bytes(1);
    return doc;
  }();
  return made;
}

// Makes the pixmap of object `id` and reads it whole or tile by tile.
void readPixmap(benchmark::State& state, u32 id, bool tiles) {
  if (!benchComponentsStarted(PDF_IMAGE_PIXMAP_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  CTestFileAsset asset(document().path);
  CPDFReader* reader = new CPDFReader;
  if (!reader->initialize(&asset, 0)) {
    reader->ExternalRelease();
    state.SkipWithError("the document did not open");
    return;
  }
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
  for (auto _ : state) {
    CInterfacePtr<IPixmap> pixmap;
    bool read = reader->getPixmap(pdfMakeObjID(id, 0), &pixmap) == kcomSuccess;
    for (unsigned top = 0; read && top < kHeight; top += tiles ? kTile : kHeight) {
      for (unsigned left = 0; read && left < kWidth; left += tiles ? kTile : kWidth) {
        const unsigned right = tiles ? std::min(kWidth, left + kTile) : kWidth;
        const unsigned bottom = tiles ? std::min(kHeight, top + kTile) : kHeight;
        read = pixmap->getPixelsInRect(left, top, right, bottom, unsigned(pixels.size()), pixels.data()) == kcomSuccess;
      }
    }
    if (!read) {
      state.SkipWithError("the pixmap was not read");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  reader->ExternalRelease();
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PixmapRGBWhole(benchmark::State& state) { readPixmap(state, 4, false); }
void BM_PixmapRGBTiles(benchmark::State& state) { readPixmap(state, 4, true); }
void BM_PixmapICCCMYKWhole(benchmark::State& state) { readPixmap(state, 5, false); }
void BM_PixmapICCCMYKTiles(benchmark::State& state) { readPixmap(state, 5, true); }

// The floor: inflating the stream, and for CMYK one transform of it all.
void floorOf(benchmark::State& state, bool cmyk) {
  const tDocument& doc = document();
  const std::string& stream = cmyk ? doc.cmykStream : doc.rgbStream;
  std::vector<unsigned char> inflated(size_t(kWidth) * kHeight * (cmyk ? 4 : 3)), rgb(size_t(kWidth) * kHeight * 3);
  for (auto _ : state) {
    uLongf size = uLongf(inflated.size());
    if (uncompress(inflated.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())) !=
        Z_OK) {
      state.SkipWithError("zlib did not inflate the stream");
      break;
    }
    if (cmyk) {
      cmsHPROFILE input = cmsOpenProfileFromMem(doc.profile.data(), cmsUInt32Number(doc.profile.size()));
      cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
      cmsHTRANSFORM transform =
          cmsCreateTransform(input, TYPE_CMYK_8, sRGB, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
      cmsCloseProfile(sRGB);
      cmsCloseProfile(input);
      cmsDoTransform(transform, inflated.data(), rgb.data(), kWidth * kHeight);
      cmsDeleteTransform(transform);
    }
    benchmark::DoNotOptimize(rgb.data());
    benchmark::DoNotOptimize(inflated.data());
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FloorRGBInflate(benchmark::State& state) { floorOf(state, false); }
void BM_FloorCMYKInflateAndTransform(benchmark::State& state) { floorOf(state, true); }

}  // namespace

BENCHMARK(BM_PixmapRGBWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorRGBInflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmapRGBTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmapICCCMYKWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorCMYKInflateAndTransform)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmapICCCMYKTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
