// Journaled commits of a catalog: each transaction writes one page under
// the physical file's write lock and its outermost unlock commits (with
// the commit granularity given as the argument: 0 commits every unlock,
// 10 is the preference's default). Beside it, the physical floor: a plain
// write of the same 32768 bytes and an fsync, on the same disk.
//
// Both work in the folder named by VELMORA_BENCH_DIR, else the current
// folder (not /tmp, which may be memory). Run a Release build:
//   build/release-bench/bench/journal_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPhysicalFile.h"
#include "CXString.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

constexpr unsigned kPage = CPhysicalFile::kPageSize;
// Pages written in turn, so that every transaction writes a page again.
constexpr unsigned kPagesInUse = 64;

bool started() {
  static const bool ok = [] {
    const osFileSpec module(JOURNAL_BENCH_COMPONENTS_MODULE);
    return comInit() == 1 && comregRegisterModule(&module) == 1;
  }();
  return ok;
}

std::filesystem::path benchFolder() {
  const char* folder = std::getenv("VELMORA_BENCH_DIR");
  return std::filesystem::absolute(folder ? folder : ".");
}

void removeCatalog(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    std::filesystem::remove(path.string() + "." + std::to_string(n) + ".redo", ignored);
  }
}

void BM_JournaledTransaction(benchmark::State& state) {
  if (!started()) return state.SkipWithError("the framework did not start");
  const std::filesystem::path path = benchFolder() / "journal_bench.vkf";
  removeCatalog(path);
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&text))) {
    return state.SkipWithError("no file reference");
  }
  tPhysicalFileEnvironment environment = defaultPhysicalFileEnvironment();
  const unsigned granularity = unsigned(state.range(0));
  environment.journalGranularity = [granularity] { return granularity; };
  CPhysicalFile* file = new CPhysicalFile(kEngineFileCatalog, environment);
  CInterfacePtr<ILogicalFile> lf;
  int number = 0;
  const std::string page(kPage, 'j'), pagesInUse(kPage * kPagesInUse, 'i');
  bool ready = file->create(reference) && file->create(&number, &lf) && file->writeLock() &&
               !comFailed(lf->writeBytes(reinterpret_cast<const unsigned char*>(pagesInUse.data()), 0,
                                         int(pagesInUse.size())));
  ready = file->writeUnlock(ready, __FILE__, __LINE__) && ready && file->useJournaling(1);
  if (!ready) {
    file->ExternalRelease();
    return state.SkipWithError("the catalog could not be made");
  }
  unsigned k = 0;
  double slowest = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    file->writeLock();
    const int written = !comFailed(lf->writeBytes(reinterpret_cast<const unsigned char*>(page.data()),
                                                  (unsigned long long)(k++ % kPagesInUse) * kPage, kPage));
    file->writeUnlock(written, __FILE__, __LINE__);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (seconds > slowest) slowest = seconds;
    if (!written) return state.SkipWithError("a write failed");
  }
  state.counters["transactions_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["slowest_unlock_ms"] = slowest * 1000;
  lf = nullptr;
  file->ExternalRelease();
  removeCatalog(path);
}
BENCHMARK(BM_JournaledTransaction)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteAndFsync(benchmark::State& state) {
  const std::filesystem::path path = benchFolder() / "journal_bench.plain";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return state.SkipWithError("the file could not be made");
  const std::string page(kPage, 'p');
  unsigned k = 0;
  for (auto _ : state) {
    const off_t offset = off_t(k++ % kPagesInUse) * kPage;
    if (pwrite(fd, page.data(), kPage, offset) != ssize_t(kPage) || fsync(fd) != 0) {
      close(fd);
      return state.SkipWithError("write or fsync failed");
    }
  }
  state.counters["transactions_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  close(fd);
  std::filesystem::remove(path);
}
BENCHMARK(BM_PlainWriteAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
