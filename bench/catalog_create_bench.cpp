// Creating and opening a journaled catalog: a new catalog is created, its
// journal switched on (which sets up the five redo files) and closed, then
// opened again (its journal with it) and closed. Beside it, SQLite creates
// a database in WAL mode with one table and closes it, then opens it again,
// reads its schema and closes it.
//
// Both work in the folder named by VELMORA_BENCH_DIR, else the current
// folder. Run a Release build:
//   build/release-bench/bench/catalog_create_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "storage/CPhysicalFile.h"
#include "CXString.h"
#include "CatalogBenchSupport.h"
#include "IFileRef.h"
#include "SqliteBenchSupport.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {

// Creates (or opens) the catalog with its journal on, then closes it.
bool createOrOpen(IFileRef* reference, bool create) {
  CPhysicalFile* file = new CPhysicalFile(kEngineFileCatalog, defaultPhysicalFileEnvironment());
  int needsRepair = 0;
  bool ok = create ? file->create(reference) && file->useJournaling(1) : file->open(reference, &needsRepair);
  ok = file->close(0) && ok;
  file->ExternalRelease();
  return ok;
}

void BM_JournaledCatalogCreateOpenClose(benchmark::State& state) {
  if (!benchComponentsStarted(CATALOG_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("the framework did not start");
  const std::filesystem::path path = catalogBenchFolder() / "catalog_create_bench.vkf";
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&text))) {
    return state.SkipWithError("no file reference");
  }
  for (auto _ : state) {
    state.PauseTiming();
    removeCatalogFiles(path);
    state.ResumeTiming();
    if (!createOrOpen(reference, true) || !createOrOpen(reference, false)) {
      return state.SkipWithError("the catalog could not be made or opened");
    }
  }
  removeCatalogFiles(path);
}
BENCHMARK(BM_JournaledCatalogCreateOpenClose)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opens the database (creating it when asked), runs `sql` and closes it.
bool sqliteSession(const std::string& path, int flags, const char* sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK && sqliteRun(db, sql);
  return sqlite3_close(db) == SQLITE_OK && ok;
}

void BM_SqliteWalCreateOpenClose(benchmark::State& state) {
  const std::string path = (catalogBenchFolder() / "catalog_create_bench.sqlite").string();
  for (auto _ : state) {
    state.PauseTiming();
    removeSqliteFiles(path);
    state.ResumeTiming();
    const bool ok =
        sqliteSession(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                      "CREATE TABLE assets (id INTEGER PRIMARY KEY, name TEXT, data BLOB);") &&
        sqliteSession(path, SQLITE_OPEN_READWRITE, "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master;");
    if (!ok) return state.SkipWithError("the database could not be made or opened");
  }
  removeSqliteFiles(path);
}
BENCHMARK(BM_SqliteWalCreateOpenClose)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
