// Publishing catalogs on the server: a server root opens N catalog files
// through the engine's selector and publishes each (catalog server, schema
// migration, list entry), then closes them all at its shut-down. Beside
// it, the anchor: the same files opened through the engine's selector
// directly and closed again. N is 10 and 100.
//
// The root runs in a server process of the benchmark's own: the class
// library started over the class library's connection-manager double, an
// options store holding the default application environment's empty set
// list, and the engine and components modules registered. The files live
// in the folder named by VELMORA_BENCH_DIR, else the current folder. Run a
// Release build:
//   build/release-bench/bench/catalog_publish_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "BenchServerProcess.h"
#include "TestPaths.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/DatabaseMigration.h"

namespace {

bool serverProcessStarted() {
  return benchServerProcessStarted({CATALOG_PUBLISH_BENCH_COMPONENTS_MODULE, CATALOG_PUBLISH_BENCH_ENGINE_MODULE,
                                    CATALOG_PUBLISH_BENCH_SERVER_MODULE, CATALOG_PUBLISH_BENCH_CONNECTIONS_MODULE});
}

// N catalog files, made and migrated once per size, so that the timed
// publishing finds them current as a running server does.
std::vector<std::string> catalogFiles(int count) {
  std::vector<std::string> paths;
  const std::filesystem::path folder = catalogBenchFolder() / ("catalog_publish_bench_" + std::to_string(count));
  std::filesystem::create_directories(folder);
  CInterfacePtr<IDBSelector> selector = benchEngineSelector();
  for (int i = 0; i < count; ++i) {
    const std::string path = (folder / ("C" + std::to_string(i) + ".vkf")).string();
    if (!std::filesystem::exists(path)) {
      CInterfacePtr<IDatabase> db;
      if (!selector || comFailed(selector->create(CXString(path.c_str()), &db)) ||
          !migrateDatabaseSilently(db, 0, 0)) {
        return {};
      }
      db->close();
    }
    paths.push_back(path);
  }
  return paths;
}

void BM_PublishThroughTheServerRoot(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  const std::vector<std::string> paths = catalogFiles(int(state.range(0)));
  if (paths.empty()) return state.SkipWithError("the catalogs could not be made");
  CInterfacePtr<IDBSelector> selector = benchEngineSelector();
  for (auto _ : state) {
    CDBManagerServer* const root = new CDBManagerServer;
    for (const std::string& path : paths) {
      CInterfacePtr<IDatabase> db;
      if (comFailed(selector->open(CXString(path.c_str()), 0, &db)) ||
          !root->appendDatabase(db, CDBNotifyItem::kShared, CLSID_CDBSelector_vle, CXString(path.c_str()), nullptr)) {
        root->ExternalRelease();
        return state.SkipWithError("a catalog could not be published");
      }
    }
    // An immediate close without the pause before it.
    root->shutdown(tShutdownMode(2), 0);
    root->ExternalRelease();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PublishThroughTheServerRoot)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenThroughTheEngine(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  const std::vector<std::string> paths = catalogFiles(int(state.range(0)));
  if (paths.empty()) return state.SkipWithError("the catalogs could not be made");
  CInterfacePtr<IDBSelector> selector = benchEngineSelector();
  for (auto _ : state) {
    std::vector<CInterfacePtr<IDatabase>> open;
    for (const std::string& path : paths) {
      CInterfacePtr<IDatabase> db;
      if (comFailed(selector->open(CXString(path.c_str()), 0, &db))) return state.SkipWithError("no catalog");
      open.push_back(db);
    }
    for (auto& db : open) db->close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenThroughTheEngine)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
