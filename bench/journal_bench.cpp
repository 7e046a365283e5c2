// Journaled commits of a catalog: each transaction writes one page under
// the physical file's write lock and its outermost unlock commits (with
// the commit granularity given as the argument: 0 commits every unlock,
// 10 is the preference's default). Beside it, on the same disk:
// - the floor of the commit protocol: one plain write of the page and an
//   fsync (a commit writes its records and its sealed header, then syncs
//   once);
// - the floor of the two-sync protocol that older builds committed with:
//   two forced writes of the same bytes (the 32768-byte page, then an
//   8-byte mark at the file's start), each followed by fsync, or by
//   fdatasync with argument 1;
// - SQLite in WAL mode with synchronous=FULL, committing one 32768-byte
//   blob per transaction.
//
// All work in the folder named by VELMORA_BENCH_DIR, else the current
// folder (not /tmp, which may be memory). Run a Release build:
//   build/release-bench/bench/journal_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "storage/CPhysicalFile.h"
#include "CXString.h"
#include "CatalogBenchSupport.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "SqliteBenchSupport.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kPage = CPhysicalFile::kPageSize;
// Pages written in turn, so that every transaction writes a page again.
constexpr unsigned kPagesInUse = 64;

// Opens (creating or emptying) the file `name` in the benchmark folder, or
// skips the benchmark; -1 then.
int openScratch(benchmark::State& state, const char* name) {
  const int fd = open((catalogBenchFolder() / name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) state.SkipWithError("the file could not be made");
  return fd;
}

void closeScratch(int fd, const char* name) {
  close(fd);
  std::filesystem::remove(catalogBenchFolder() / name);
}

void countTransactions(benchmark::State& state) {
  state.counters["transactions_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_JournaledTransaction(benchmark::State& state) {
  if (!benchComponentsStarted(JOURNAL_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("the framework did not start");
  const std::filesystem::path path = catalogBenchFolder() / "journal_bench.vkf";
  removeCatalogFiles(path);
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
  countTransactions(state);
  state.counters["slowest_unlock_ms"] = slowest * 1000;
  lf = nullptr;
  file->ExternalRelease();
  removeCatalogFiles(path);
}
BENCHMARK(BM_JournaledTransaction)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoForcedWritesFloor(benchmark::State& state) {
  const char* const name = "journal_bench.floor";
  const int fd = openScratch(state, name);
  if (fd < 0) return;
  const bool dataOnly = state.range(0) == 1;
  const std::string page(kPage, 'f'), mark(8, 'm');
  unsigned k = 0;
  for (auto _ : state) {
    const off_t offset = off_t(mark.size()) + off_t(k++ % kPagesInUse) * kPage;
    const bool ok = pwrite(fd, page.data(), kPage, offset) == ssize_t(kPage) &&
                    (dataOnly ? fdatasync(fd) : fsync(fd)) == 0 &&
                    pwrite(fd, mark.data(), mark.size(), 0) == ssize_t(mark.size()) &&
                    (dataOnly ? fdatasync(fd) : fsync(fd)) == 0;
    if (!ok) {
      closeScratch(fd, name);
      return state.SkipWithError("write or sync failed");
    }
  }
  countTransactions(state);
  closeScratch(fd, name);
}
BENCHMARK(BM_TwoForcedWritesFloor)->ArgName("fdatasync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteAndFsync(benchmark::State& state) {
  const char* const name = "journal_bench.plain";
  const int fd = openScratch(state, name);
  if (fd < 0) return;
  const std::string page(kPage, 'p');
  unsigned k = 0;
  for (auto _ : state) {
    const off_t offset = off_t(k++ % kPagesInUse) * kPage;
    if (pwrite(fd, page.data(), kPage, offset) != ssize_t(kPage) || fsync(fd) != 0) {
      closeScratch(fd, name);
      return state.SkipWithError("write or fsync failed");
    }
  }
  countTransactions(state);
  closeScratch(fd, name);
}
BENCHMARK(BM_PlainWriteAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteWalBlobCommit(benchmark::State& state) {
  const std::string path = (catalogBenchFolder() / "journal_bench.sqlite").string();
  removeSqliteFiles(path);
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqliteRun(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                          "CREATE TABLE pages (id INTEGER PRIMARY KEY, data BLOB);") &&
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO pages VALUES (?, ?)", -1, &put, nullptr) == SQLITE_OK;
  const std::string page(kPage, 's');
  unsigned k = 0;
  for (auto _ : state) {
    if (!ok) break;
    // One statement outside a transaction: SQLite commits it on its own.
    ok = sqlite3_bind_int(put, 1, int(k++ % kPagesInUse)) == SQLITE_OK &&
         sqlite3_bind_blob(put, 2, page.data(), int(page.size()), SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_step(put) == SQLITE_DONE && sqlite3_reset(put) == SQLITE_OK;
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
  removeSqliteFiles(path);
  if (!ok) return state.SkipWithError("the database could not be made or written");
  countTransactions(state);
}
BENCHMARK(BM_SqliteWalBlobCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
