// The cataloging pipeline in process: a folder of 1,000 JPEG files of
// 2000 x 1500 (about 1 MB each, written once by the application folder's
// VelmoraSampleImages) cataloged into a fresh local catalog through the
// POSIX file store and the JPEG filter plug-in, with "CatalogerThreads" 1
// and one per core, the same folder cataloged a second time (every file a
// duplicate kept as it is), and beside them in the same run the floor of
// the same work: the same files read, hashed with the same MD5 and decoded
// by libjpeg at the scale the filter picks for the 256-pixel thumbnail, on
// the same number of plain threads. The counter "files/s" of each case
// compares directly.
//
// The sample writer's manifest beside the pictures is a file no filter
// recognises: each run reports it failed, as it would any such file.
//
// The corpus lies in VELMORA_BENCH_DIR (else the current folder) under
// "cataloging_corpus"; it is written when missing and kept for later runs.

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kFiles = 1000;
constexpr const char* kSize = "2000x1500";

fs::path corpusFolder() { return catalogBenchFolder() / "cataloging_corpus"; }

// The corpus's JPEG files, written when the folder holds none yet.
const std::vector<fs::path>& corpus() {
  static const std::vector<fs::path> files = [] {
    const fs::path folder = corpusFolder();
    if (!fs::exists(folder / "manifest.txt")) {
      const std::string command = std::string(VELMORA_APP_DIR "/bin/VelmoraSampleImages '") + folder.string() +
                                  "' " + std::to_string(kFiles) + " " + kSize;
      if (std::system(command.c_str()) != 0) std::abort();
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".jpg") found.push_back(entry.path());
    }
    if (found.size() != kFiles) std::abort();
    return found;
  }();
  return files;
}

// ---- The floor: reading, hashing and decoding on plain threads

void BM_PlainDecodeFloor(benchmark::State& state) {
  const std::vector<fs::path>& files = corpus();
  for (auto _ : state) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int64_t i = 0; i < state.range(0); ++i) {
      threads.emplace_back([&] {
        for (size_t index = next++; index < files.size(); index = next++) {
          if (!plainJpegRead(files[index])) failed = true;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    if (failed) state.SkipWithError("a file did not decode");
  }
  state.counters["files/s"] = benchmark::Counter(double(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}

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

// Counts the files a run reports, so that a run that skipped files does
// not pass for a fast one.
class CFileCounter : public CCatalogingListener {
 public:
  int assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32) override { return count(); }
  int assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32) override { return count(); }
  int assetIgnored(const long long&, const _GUID&, unsigned, const CXString&) override { return count(); }
  int assetFailed(const long long&, const _GUID&, unsigned, const CXString& name, const CXString& error) override {
    std::fprintf(stderr, "failed %s: %s\n", name.getUTF8String().c_str(), error.getUTF8String().c_str());
    return 1;
  }
  std::atomic<unsigned> files{0};

 private:
  int count() {
    ++files;
    return 1;
  }
};

// Whether the run reported every file of the corpus as handled.
bool catalogCorpus(ActionsWorld& world, CCatalog* catalog, const char* set) {
  CInterfacePtr<CCustomAssetCollection> assets;
  CInterfacePtr<IOrvanErrorList> errors;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAsset> folder;
  CFileCounter counter;
  osFileSpec location(CXString(corpusFolder().c_str()));
  return world.env->assetStoreMgr->createNativeFileAssetAccess(&location, &access) == kcomSuccess &&
         CAsset::newObject(world.session, world.session, nullptr, access, 0, &folder) &&
         CCustomAssetCollection::newObject(world.session, &assets) && assets->add(folder) &&
         CCataloger::catalogAssets(_GUID{}, assets, catalog, CXString(), CXString(set), CXString(), 0,
                                   CStdSet<int>(), &counter, &errors) &&
         counter.files == kFiles;
}

// A fresh catalog per iteration; with `again`, one that holds the corpus
// already, cataloged a second time.
void catalogIntoFreshCatalog(benchmark::State& state, bool again) {
  corpus();
  tPipeline& started = pipeline();
  for (auto _ : state) {
    state.PauseTiming();
    LocalCatalogs catalogs;
    CInterfacePtr<IDatabaseClient> client = catalogs.create();
    CInterfacePtr<CCatalog> catalog = localCatalog(client);
    // The first run of the duplicates' case is set-up: on every core.
    useThreads(std::max(1u, std::thread::hardware_concurrency()));
    if (again && !catalogCorpus(started.world, catalog, "Standard")) {
      state.SkipWithError("the first run failed");
      break;
    }
    useThreads(state.range(0));
    state.ResumeTiming();
    if (!catalogCorpus(started.world, catalog, again ? "Second" : "Standard")) {
      state.SkipWithError("the run failed");
      break;
    }
    state.PauseTiming();
    catalog = nullptr;
    client = nullptr;
    state.ResumeTiming();
  }
  state.counters["files/s"] = benchmark::Counter(double(kFiles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CatalogNewFiles(benchmark::State& state) { catalogIntoFreshCatalog(state, false); }
void BM_CatalogDuplicates(benchmark::State& state) { catalogIntoFreshCatalog(state, true); }

void threadCounts(benchmark::internal::Benchmark* bench) {
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  bench->Arg(1);
  if (cores > 1) bench->Arg(cores);
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

}  // namespace

BENCHMARK(BM_PlainDecodeFloor)->Apply(threadCounts);
BENCHMARK(BM_CatalogNewFiles)->Apply(threadCounts);
BENCHMARK(BM_CatalogDuplicates)->Apply(threadCounts);
