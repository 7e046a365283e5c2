// The table client proxy over a loopback connection to a table server on a
// real catalog of 1,000 records: records read one request each through
// the proxy, beside the local table reading the same records of the same
// catalog in the same run; and the time from a record change in the engine
// until its notification has reached every one of 1, 10 and 100 proxies
// registered with the table server.
//
// Packs come from the built OrvanComponents and the catalog from the built
// engine (TABLE_CLIENT_BENCH_COMPONENTS_MODULE, TABLE_CLIENT_BENCH_ENGINE_MODULE);
// the transport and the table components are compiled in.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchComponents.h"
#include "BenchLoopback.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IDBSelector.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "intf_ITableItemsListener.h"
#include "intf_IUpdateSource.h"
#include "scSessionContext.h"
#include "tables/TableClient.h"
#include "tables/TableLocal.h"
#include "tables/TableServer.h"
#include "uerErrors.h"

namespace {

constexpr int kRecords = 1000;

// The catalog server as the table server sees it.
class tBenchOwner final : public CTableServerOwner {
 public:
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int getDatabaseID(int* catalogID) override { return database->getID(catalogID) == kcomSuccess; }
  int getIDatabase(IDatabase** out) override {
    database->AddRef();
    *out = database;
    return 1;
  }
  int createTableTransactions(IDatabase*, const CXString&, ITable*, CTableTransactions** made) override {
    *made = nullptr;
    return 1;
  }
  CInterfacePtr<IDatabase> database;
};

// Counts the record updates it hears.
class tUpdateCounter final : public ITableItemsListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITableItemsListener) return kcomFailure;
    *out = static_cast<ITableItemsListener*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode tableItemAdded(long long, int32, int32) override { return kcomSuccess; }
  tResultCode tableItemUpdated(long long, int32, int32, const CStdSet<_GUID>&) override {
    ++heard;
    return kcomSuccess;
  }
  tResultCode tableItemDeleted(long long, int32, int32) override { return kcomSuccess; }
  std::atomic<int> heard{0};
};

// The catalog with its records and the administrator it is served to,
// made once for the process (nothing of it runs a thread).
struct tCatalog {
  tCatalog() {
    benchRequire(benchComponentsStarted(TABLE_CLIENT_BENCH_COMPONENTS_MODULE));
    const osFileSpec engineModule(TABLE_CLIENT_BENCH_ENGINE_MODULE);
    benchRequire(comregRegisterModule(&engineModule) == 1);
    CInterfacePtr<IDBSelector> selector;
    benchRequire(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                     reinterpret_cast<void**>(&selector)) == kcomSuccess);
    std::string folder = (std::filesystem::temp_directory_path() / "table-client-bench-XXXXXX").string();
    benchRequire(mkdtemp(folder.data()) != nullptr);
    const std::filesystem::path file = std::filesystem::path(folder) / "TableClientBench.vkf";
    benchRequire(selector->create(CXString(file.c_str()), &owner.database) == kcomSuccess);
    benchRequire(owner.database->getTable(CXString("AssetRecords"), &table) == kcomSuccess);
    CInterfacePtr<IFieldProperties> properties;
    tFieldType type;
    int found = 0;
    benchRequire(table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)) == kcomSuccess &&
                 properties->getByGlobalID(g_fidRecordName, &nameField, nullptr, &type, nullptr, &found) ==
                     kcomSuccess);
    for (int i = 0; i < kRecords; ++i) {
      CInterfacePtr<IRecord> record;
      int id = 0;
      const std::string name = "IMG_" + std::to_string(i) + ".tif";
      benchRequire(createRecordInstance(&record) == kcomSuccess &&
                   record->putString(nameField, CXString(name.c_str())) == kcomSuccess &&
                   table->addRecord(record, &id, nullptr) == kcomSuccess);
      ids.push_back(id);
    }
    user.context = &userContext;
    user.loggedInKnown = 1;
    user.loggedIn = 1;
    benchRequire(owner.database->getID(&catalogID) == kcomSuccess);
  }

  FakeUserContext userContext{"U:bench"};
  FakeUserInfo user;
  FakeCollection categories;
  tBenchOwner owner;
  CInterfacePtr<ITable> table;
  unsigned nameField = 0;
  int catalogID = 0;
  std::vector<int> ids;
};

tCatalog& catalog() {
  static tCatalog* const made = [] {
    auto* const first = new tCatalog;
    // Closed as the process ends, while the engine is still loaded.
    std::atexit([] {
      catalog().table = nullptr;
      catalog().owner.database->close();
      catalog().owner.database = nullptr;
    });
    return first;
  }();
  return *made;
}

