// The Word reader's main text of 100 generated documents of about 200 KB
// (the tests' document writer: paragraphs of words, table rows and
// INCLUDEPICTURE fields with results; half of them 8-bit, half UTF-16),
// each file read from disk into a memory stream and opened through the
// compound-file library, beside catdoc run once over the same 100 files.
// The two go in turns, five rounds; the counters give the median rate of
// each in documents per second and their ratio (the reader's over
// catdoc's). "antiword words %" is the share of the reader's words that
// antiword finds in the same files, in the same order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CommandOutput.h"
#include "CompoundFileReading.h"
#include "MSWordReader.h"
#include "ReaderBesideProgram.h"
#include "TestPaths.h"
#include "WordDocumentBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kDocuments = 100;
constexpr size_t kDocumentBytes = 200 * 1024;
constexpr int kRounds = 5;

const char* const kWords[] = {"asset",  "catalog", "preview", "north", "harbour", "ledger", "quartz",  "meadow",
                              "signal", "copper",  "velvet",  "orbit", "timber",  "canvas", "lantern", "river"};

// Paragraphs of words, a table row every 16th and a field every 7th.
std::u16string documentText(unsigned seed, size_t characters) {
  std::u16string text;
  u32 state = seed * 2654435761u + 7;
  for (unsigned paragraph = 0; text.size() < characters; ++paragraph) {
    if (paragraph % 16 == 15) {
      text +=
          u"cell\x07"
          u"row\x07\x07";
      continue;
    }
    if (paragraph % 7 == 6) text += u"\x13 INCLUDEPICTURE \"pic.jpg\" \x14picture\x15 ";
    for (int word = 0; word < 60; ++word) {
      state = state * 1103515245u + 12345u;
      for (const char* c = kWords[(state >> 16) % std::size(kWords)]; *c; ++c) text += char16_t(*c);
      text += u' ';
    }
    text += u'\r';
  }
  return text;
}

std::vector<std::string> corpus() {
  const fs::path folder = catalogBenchFolder() / "word_reader_corpus";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (unsigned i = 0; i < kDocuments; ++i) {
    const bool wide = i % 2 == 1;
    WordDocument document;
    document.pieces.push_back({documentText(i, wide ? kDocumentBytes / 2 : kDocumentBytes), !wide});
    const fs::path path = folder / ("document" + std::to_string(i) + ".doc");
    std::ofstream(path, std::ios::binary) << wordFile(document);
    files.push_back(path.string());
  }
  return files;
}

// The main text of the file, or "" when it cannot be read.
std::string mainText(const std::string& path) {
  CInterfacePtr<IStructStorage> root;
  CMSWordReader reader;
  CXString text;
  if (!openCompoundFile(path, root) || !reader.initialize(root) || !reader.getDocumentText(0xFFFFFFFF, &text)) {
    return "";
  }
  return text.getUTF8String();
}

// The share of word positions at which `ours` and `theirs` hold the same
// word, of the longer of the two.
double agreement(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  size_t same = 0;
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) same += ours[i] == theirs[i];
  return ours.empty() ? 0 : double(same) / double(std::max(ours.size(), theirs.size()));
}

void BM_WordMainText(benchmark::State& state) {
  if (!benchComponentsStarted(WORD_READER_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("no components");
  const std::vector<std::string> files = corpus();
  tReaderBesideProgram measured;
  for (auto _ : state) {
    measured = readerBesideProgram(
        files, [](const std::string& file) { return mainText(file).size(); }, "catdoc -w",
        files.size() * kDocumentBytes / 4, kRounds);
    if (!measured.problem.empty()) return state.SkipWithError(measured.problem.c_str());
  }
  double agreed = 0;
  for (const std::string& file : files) {
    agreed += agreement(wordsOf(mainText(file)), wordsOf(commandOutput("antiword -w 0 '" + file + "' 2>/dev/null")));
  }
  state.counters["reader docs/s"] = measured.reader;
  state.counters["catdoc docs/s"] = measured.program;
  state.counters["ratio"] = measured.reader / measured.program;
  state.counters["antiword words %"] = 100 * agreed / double(files.size());
}
BENCHMARK(BM_WordMainText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
