// The collection proxy over a loopback connection to a collection server
// that a catalog server handed out for 'NCOL', on a catalog of 20,000
// records: a query for every record followed by its first 4,096 record
// IDs, beside the local collection doing the same on the same catalog in
// the same run; and the delay from one proxy's adding a record until a
// second proxy of the collection hears it ('!RAd'), beside an empty round
// trip ('GVER') on the same connection.
//
// The catalog server runs in a server process of the benchmark's own
// (BenchServerProcess.h); the catalog is made once in the folder of
// VELMORA_BENCH_DIR, else the current folder. Run a Release build:
//   build/release-bench/bench/collection_remote_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "BenchFolder.h"
#include "BenchLoopback.h"
#include "BenchServerProcess.h"
#include "CStdArray.h"
#include "CStdVector.h"
#include "FieldIdentifiers.h"
#include "ICollection.h"
#include "ICollectionClient.h"
#include "IDatabaseClient.h"
#include "IMessageSink.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "intf_IUpdateSource.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "remotecatalogs/CollectionChangeCounter.h"
#include "remotecatalogs/CollectionClient.h"
#include "remotecatalogs/CollectionLocal.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "scSessionContext.h"

namespace {

constexpr int kRecords = 20000;
constexpr unsigned kFirstIDs = 4096;
constexpr int kCatalogID = 1;

bool serverProcessStarted() {
  return benchServerProcessStarted({COLLECTION_BENCH_COMPONENTS_MODULE, COLLECTION_BENCH_ENGINE_MODULE,
                                    COLLECTION_BENCH_SERVER_MODULE, COLLECTION_BENCH_CONNECTIONS_MODULE});
}

// The catalog of kRecords named records, made on the first run.
CInterfacePtr<IDatabase> openCatalog() {
  const std::filesystem::path path = catalogBenchFolder() / "collection_remote_bench.vkf";
  CInterfacePtr<IDBSelector> selector = benchEngineSelector();
  CInterfacePtr<IDatabase> db;
  if (std::filesystem::exists(path)) {
    benchRequire(selector->open(CXString(path.c_str()), 0, &db) == kcomSuccess);
    return db;
  }
  benchRequire(selector->create(CXString(path.c_str()), &db) == kcomSuccess);
  CInterfacePtr<ITable> records;
  CInterfacePtr<IFieldProperties> properties;
  unsigned nameField = 0;
  tFieldType type;
  int found = 0;
  benchRequire(db->getTable(CXString(kgdbRecordTable), &records) == kcomSuccess &&
               records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)) == kcomSuccess &&
               properties->getByGlobalID(g_fidRecordName, &nameField, nullptr, &type, nullptr, &found) ==
                   kcomSuccess &&
               found);
  for (int i = 0; i < kRecords; ++i) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    benchRequire(createRecordInstance(&record) == kcomSuccess &&
                 record->putString(nameField, CXString(("Asset " + std::to_string(i)).c_str())) == kcomSuccess &&
                 records->addRecord(record, &id, nullptr) == kcomSuccess);
  }
  return db;
}

CInterfacePtr<IQuery> everything() {
  CInterfacePtr<IQuery> query;
  benchRequire(createQueryInstance(&query) == kcomSuccess && query->setTable(CXString(kgdbRecordTable)) == kcomSuccess &&
               query->setSpecial(kQueryFindAll) == kcomSuccess);
  return query;
}

