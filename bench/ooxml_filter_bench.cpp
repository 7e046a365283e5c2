// The Office Open XML filter of the built OoxmlStore plug-in, made through
// the component registry by class ID as the filter manager makes it and
// set to take every text whole, reading the properties and the text of a
// mixed corpus of generated documents: 100 .docx and 100 .xlsx written by
// python3-docx and python3-openpyxl (tools/make_ooxml_corpus.py) and 100
// .pptx of 12 slides with text and notes, laid out from the presentation
// tests' packages and zipped by Info-ZIP zip (Debian 12 has no Python
// writer of presentations). Documents per second, the thumbnail left out.
// Beside it, in the same run and in turns over the same .docx and .xlsx,
// docx2txt and xlsx2csv, one process a file as they are used; the filter
// is to reach at least their rate over those files (the ratio is
// printed). And the peak memory added while one generated 100-slide deck
// is read whole, thumbnail included, beside that of a one-slide deck.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMedian.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FilterTestHost.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "OfficeOpenXMLFilter.h"
#include "OfficeOpenXMLFilterOptions.h"
#include "OpenXMLPresentationLayout.h"
#include "OptionsDouble.h"
#include "ReaderBesideProgram.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "ZippedPackageLayout.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEachKind = 100;
constexpr int kDeckSlides = 12;
constexpr int kBigDeckSlides = 100;
constexpr int kRounds = 5;
constexpr unsigned kWordFormat = 0, kWorkbookFormat = 2, kPresentationFormat = 4;

const char* const kWords[] = {"asset", "catalog", "preview", "harbour", "ledger", "quartz", "meadow", "signal"};

std::string words(int seed, int count) {
  std::string text;
  for (int w = 0; w < count; ++w) text += std::string(kWords[(seed * 5 + w * 3) % 8]) + " ";
  return text + std::to_string(seed);
}

// A run of text in the typeface `face`.
std::string run(const std::string& text, const char* face) {
  return "<a:r><a:rPr><a:latin typeface=\"" + std::string(face) + "\"/></a:rPr><a:t>" + text + "</a:t></a:r>";
}

std::string shapeOf(const std::string& paragraphs) {
  return "<p:sp><p:txBody>" + paragraphs + "</p:txBody></p:sp>";
}

// The tests' presentation with `slides` slides, each with a title and a
// body of words in two typefaces and notes of its own.
PackageLayout presentation(int slides, int seed) {
  PresentationOptions options;
  options.slides = slides;
  options.slidesValue = std::to_string(slides);
  PackageLayout layout = presentationPackage(options);
  const std::string ns = kPresentationNamespaces;
  for (int k = 1; k <= slides; ++k) {
    std::string body;
    for (int p = 0; p < 6; ++p) body += "<a:p>" + run(words(seed + k * 6 + p, 12), p % 2 ? "Arial" : "Georgia") + "</a:p>";
    const std::string tree = "<p:spTree>" + shapeOf("<a:p>" + run(words(seed + k, 4), "Georgia") + "</a:p>") +
                             shapeOf(body) + "</p:spTree>";
    layout.members["ppt/slides/slide" + std::to_string(k) + ".xml"] =
        xmlPart("<p:sld " + ns + "><p:cSld name=\"Slide " + std::to_string(k) + "\">" + tree + "</p:cSld></p:sld>");
    layout.members["ppt/notesSlides/notesSlide" + std::to_string(k) + ".xml"] =
        xmlPart("<p:notes " + ns + "><p:cSld><p:spTree>" + shapeOf("<a:p>" + run(words(k, 20), "Arial") + "</a:p>") +
                "</p:spTree></p:cSld></p:notes>");
  }
  return layout;
}

struct Corpus {
  fs::path folder = catalogBenchFolder() / "ooxml_filter_bench";
  std::vector<std::string> documents, workbooks, presentations;
  std::string bigDeck, oneSlide;
  bool made = false;
  Corpus() {
    fs::create_directories(folder);
    const std::string command = std::string("/usr/bin/python3 '") + OOXML_CORPUS_SCRIPT + "' '" + folder.string() +
                                "' " + std::to_string(kEachKind);
    made = std::system(command.c_str()) == 0;
    for (int k = 0; k < kEachKind && made; ++k) {
      documents.push_back((folder / ("document" + std::to_string(k) + ".docx")).string());
      workbooks.push_back((folder / ("workbook" + std::to_string(k) + ".xlsx")).string());
      presentations.push_back((folder / ("presentation" + std::to_string(k) + ".pptx")).string());
      made = writeZippedLayout(presentation(kDeckSlides, k), presentations.back());
    }
    bigDeck = (folder / "big.pptx").string();
    oneSlide = (folder / "one.pptx").string();
    made = made && writeZippedLayout(presentation(kBigDeckSlides, 0), bigDeck) &&
           writeZippedLayout(presentation(1, 0), oneSlide);
  }
  ~Corpus() { fs::remove_all(folder); }
};

const Corpus& corpus() {
  static const Corpus made;
  return made;
}

unsigned formatOf(const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  return extension == ".docx" ? kWordFormat : extension == ".xlsx" ? kWorkbookFormat : kPresentationFormat;
}

