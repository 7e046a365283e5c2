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
#include "CatalogBenchSupport.h"
#include "SqliteBenchSupport.h"
#include "TestPaths.h"

namespace {

void BM_JournaledCatalogCreateOpenClose(benchmark::State& state) {
  if (!benchComponentsStarted(CATALOG_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("the framework did not start");
  const std::filesystem::path path = catalogBenchFolder() / "catalog_create_bench.vkf";
  for (auto _ : state) {
    state.PauseTiming();
    removeCatalogFiles(path);
    state.ResumeTiming();
    if (!createJournaledCatalogThenOpen(path)) return state.SkipWithError("the catalog could not be made or opened");
  }
  removeCatalogFiles(path);
}
BENCHMARK(BM_JournaledCatalogCreateOpenClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteWalCreateOpenClose(benchmark::State& state) {
  const std::string path = (catalogBenchFolder() / "catalog_create_bench.sqlite").string();
  for (auto _ : state) {
    state.PauseTiming();
    removeSqliteFiles(path);
    state.ResumeTiming();
    if (!createWalDatabaseThenOpen(path)) return state.SkipWithError("the database could not be made or opened");
  }
  removeSqliteFiles(path);
}
BENCHMARK(BM_SqliteWalCreateOpenClose)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
