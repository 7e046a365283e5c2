// The cataloging pipeline in process: a folder of 2,000 JPEG files of
// 2000 x 1500 (about 1 MB each, written once by the application folder's
// VelmoraSampleImages) cataloged into a fresh local catalog through the
// POSIX file store and the JPEG filter plug-in, with "CatalogerThreads" 1,
// 2, 4 and 8; the same folder cataloged a second time (every file a
// duplicate kept as it is); and a folder as large of which a tenth are
// files no filter recognises (each fails its step, after which its thread
// rests). Beside them in the same run, the floor of the same work: the
// same files read, hashed with the same MD5 and decoded by libjpeg at the
// scale the filter picks for the 256-pixel thumbnail, on the same number of
// plain threads. The counter "files/s" of each case compares directly.
// Beside it, each run splits its cost per file into the pipeline's stages:
// "<stage> ms", the time the run's threads spent in the stage per file,
// and "<stage> %", the stage's share of the time of all stages.
//
// The sample writer's manifest beside the pictures is a file no filter
// recognises: each run over that folder reports it failed, as it would any
// such file.
//
// The corpora lie in VELMORA_BENCH_DIR (else the current folder) under
// "cataloging_corpus_2000" and "cataloging_corpus_mixed" (hard links to
// the first one's pictures beside the files of bytes); they are written
// when missing and kept for later runs.

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCataloger.h"
#include "CPrefs.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "PlainJpegRead.h"
#include "PrefsTestSupport.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogingStageTimes.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kFiles = 2000;
constexpr unsigned kUnrecognised = kFiles / 10;
constexpr const char* kSize = "2000x1500";

// A folder to catalog: its files, and how many of them no filter
// recognises.
struct tCorpus {
  fs::path folder;
  std::vector<fs::path> files;
  unsigned unrecognised = 0;
};

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The JPEG files and the sample writer's manifest, written when the folder
// holds none yet.
const tCorpus& pictures() {
  static const tCorpus corpus = [] {
    tCorpus made{catalogBenchFolder() / "cataloging_corpus_2000", {}, 1};
    if (!fs::exists(made.folder / "manifest.tsv")) {
      const std::string command = std::string(VELMORA_APP_DIR) + "/bin/VelmoraSampleImages '" + made.folder.string() +
                                  "' " + std::to_string(kFiles) + " " + kSize;
      if (std::system(command.c_str()) != 0) std::abort();
    }
    made.files = filesIn(made.folder);
    if (made.files.size() != kFiles + made.unrecognised) std::abort();
    return made;
  }();
  return corpus;
}

// As many files as the pictures' folder has pictures: links to most of
// them and a tenth of files of bytes as large, which no filter recognises.
// The folder gets its name once it is whole.
const tCorpus& mixed() {
  static const tCorpus corpus = [] {
    tCorpus made{catalogBenchFolder() / "cataloging_corpus_mixed", {}, kUnrecognised};
    if (!fs::exists(made.folder)) {
      const fs::path writing = made.folder.string() + ".part";
      fs::remove_all(writing);
      fs::create_directories(writing);
      unsigned linked = 0;
      for (const fs::path& file : pictures().files) {
        if (file.extension() != ".jpg" || linked == kFiles - kUnrecognised) continue;
        fs::create_hard_link(file, writing / file.filename());
        ++linked;
      }
      // A text line first: of files of the pattern alone, two (whose first
      // byte is 0x1C, as IPTC data begins) got records.
      const std::string line = "Velmora benchmark: no picture\n";
      std::string bytes(fs::file_size(pictures().files.front()), '\0');
      for (unsigned i = 0; i < kUnrecognised; ++i) {
        for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = char((at * 131 + i * 7) >> 3);
        bytes.replace(0, line.size(), line);
        std::ofstream(writing / ("unknown_" + std::to_string(i) + ".dat"), std::ios::binary) << bytes;
      }
      fs::rename(writing, made.folder);
    }
    made.files = filesIn(made.folder);
    if (made.files.size() != kFiles) std::abort();
    return made;
  }();
  return corpus;
}

