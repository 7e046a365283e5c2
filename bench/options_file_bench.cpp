// Loading one large option list (5000 sets of a dozen items each) through
// the options store's list reader from its binary cache, and from its XML
// file alone; beside them, the floor: reading the same bytes of each file
// from disk.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"

namespace {

constexpr int kSets = 5000;
constexpr u32 kKey = "Cols"_4cc;

// Removes the benchmark's folder when the process ends.
struct tFolderCleanup {
  std::filesystem::path path;
  ~tFolderCleanup() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
} g_cleanup;

// A folder holding "Collections.xml" and its cache, made once.
const std::filesystem::path& listFolder() {
  static const std::filesystem::path folder = [] {
    if (!benchComponentsStarted(OPTIONS_FILE_BENCH_COMPONENTS_MODULE)) std::abort();
    const std::filesystem::path made = catalogBenchFolder() / ("options-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(made);
    g_cleanup.path = made;
    CInterfacePtr<IPack> list;
    createListPackInstance(&list);
    for (int i = 0; i < kSets; ++i) {
      CInterfacePtr<IPack> set;
      createRecPackInstance(&set);
      set->putString("SNam"_4cc, CXString(("Collection " + std::to_string(i)).c_str()));
      set->putLong("IDEF"_4cc, 0);
      for (u32 k = 0; k < 10; ++k) set->putString("Ite0"_4cc + k, CXString("a value of some length"));
      list->appendPack(set);
    }
    CInterfacePtr<IFileRef> file;
    const CXString path((made / "Collections.xml").string().c_str());
    if (comFailed(createFileRefInstance(&file)) || comFailed(file->setNativePath(&path)) || !saveToFile(list, file)) {
      std::abort();
    }
    return made;
  }();
  return folder;
}

CInterfacePtr<IFileRef> folderRef() {
  CInterfacePtr<IFileRef> ref;
  const CXString path(listFolder().string().c_str());
  createFileRefInstance(&ref);
  ref->setNativePath(&path);
  return ref;
}

void readList(benchmark::State& state, bool fromCache) {
  CInterfacePtr<IFileRef> folder = folderRef();
  const std::filesystem::path cache = listFolder() / "Collections.pack";
  // Without the cache the reader parses the XML file; it is not rewritten
  // here, so every round parses.
  const std::filesystem::path aside = listFolder() / "aside.pack";
  if (!fromCache) std::filesystem::rename(cache, aside);
  for (auto _ : state) {
    CInterfacePtr<IPack> parent;
    createRecPackInstance(&parent);
    if (!readPack(folder, CXString("Collections.xml"), parent, kKey, false, false, false)) {
      state.SkipWithError("read failed");
      break;
    }
  }
  if (!fromCache) std::filesystem::rename(aside, cache);
}

void readBytes(benchmark::State& state, const char* name) {
  const std::filesystem::path file = listFolder() / name;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::filesystem::file_size(file), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(file));
}

void BM_ListFromCache(benchmark::State& state) { readList(state, true); }
void BM_CacheBytesFromDisk(benchmark::State& state) { readBytes(state, "Collections.pack"); }
void BM_ListFromXML(benchmark::State& state) { readList(state, false); }
void BM_XMLBytesFromDisk(benchmark::State& state) { readBytes(state, "Collections.xml"); }
BENCHMARK(BM_ListFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheBytesFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFromXML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLBytesFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace
