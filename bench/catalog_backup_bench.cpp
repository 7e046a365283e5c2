// Backing up a large catalog: a journaled catalog of 200,000 records of
// about 1 KB each (some 400 MB on disk, made once per run) is backed up
// to a new file through the engine, as a scheduled backup job does it,
// beside `cp` copying the same catalog file to a new file. Neither syncs
// its copy. Both counters are in bytes per second of the catalog file, so
// they compare directly. The catalog is removed when the program ends.
//
// Both work in the folder named by VELMORA_BENCH_DIR, else the current
// folder, on the disk to be measured. Run a Release build:
//   build/release-bench/bench/catalog_backup_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "CatalogBenchSupport.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "TestPaths.h"
#include "database/VleDatabaseObject.h"
#include "schema/DefaultLayout.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 200000;
constexpr int kPerCommit = 1000;
constexpr size_t kTextBytes = 1000;
constexpr unsigned kTextField = 1;

fs::path catalogPath() { return catalogBenchFolder() / "catalog_backup_bench.vkf"; }
fs::path copyPath() { return catalogBenchFolder() / "catalog_backup_bench.copy.vkf"; }

CInterfacePtr<IFileRef> fileRefOf(const fs::path& path) {
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&text))) reference = nullptr;
  return reference;
}

// A record's text: its number, then letters that differ from record to
// record, so that no page is like another.
CXString textOf(int number) {
  std::string text = std::to_string(number) + ' ';
  for (size_t i = text.size(); i < kTextBytes; ++i) text += char('a' + (number * 31 + i * 7) % 26);
  return CXString(text.c_str());
}

bool addRecords(CVleDatabaseObject* database, ITable* table) {
  for (int number = 0; number < kRecords;) {
    if (!database->writeLock()) return false;
    for (int k = 0; k < kPerCommit && number < kRecords; ++k, ++number) {
      CInterfacePtr<IRecord> record;
      int id = 0;
      if (comFailed(createRecordInstance(&record)) || comFailed(record->putString(kTextField, textOf(number))) ||
          comFailed(table->addRecord(record, &id, nullptr))) {
        database->writeUnlock(0, __FILE__, __LINE__);
        return false;
      }
    }
    if (!database->writeUnlock(1, __FILE__, __LINE__)) return false;
  }
  return true;
}

// The large catalog, made on the first call and kept open; null when it
// could not be made.
CVleDatabaseObject* largeCatalog() {
  static CVleDatabaseObject* const database = []() -> CVleDatabaseObject* {
    removeCatalogFiles(catalogPath());
    CVleDatabaseObject* made = new CVleDatabaseObject;
    CDefaultLayout* const layout = new CDefaultLayout;
    CInterfacePtr<IDatabasePrivate> source;
    CInterfacePtr<IPack> properties;
    CInterfacePtr<ITable> table;
    if (comFailed(layout->ExternalQueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&source)))) {
      return nullptr;
    }
    source->Release();  // the layout's own reference goes with the interface's
    const bool ok = made->cloneFrom(source, fileRefOf(catalogPath())) &&
                    !comFailed(createRecPackInstance(&properties)) &&
                    !comFailed(properties->putLong("UsJn"_4cc, 1)) && made->setCatalogProperties(properties) &&
                    made->createTableWithFieldProperties("Bench", &table) &&
                    !comFailed(table->createField(kTextField, "Text", tFieldType{0, ""})) &&
                    addRecords(made, table);
    std::atexit([] { removeCatalogFiles(catalogPath()); });
    return ok ? made : nullptr;
  }();
  return database;
}

void setBytes(benchmark::State& state) {
  std::error_code error;
  const auto size = fs::file_size(catalogPath(), error);
  state.SetBytesProcessed(error ? 0 : int64_t(state.iterations() * size));
  state.counters["MB"] = error ? 0.0 : double(size) / 1e6;
}

void BM_EngineBackup(benchmark::State& state) {
  if (!benchComponentsStarted(CATALOG_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("the framework did not start");
  CVleDatabaseObject* const database = largeCatalog();
  if (!database) return state.SkipWithError("the catalog could not be made");
  const CXString target(copyPath().c_str());
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(copyPath());
    state.ResumeTiming();
    if (!database->backup(target, nullptr)) return state.SkipWithError("the backup failed");
  }
  setBytes(state);
  fs::remove(copyPath());
}
BENCHMARK(BM_EngineBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CpOfTheCatalogFile(benchmark::State& state) {
  if (!benchComponentsStarted(CATALOG_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("the framework did not start");
  if (!largeCatalog()) return state.SkipWithError("the catalog could not be made");
  const std::string command = "cp '" + catalogPath().string() + "' '" + copyPath().string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(copyPath());
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("cp failed");
  }
  setBytes(state);
  fs::remove(copyPath());
}
BENCHMARK(BM_CpOfTheCatalogFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