// The filter of the built plug-in with the built ZIP store behind its host
// and settings that take every text whole.
class FilterWorld {
 public:
  FilterWorld() {
    for (const char* path : {ZIP_STORE_MODULE, OOXML_STORE_MODULE}) {
      const osFileSpec module(path);
      if (comregRegisterModule(&module) != 1) return;
    }
    CInterfacePtr<IPlugInModule> store, module;
    if (comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)) !=
            kcomSuccess ||
        store->initialize(m_host.unknown(), &m_storeOptions) != kcomSuccess) {
      return;
    }
    m_host.offerModule(CLSID_ZipStore, store);
    tsOfficeOpenXMLOptions settings;
    std::fill(std::begin(settings.textLimits), std::end(settings.textLimits), 0x80000000u);
    if (saveSettings(&m_filterOptions, settings) != 1 ||
        comGetFramework()->CoCreateInstance(COfficeOpenXML_Filter::guid, IID_IFilter1,
                                            reinterpret_cast<void**>(&m_filter)) != kcomSuccess ||
        m_filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
        module->initialize(m_host.unknown(), &m_filterOptions) != kcomSuccess) {
      m_filter = nullptr;
      return;
    }
    m_fields = CRecordingAssetInformation::fieldsOf(m_filter);
  }
  bool ready() const { return m_filter != nullptr; }

  // The characters of the document's text and notes, plus one for its
  // title; 0 when the read fails or finds no title.
  size_t read(const std::string& path, bool withThumbnail) {
    CTestFileAsset asset(path);
    CRecordingAssetInformation info(m_fields);
    if (!withThumbnail) info.refuse(g_fidThumbnail);
    if (m_filter->readAssetInformation(&asset, formatOf(path), &info) != kcomSuccess ||
        info.text(g_fidTitle).empty()) {
      return 0;
    }
    return 1 + info.text(g_fidDocumentText).size() + info.text(g_fidPPSlideNotes).size();
  }

 private:
  // Before the host, which holds the store that holds them.
  COptionsDouble m_storeOptions;
  CMemoryOptions m_filterOptions;
  CFilterTestHost m_host;
  CInterfacePtr<IFilter1> m_filter;
  CStdSet<_GUID> m_fields;
};

FilterWorld* world() {
  if (!benchComponentsStarted(OOXML_FILTER_BENCH_COMPONENTS_MODULE)) return nullptr;
  uerSetMode(kuerModeSilent);
  static FilterWorld made;
  return made.ready() ? &made : nullptr;
}

void BM_FilterBesideDocx2txtAndXlsx2csv(benchmark::State& state) {
  FilterWorld* const filter = world();
  if (!filter || !corpus().made) return state.SkipWithError("no filter or no corpus");
  std::vector<std::string> files = corpus().documents;
  files.insert(files.end(), corpus().workbooks.begin(), corpus().workbooks.end());
  const auto read = [&](const std::string& path) { return filter->read(path, false); };
  tReaderBesideProgram result;
  for (auto _ : state) {
    result = readerBesideProgram(files, read,
                                 "sh -c 'for f; do case \"$f\" in *.docx) docx2txt \"$f\" - ;; "
                                 "*) xlsx2csv -a \"$f\" ;; esac; done' sh",
                                 files.size() * 1000, kRounds);
    if (!result.problem.empty()) return state.SkipWithError(result.problem.c_str());
  }
  state.counters["filter docs/s"] = result.reader;
  state.counters["docx2txt+xlsx2csv docs/s"] = result.program;
  state.counters["ratio"] = result.reader / result.program;
}

// The whole corpus, presentations included, which neither program reads.
void BM_FilterOverTheMixedCorpus(benchmark::State& state) {
  FilterWorld* const filter = world();
  if (!filter || !corpus().made) return state.SkipWithError("no filter or no corpus");
  std::vector<std::string> files = corpus().documents;
  for (const auto* more : {&corpus().workbooks, &corpus().presentations}) files.insert(files.end(), more->begin(), more->end());
  std::vector<double> rates;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (const std::string& path : files) {
        if (!filter->read(path, false)) return state.SkipWithError(("not read: " + path).c_str());
      }
      rates.push_back(double(files.size()) /
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["filter docs/s"] = median(rates);
  state.counters["documents"] = double(files.size());
}

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

// The resident memory the read of `path` added at its peak, in MB: the
// heap's free memory is handed back to the system first, so that the read
// cannot reuse what earlier reads left resident, and the kernel's
// high-water mark is reset to what is resident then.
double peakMBReading(FilterWorld* filter, const std::string& path) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = statusKiB("VmRSS:");
  if (!filter->read(path, true)) return -1;
  return double(statusKiB("VmHWM:") - before) / 1024.0;
}

void BM_PeakMemoryReadingA100SlideDeck(benchmark::State& state) {
  FilterWorld* const filter = world();
  if (!filter || !corpus().made) return state.SkipWithError("no filter or no corpus");
  // A first read, so that what every read shares is resident already.
  peakMBReading(filter, corpus().oneSlide);
  std::vector<double> big, one;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      one.push_back(peakMBReading(filter, corpus().oneSlide));
      big.push_back(peakMBReading(filter, corpus().bigDeck));
    }
  }
  if (*std::min_element(big.begin(), big.end()) < 0) return state.SkipWithError("the deck was not read");
  state.counters["100 slides peak MB"] = median(big);
  state.counters["1 slide peak MB"] = median(one);
  state.counters["100-slide file MB"] = double(fs::file_size(corpus().bigDeck)) / (1024.0 * 1024.0);
}

BENCHMARK(BM_FilterBesideDocx2txtAndXlsx2csv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FilterOverTheMixedCorpus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PeakMemoryReadingA100SlideDeck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
