// The metafile filter (Filters/MetafileImport), created by class ID from
// the built plug-in, making the 256-pixel thumbnails of the test metafiles
// beside the converters' own programs drawing the same files, in turns,
// each figure the median of five rounds:
//
// - plain and placeable metafiles (the shapes the rendering tests write,
//   with and without the placeable header, and the drawing LibreOffice
//   Draw exported that the fuzz seeds keep), beside wmf2gd (libwmf-bin)
//   writing a PNG of at most 256 x 256 pixels of each;
// - enhanced metafiles (the shapes and the exported drawing), beside
//   emf2svg-conv (emf2svg) writing each file's SVG and rsvg-convert
//   (librsvg2-bin) rasterising it into a PNG of at most 256 x 256 pixels.
//
// The filter is to take at most the programs' time (ratio at most 1). The
// files are written once into the bench folder (BenchFolder.h) and removed
// at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchFilterPlugIn.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "BenchMedian.h"
#include "BenchPrograms.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "MetafileTestSupport.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr char kBox[] = "256";

fs::path folder() { return catalogBenchFolder() / "metafile-bench"; }

struct tMetafile {
  std::string path;
  unsigned format;
};

struct tFiles {
  std::vector<tMetafile> plain, enhanced;
  bool ok = false;
};

bool writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  return bool(file << bytes);
}

const tFiles& files() {
  static const tFiles made = [] {
    tFiles files;
    fs::create_directories(folder());
    const fs::path seeds = fs::path(VELMORA_SOURCE_DIR) / "fuzz/metafile_filter_fuzzer";
    const std::string placeable = (folder() / "shapes-placeable.wmf").string(),
                      plain = (folder() / "shapes.wmf").string(), enhanced = (folder() / "shapes.emf").string();
    files.ok = writeFile(placeable, handWrittenPlaceableMetafile()) && writeFile(plain, handWrittenPlainMetafile()) &&
               writeFile(enhanced, handWrittenEnhancedMetafile()) && fs::exists(seeds / "apm_office_drawing") &&
               fs::exists(seeds / "emf_office_drawing");
    files.plain = {{placeable, kAPM}, {plain, kWMF}, {(seeds / "apm_office_drawing").string(), kAPM}};
    files.enhanced = {{enhanced, kEMF}, {(seeds / "emf_office_drawing").string(), kEMF}};
    return files;
  }();
  return made;
}

IFilter1* filter() {
  static IFilter1* const made =
      benchFilterPlugIn(METAFILE_BENCH_COMPONENTS_MODULE, METAFILE_BENCH_MODULE, kMetafileImportClass);
  return made;
}

// The metafile's size fields and thumbnail; whether the thumbnail was made.
bool thumbnailOf(const tMetafile& metafile) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : {&g_fidFileFormat, &g_fidWidth, &g_fidHeight, &g_fidThumbnail}) fields.add(*field);
  CRecordingAssetInformation info(fields);
  CBenchFileAsset asset(metafile.path);
  return filter()->readAssetInformation(&asset, metafile.format, &info) == kcomSuccess && info.pixmap(g_fidThumbnail);
}

// Where an anchor writes what it makes of the metafile: the bench folder,
// never beside the seeds in the source tree.
std::string outputOf(const tMetafile& metafile, const char* ending) {
  return (folder() / (fs::path(metafile.path).filename().string() + ending)).string();
}

bool wmf2gd(const tMetafile& metafile) {
  return benchRunProgram({WMF2GD_PROGRAM, "-t", "png", std::string("--maxwidth=") + kBox,
                          std::string("--maxheight=") + kBox, "--maxpect", "-o", outputOf(metafile, ".gd.png"),
                          metafile.path});
}

bool emf2svgThenRsvg(const tMetafile& metafile) {
  const std::string svg = outputOf(metafile, ".svg");
  return benchRunProgram({EMF2SVG_PROGRAM, "-i", metafile.path, "-o", svg}) &&
         benchRunProgram({RSVG_CONVERT_PROGRAM, "-a", "-w", kBox, "-h", kBox, "-b", "white", svg, "-o",
                          outputOf(metafile, ".rsvg.png")});
}

double secondsOf(const std::function<bool()>& work, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The filter over `metafiles` and the programs, in turns; counters in
// milliseconds for all the files, and the ratio of the filter's median to
// the programs'.
void inTurns(benchmark::State& state, const std::vector<tMetafile>& metafiles,
             const std::function<bool(const tMetafile&)>& program) {
  if (!files().ok || !filter()) {
    state.SkipWithError("the files or the filter are missing");
    return;
  }
  const auto all = [&metafiles](const std::function<bool(const tMetafile&)>& each) {
    bool done = true;
    for (const tMetafile& metafile : metafiles) done = each(metafile) && done;
    return done;
  };
  std::vector<double> ours, theirs;
  bool ok = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && ok; ++round) {
      ours.push_back(secondsOf([&] { return all(thumbnailOf); }, &ok));
      theirs.push_back(secondsOf([&] { return all(program); }, &ok));
    }
  }
  if (!ok) {
    state.SkipWithError("a thumbnail was not made");
    return;
  }
  state.counters["filter_ms"] = median(ours) * 1000;
  state.counters["programs_ms"] = median(theirs) * 1000;
  state.counters["ratio"] = median(ours) / median(theirs);
}

void BM_PlainMetafileThumbnails(benchmark::State& state) { inTurns(state, files().plain, wmf2gd); }
BENCHMARK(BM_PlainMetafileThumbnails)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EnhancedMetafileThumbnails(benchmark::State& state) { inTurns(state, files().enhanced, emf2svgThenRsvg); }
BENCHMARK(BM_EnhancedMetafileThumbnails)->Iterations(1)->Unit(benchmark::kMillisecond);

void removeFiles() { fs::remove_all(folder()); }

}  // namespace

int main(int argc, char** argv) { return benchMainThen(argc, argv, removeFiles); }
