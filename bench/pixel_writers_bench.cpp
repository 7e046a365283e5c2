// The pixel converter's GIF and PDF writers turning the 24-megapixel photo
// into a file through bProcessPixmapToFormat, in megapixels per second,
// each beside a program of the field doing the same job on the same pixels
// in the same run:
//  - GIF beside pamtogif (netpbm), on the photo reduced beforehand to 252
//    colours, so that both do the same LZW work and the writer's exact
//    colour table serves without the quantiser;
//  - PDF beside img2pdf making a one-page PDF of the photo from a PNG.
// Times are wall-clock times, as the anchors run as programs of their own;
// their inputs are written once, before the first measure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchOutputStream.h"
#include "BenchPrograms.h"
#include "ConversionPipeline.h"
#include "Parameters.h"
#include "PhotoPixmap.h"
#include "TestPaths.h"

namespace {

constexpr double kMegapixels = double(kPhotoWidth) * kPhotoHeight / 1e6;

// The photo with each channel reduced to a few levels (6 x 7 x 6 = 252
// colours), so that a GIF holds it exactly.
std::vector<u8> reducedPixels() {
  std::vector<u8> rows = photoPixels();
  const unsigned levels[3] = {6, 7, 6};
  for (size_t i = 0; i < rows.size(); ++i) {
    const unsigned count = levels[i % 3];
    rows[i] = u8((rows[i] * count / 256) * 255 / (count - 1));
  }
  return rows;
}

std::filesystem::path inputPath(const char* name) { return catalogBenchFolder() / name; }

bool writePNM(const std::filesystem::path& path, const char* header, const std::vector<u8>& rows) {
  std::ofstream out(path, std::ios::binary);
  out << header;
  out.write(reinterpret_cast<const char*>(rows.data()), std::streamsize(rows.size()));
  return bool(out);
}

// The anchors' inputs: the reduced photo as a PAM file for pamtogif, the
// photo as a PNG file for img2pdf.
struct Inputs {
  std::string pam = inputPath("pixel_writers_bench.pam").string();
  std::string png = inputPath("pixel_writers_bench.png").string();
  bool made = false;
  Inputs() {
    const std::string header = "WIDTH " + std::to_string(kPhotoWidth) + "\nHEIGHT " + std::to_string(kPhotoHeight);
    const std::string ppm = inputPath("pixel_writers_bench.ppm").string();
    made = writePNM(pam, ("P7\n" + header + "\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n").c_str(),
                    reducedPixels()) &&
           writePNM(ppm, ("P6\n" + std::to_string(kPhotoWidth) + " " + std::to_string(kPhotoHeight) + "\n255\n").c_str(),
                    photoPixels());
    made = made && benchRunProgram({"pnmtopng"}, ppm.c_str(), png.c_str());
    std::filesystem::remove(ppm);
  }
  ~Inputs() {
    std::filesystem::remove(pam);
    std::filesystem::remove(png);
  }
};

const Inputs& inputs() {
  static const Inputs made;
  return made;
}

IPixmap* photo(bool reduced) {
  static CInterfacePtr<IPixmap> pixmaps[2];
  static const bool made = benchComponentsStarted(PIXEL_WRITERS_BENCH_COMPONENTS_MODULE) &&
                           makePhotoPixmap(photoPixels(), pixmaps[0]) &&
                           makePhotoPixmap(reducedPixels(), pixmaps[1]);
  return made ? static_cast<IPixmap*>(pixmaps[reduced]) : nullptr;
}

void convert(benchmark::State& state, const char* parameterText, bool reduced) {
  IPixmap* source = photo(reduced);
  if (!source) {
    state.SkipWithError("no memory pixmap");
    return;
  }
  CParameters parameters;
  parameters.initFromString(CXString(parameterText));
  CBenchOutputStream stream;
  for (auto _ : state) {
    stream.clear();
    if (bProcessPixmapToFormat(source, parameters, nullptr, nullptr, &stream, 72, 72) != 1) {
      state.SkipWithError("the conversion failed");
    }
  }
  state.counters["Mpx/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void anchor(benchmark::State& state, const std::vector<std::string>& command, const std::string& input) {
  if (!inputs().made) {
    state.SkipWithError("the anchor's input was not made");
    return;
  }
  for (auto _ : state) {
    if (!benchRunProgram(command, input.c_str())) state.SkipWithError("the program failed");
  }
  state.counters["Mpx/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void WriterToGIF(benchmark::State& state) { convert(state, "Format=GIF", true); }
void PamToGIF(benchmark::State& state) { anchor(state, {"pamtogif", "-quiet"}, inputs().pam); }
void WriterToPDF(benchmark::State& state) { convert(state, "Format=PDF", false); }
void Img2PDF(benchmark::State& state) { anchor(state, {"img2pdf", "-o", "-", inputs().png}, inputs().png); }

BENCHMARK(WriterToGIF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PamToGIF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriterToPDF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Img2PDF)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