// The catalog served over one loopback connection for one benchmark run;
// the managers' threads end with it.
struct tServing {
  tServing() : managers("TableClientBench", 4) {
    benchRequire(managers.server->createSessionContext(&served.user, &session) &&
                 session->putAllAccessibleCategoriesCollection(served.catalogID, &served.categories) == kcomSuccess);
    // A connection gives up when its last target goes: this one keeps it
    // for the proxies that come and go.
    anchor = newProxy();
  }
  ~tServing() {
    anchor = nullptr;
    session = nullptr;
  }

  // A table server opened in the served session, and a proxy bound to it.
  CInterfacePtr<ITableClient> newProxy() {
    scSetCurrentSessionContext(session);
    auto* const server = new CTableServer;
    benchRequire(server->initialize(&served.owner, CXString("AssetRecords"), served.table) &&
                 server->setSingleObject(served.table));
    scSetCurrentSessionContext(nullptr);
    CInterfacePtr<IMessageSink> sink;
    benchRequire(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)) == kcomSuccess);
    server->ExternalRelease();
    auto* const made = new CTableClient;
    benchRequire(made->init(managers.serve(sink, session)));
    CInterfacePtr<ITableClient> proxy;
    benchRequire(made->ExternalQueryInterface(IID_ITableClient, reinterpret_cast<void**>(&proxy)) == kcomSuccess);
    made->ExternalRelease();
    return proxy;
  }

  // First: it starts the component framework that the managers need.
  tCatalog& served = catalog();
  tBenchManagers managers;
  CInterfacePtr<ISessionContext> session;
  CInterfacePtr<ITableClient> anchor;
};

void readRecords(benchmark::State& state, ITableClient* table) {
  const std::vector<int>& ids = catalog().ids;
  const CStdSet<unsigned> allFields;
  size_t next = 0;
  for (auto _ : state) {
    CInterfacePtr<IRecord> record;
    benchRequire(table->getRecord(ids[next++ % ids.size()], allFields, &record) == kcomSuccess);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_RecordReadsThroughTheProxy(benchmark::State& state) {
  tServing serving;
  readRecords(state, serving.anchor);
}

void BM_RecordReadsThroughTheLocalTable(benchmark::State& state) {
  auto* const local = new CTableLocal;
  benchRequire(local->setSingleObject(catalog().table));
  CInterfacePtr<ITableClient> table;
  benchRequire(local->ExternalQueryInterface(IID_ITableClient, reinterpret_cast<void**>(&table)) == kcomSuccess);
  local->ExternalRelease();
  readRecords(state, table);
}

// One engine update per iteration, timed until every registered proxy's
// listener has heard it.
void BM_ChangeNotificationReachesClients(benchmark::State& state) {
  const int clients = int(state.range(0));
  tCatalog& served = catalog();
  tServing serving;
  std::vector<CInterfacePtr<ITableClient>> proxies;
  std::vector<std::unique_ptr<tUpdateCounter>> counters;
  for (int i = 0; i < clients; ++i) {
    proxies.push_back(serving.newProxy());
    counters.push_back(std::make_unique<tUpdateCounter>());
    CInterfacePtr<IUpdateSource> source;
    benchRequire(proxies.back()->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)) == kcomSuccess &&
                 source->registerUpdateInterface(IID_ITableItemsListener, counters.back().get()) == kcomSuccess);
  }
  CInterfacePtr<IRecord> change;
  benchRequire(createRecordInstance(&change) == kcomSuccess);
  int round = 0;
  for (auto _ : state) {
    ++round;
    const std::string name = "Changed " + std::to_string(round);
    benchRequire(change->putString(served.nameField, CXString(name.c_str())) == kcomSuccess &&
                 served.table->updateRecord(served.ids[0], change, nullptr) == kcomSuccess);
    for (const auto& counter : counters) {
      while (counter->heard < round) std::this_thread::yield();
    }
  }
  for (int i = 0; i < clients; ++i) {
    CInterfacePtr<IUpdateSource> source;
    benchRequire(proxies[i]->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)) == kcomSuccess);
    source->unregisterUpdateInterface(IID_ITableItemsListener, counters[i].get());
  }
  state.counters["clients"] = clients;
}

}  // namespace

BENCHMARK(BM_RecordReadsThroughTheProxy)->UseRealTime();
BENCHMARK(BM_RecordReadsThroughTheLocalTable)->UseRealTime();
BENCHMARK(BM_ChangeNotificationReachesClients)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