// ---- The floor: reading, hashing and decoding on plain threads

// The pictures are read, digested and decoded; the other files, which no
// filter recognises, read and digested.
void plainDecodeFloor(benchmark::State& state, const tCorpus& corpus) {
  const std::vector<fs::path>& files = corpus.files;
  for (auto _ : state) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int64_t i = 0; i < state.range(0); ++i) {
      threads.emplace_back([&] {
        std::vector<char> bytes;
        for (size_t index = next++; index < files.size(); index = next++) {
          const fs::path& file = files[index];
          if (!(file.extension() == ".jpg" ? plainJpegRead(file) : plainReadAndDigest(file, &bytes))) failed = true;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    if (failed) state.SkipWithError("a file could not be read");
  }
  state.counters["files/s"] = benchmark::Counter(double(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainDecodeFloor(benchmark::State& state) { plainDecodeFloor(state, pictures()); }
void BM_PlainDecodeFloorMixed(benchmark::State& state) { plainDecodeFloor(state, mixed()); }

// ---- The pipeline

// The server's sets: "Standard", the default, adds new files; "Second"
// keeps the records of files already cataloged.
CInterfacePtr<IPack> benchOptions(OptionsDouble* options) {
  giveAssetHandlingSets(options, {{"Standard", {{"CLiA"_4cc, 0}}},
                                  {"Second", {{"CLiA"_4cc, 0}, {"CWCT"_4cc, 0}, {"CDUP"_4cc, 1}}}});
  return options->tree;
}

// The library with the stores, the JPEG filter and a private registry,
// started once for the process.
struct tPipeline {
  tPipeline() : framework(benchComponentsStarted(CATALOGING_BENCH_COMPONENTS_MODULE)), world(benchOptions(&options)) {
    setProduct("cataloging_bench");
    const osFileSpec jpeg(JPEG_IMPORT_MODULE);
    if (comregRegisterModule(&jpeg) != 1 || !world.env) std::abort();
  }
  bool framework;
  OptionsDouble options;
  PrefsRegistry registry;
  ActionsWorld world;
};

tPipeline& pipeline() {
  static tPipeline started;
  return started;
}

void useThreads(int64_t threads) {
  const char* key = nullptr;
  if (!CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr) ||
      !CPrefs().setPrefInteger(key, int(threads))) {
    std::abort();
  }
}

// Counts the files a run reports handled and failed, so that a run that
// skipped files does not pass for a fast one.
class CFileCounter : public CCatalogingListener {
 public:
  int assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32) override { return count(&handled); }
  int assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32) override {
    return count(&handled);
  }
  int assetIgnored(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override { return count(&handled); }
  int assetFailed(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    return count(&failed);
  }
  std::atomic<unsigned> handled{0}, failed{0};

 private:
  static int count(std::atomic<unsigned>* counter) {
    ++*counter;
    return 1;
  }
};

// Whether the run reported every file of the corpus, each recognised one
// handled and each other one failed.
bool catalogCorpus(ActionsWorld& world, CCatalog* catalog, const tCorpus& corpus, const char* set) {
  CInterfacePtr<CCustomAssetCollection> assets;
  CInterfacePtr<IOrvanErrorList> errors;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAsset> folder;
  CFileCounter counter;
  osFileSpec location(CXString(corpus.folder.c_str()));
  const bool ran =
      world.env->assetStoreMgr->createNativeFileAssetAccess(&location, &access) == kcomSuccess &&
      CAsset::newObject(world.session, world.session, nullptr, access, 0, &folder) &&
      CCustomAssetCollection::newObject(world.session, &assets) && assets->add(folder) &&
      CCataloger::catalogAssets(_GUID{}, assets, catalog, CXString(), CXString(set), CXString(), 0, CStdSet<int>(),
                                &counter, &errors);
  if (ran && counter.handled + counter.failed == corpus.files.size() && counter.failed == corpus.unrecognised) {
    return true;
  }
  std::fprintf(stderr, "%s: %u handled, %u failed\n", corpus.folder.c_str(), counter.handled.load(),
               counter.failed.load());
  return false;
}

// The pipeline's stages, as the counters name them.
constexpr std::pair<tCatalogingStage, const char*> kStages[] = {
    {kCatalogingStageDuplicateLookup, "lookup"}, {kCatalogingStageStoreReads, "stores"},
    {kCatalogingStageFilterRead, "filter"},      {kCatalogingStageThumbnail, "thumbnail"},
    {kCatalogingStageContentMD5, "md5"},         {kCatalogingStageQueueWait, "queue wait"},
    {kCatalogingStageSave, "save"}};
static_assert(std::size(kStages) == kCatalogingStageCount);

// The time per stage of the timed runs, summed over their threads.
struct tStageTimes {
  double nanoseconds[kCatalogingStageCount] = {};

  void addCounted() {
    for (const auto& [stage, name] : kStages) {
      nanoseconds[stage] += double(CCatalogingStageTimes::getNanoseconds(stage));
    }
  }
  void giveCounters(benchmark::State& state, size_t files) const {
    double all = 0;
    for (const double spent : nanoseconds) all += spent;
    const double runsFiles = double(state.iterations()) * double(files);
    for (const auto& [stage, name] : kStages) {
      state.counters[std::string(name) + " ms"] = nanoseconds[stage] / runsFiles / 1e6;
      state.counters[std::string(name) + " %"] = all > 0 ? 100 * nanoseconds[stage] / all : 0;
    }
  }
};

// A fresh catalog per iteration; with `again`, one that holds the corpus
// already, cataloged a second time.
void catalogIntoFreshCatalog(benchmark::State& state, const tCorpus& corpus, bool again) {
  tPipeline& started = pipeline();
  tStageTimes stages;
  for (auto _ : state) {
    state.PauseTiming();
    LocalCatalogs catalogs;
    CInterfacePtr<IDatabaseClient> client = catalogs.create();
    CInterfacePtr<CCatalog> catalog = localCatalog(client);
    // The first run of the duplicates' case is set-up: on every core.
    useThreads(std::max(1u, std::thread::hardware_concurrency()));
    if (again && !catalogCorpus(started.world, catalog, corpus, "Standard")) {
      state.SkipWithError("the first run failed");
      break;
    }
    useThreads(state.range(0));
    state.ResumeTiming();
    CCatalogingStageTimes::start();
    const bool ran = catalogCorpus(started.world, catalog, corpus, again ? "Second" : "Standard");
    CCatalogingStageTimes::stop();
    if (!ran) {
      state.SkipWithError("the run failed");
      break;
    }
    state.PauseTiming();
    stages.addCounted();
    catalog = nullptr;
    client = nullptr;
    state.ResumeTiming();
  }
  state.counters["files/s"] =
      benchmark::Counter(double(corpus.files.size()), benchmark::Counter::kIsIterationInvariantRate);
  stages.giveCounters(state, corpus.files.size());
}

void BM_CatalogNewFiles(benchmark::State& state) { catalogIntoFreshCatalog(state, pictures(), false); }
void BM_CatalogDuplicates(benchmark::State& state) { catalogIntoFreshCatalog(state, pictures(), true); }
void BM_CatalogMixed(benchmark::State& state) { catalogIntoFreshCatalog(state, mixed(), false); }

void threadCounts(benchmark::internal::Benchmark* bench) {
  for (const int64_t threads : {1, 2, 4, 8}) bench->Arg(threads);
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

}  // namespace

BENCHMARK(BM_PlainDecodeFloor)->Apply(threadCounts);
BENCHMARK(BM_CatalogNewFiles)->Apply(threadCounts);
BENCHMARK(BM_CatalogDuplicates)->Apply(threadCounts);
BENCHMARK(BM_PlainDecodeFloorMixed)->Apply(threadCounts);
BENCHMARK(BM_CatalogMixed)->Apply(threadCounts);