// The catalog served by a catalog server, and a collection server of it
// over one loopback connection for one benchmark run.
struct tServedCatalog {
  tServedCatalog() : managers("CollectionRemoteBench", 2) {
    administrator.context = &administratorContext;
    administrator.loggedIn = 1;
    void* made = nullptr;
    benchRequire(scCreateSessionContext(&administrator, &made) == 1);
    session = static_cast<ISessionContext*>(made);
    session->Release();
    database = openCatalog();
    auto* const server = new CDatabaseServer;
    benchRequire(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&catalog)) ==
                 kcomSuccess);
    server->ExternalRelease();
    benchRequire(server->setID(kCatalogID) == 1 && server->setSingleObject(database) == 1);
    CInterfacePtr<IObjectPack> form;
    CInterfacePtr<IPack> queryPack, request;
    benchRequire(everything()->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&form)) == kcomSuccess &&
                 form->getPack(&queryPack) == kcomSuccess && createRecPackInstance(&request) == kcomSuccess &&
                 request->putBool("CFAL"_4cc, 0) == kcomSuccess && request->putPack("MURY"_4cc, queryPack) == kcomSuccess);
    // The catalog server asks the session's user for the queries that
    // limit what the collection shows.
    scSetCurrentSessionContext(session);
    CInterfacePtr<IUnknown> handedOut;
    benchRequire(catalog->handleMessage(&administrator, "NCOL"_4cc, request, nullptr, nullptr, &handedOut) ==
                     kcomSuccess &&
                 handedOut &&
                 handedOut->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&collection)) == kcomSuccess);
    scSetCurrentSessionContext(nullptr);
    target = managers.serve(collection, session);
  }
  ~tServedCatalog() {
    target = nullptr;
    // Closed as when its client goes: it lets go of the engine collection
    // and of the proxies' registrations.
    collection->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
    collection = nullptr;
    // The catalog server closes the catalog, and the class library's
    // catalog object over it goes.
    CInterfacePtr<IPack> request;
    benchRequire(createRecPackInstance(&request) == kcomSuccess &&
                 request->putLong(kgdbCloseDelayKey, 0) == kcomSuccess);
    catalog->handleMessage(nullptr, kgdbCloseCatalog, request, nullptr, nullptr, nullptr);
    catalog = nullptr;
    session = nullptr;
  }

  // A new proxy of the collection server.
  CInterfacePtr<ICollectionClient> proxy() {
    CInterfacePtr<ICollectionClient> made;
    benchRequire(CCollectionClient::newObject(kCatalogID, target, &made) == 1);
    return made;
  }

  FakeUserContext administratorContext{"U:bench"};
  FakeUserInfo administrator;
  CInterfacePtr<ISessionContext> session;
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<IMessageSink> catalog;
  CInterfacePtr<IMessageSink> collection;
  tBenchManagers managers;
  CInterfacePtr<ITarget> target;
};

void queryToFirstIDs(benchmark::State& state, ICollectionClient* collection) {
  const CInterfacePtr<IQuery> query = everything();
  for (auto _ : state) {
    CStdVector<int> ids;
    benchRequire(collection->queryNew(query) == kcomSuccess &&
                 collection->getRecordIDs(0, kFirstIDs, &ids) == kcomSuccess && ids.size() == kFirstIDs);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_RemoteQueryToFirstIDs(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCatalog served;
  queryToFirstIDs(state, served.proxy());
}
BENCHMARK(BM_RemoteQueryToFirstIDs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalQueryToFirstIDs(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  const CInterfacePtr<IDatabase> database = openCatalog();
  CInterfacePtr<ICollection> engine;
  CInterfacePtr<ICollectionClient> local;
  benchRequire(database->createCollection(everything(), nullptr, nullptr, &engine) == kcomSuccess &&
               CCollectionLocal::newObject(database, engine, &local) == 1);
  queryToFirstIDs(state, local);
  local = nullptr;
  engine = nullptr;
  database->close();
}
BENCHMARK(BM_LocalQueryToFirstIDs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PushDelayOfAnAddition(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCatalog served;
  const CInterfacePtr<ICollectionClient> adding = served.proxy();
  const CInterfacePtr<ICollectionClient> hearing = served.proxy();
  CStdVector<int> ids;
  int id = 0;
  benchRequire(adding->getRecordIDs(0, 1, &ids) == kcomSuccess && ids.get(0, &id));
  CStdArray<int> removed;
  benchRequire(removed.initialize(1));
  removed.elements[0] = id;
  CollectionChangeCounter counter;
  CInterfacePtr<IUpdateSource> updates;
  benchRequire(hearing->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates)) == kcomSuccess &&
               updates->registerUpdateInterface(IID_ICollectionListener, &counter) == kcomSuccess);
  for (auto _ : state) {
    state.PauseTiming();
    unsigned gone = 0;
    benchRequire(adding->removeRecordsByID(removed, &gone) == kcomSuccess);
    const int before = counter.added;
    state.ResumeTiming();
    int position = 0, valid = 0;
    benchRequire(adding->addRecordByID(id, &position, &valid) == kcomSuccess);
    while (counter.added == before) std::this_thread::yield();
  }
  updates->unregisterUpdateInterface(IID_ICollectionListener, &counter);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PushDelayOfAnAddition)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EmptyRoundTrip(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCatalog served;
  for (auto _ : state) {
    CInterfacePtr<IPack> reply;
    benchRequire(served.target->sendAndWait(kgdbCltnVersion, nullptr, nullptr, &reply, nullptr, 10000) ==
                 kcomSuccess);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_EmptyRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
