// The binary PowerPoint reader's slide list and slide text of 50 generated
// presentations (the tests' presentation builder: 40 slides each, a title
// and a body of words in the slide list's outline text and a text box on
// every slide), each file read from disk into a memory stream and opened
// through the compound-file library, beside catppt run once over the same
// 50 files. The two go in turns, five rounds; the counters give the median
// rate of each in presentations per second and their ratio (the reader's
// over catppt's).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CompoundFileReading.h"
#include "MSPowerPointReader.h"
#include "PresentationBuilder.h"
#include "ReaderBesideProgram.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kPresentations = 50;
constexpr unsigned kSlides = 40;
constexpr int kRounds = 5;

const char16_t* const kWords[] = {u"asset",  u"catalog", u"preview", u"north",  u"harbour", u"ledger",
                                  u"quartz", u"meadow",  u"signal",  u"copper", u"velvet",  u"orbit"};

std::u16string words(u32* state, int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    *state = *state * 1103515245u + 12345u;
    if (i) text += u' ';
    text += kWords[(*state >> 16) % std::size(kWords)];
  }
  return text;
}

std::vector<std::string> corpus() {
  const fs::path folder = catalogBenchFolder() / "powerpoint_reader_corpus";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (unsigned i = 0; i < kPresentations; ++i) {
    u32 state = i * 2654435761u + 7;
    PptPresentation presentation;
    for (unsigned s = 0; s < kSlides; ++s) {
      presentation.slides.push_back(
          {256 + s,
           slideContainer(0x80000000, {textShape(1, words(&state, 30))}),
           {textHeaderAtom(0), textCharsAtom(words(&state, 5)), textHeaderAtom(1), textCharsAtom(words(&state, 80))}});
    }
    presentation.masters = {{0x80000000, mainMasterContainer({}), {}}};
    const fs::path path = folder / ("presentation" + std::to_string(i) + ".ppt");
    std::ofstream(path, std::ios::binary) << presentationFile(presentation);
    files.push_back(path.string());
  }
  return files;
}

// The characters of the slide text, or 0 when the file cannot be read.
size_t slideText(const std::string& path) {
  CInterfacePtr<IStructStorage> root;
  CMSPowerPointReader reader;
  CListOf<CSlide> slides;
  CXString text;
  if (!openCompoundFile(path, root) || !reader.initialize(root) || !reader.getSlideList(&slides) ||
      slides.count != kSlides || !reader.getSlideText(0xFFFFFFFF, &text)) {
    return 0;
  }
  return text.length();
}

void BM_PowerPointSlideText(benchmark::State& state) {
  if (!benchComponentsStarted(POWERPOINT_READER_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("no components");
  const std::vector<std::string> files = corpus();
  // Every slide's outline holds 85 words of 4 to 7 letters.
  const size_t expected = size_t(kPresentations) * kSlides * 85 * 4;
  tReaderBesideProgram measured;
  for (auto _ : state) {
    measured = readerBesideProgram(files, slideText, "catppt", expected, kRounds);
    if (!measured.problem.empty()) return state.SkipWithError(measured.problem.c_str());
  }
  state.counters["reader presentations/s"] = measured.reader;
  state.counters["catppt presentations/s"] = measured.program;
  state.counters["ratio"] = measured.reader / measured.program;
}
BENCHMARK(BM_PowerPointSlideText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
