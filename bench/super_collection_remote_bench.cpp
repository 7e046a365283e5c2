// The multi-catalog collection's server sink over a loopback connection, on
// four catalogs of 50,000 records each: the values of three fields of every
// item ('GRVl'), and 100,000 identifiers added to a list that lacks them
// ('SATI'); each beside the in-process collection doing the same on the
// same catalogs in the same run. The served form is to stay within three
// times the in-process one.
//
// The sink runs in a server process of the benchmark's own
// (BenchServerProcess.h); the catalogs are made once in the folder of
// VELMORA_BENCH_DIR, else the current folder. Run a Release build:
//   build/release-bench/bench/super_collection_remote_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "BenchLoopback.h"
#include "BenchServerProcess.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "FieldIdentifiers.h"
#include "ICollection.h"
#include "IGetBaseObject.h"
#include "IMessageSink.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "ISuperCollection.h"
#include "ITable.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"
#include "scSessionContext.h"

namespace {

constexpr int kCatalogs = 4;
constexpr int kRecords = 50000;
constexpr unsigned kAdded = 100000;
constexpr unsigned kWaitMs = 600000;

bool serverProcessStarted() {
  return benchServerProcessStarted({SUPER_COLLECTION_BENCH_COMPONENTS_MODULE, SUPER_COLLECTION_BENCH_ENGINE_MODULE,
                                    SUPER_COLLECTION_BENCH_SERVER_MODULE,
                                    SUPER_COLLECTION_BENCH_CONNECTIONS_MODULE});
}

unsigned fieldOf(ITable* records, const _GUID& field) {
  CInterfacePtr<IFieldProperties> properties;
  unsigned number = 0;
  tFieldType type;
  int found = 0;
  benchRequire(records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)) == kcomSuccess &&
               properties->getByGlobalID(field, &number, nullptr, &type, nullptr, &found) == kcomSuccess && found);
  return number;
}

// Catalog `index` of kRecords named records with a pixel count, made on
// the first run.
CInterfacePtr<IDatabase> openCatalog(int index) {
  const std::filesystem::path path =
      catalogBenchFolder() / ("super_collection_remote_bench_" + std::to_string(index) + ".vkf");
  CInterfacePtr<IDBSelector> selector = benchEngineSelector();
  CInterfacePtr<IDatabase> db;
  if (std::filesystem::exists(path)) {
    benchRequire(selector->open(CXString(path.c_str()), 0, &db) == kcomSuccess);
    return db;
  }
  benchRequire(selector->create(CXString(path.c_str()), &db) == kcomSuccess);
  CInterfacePtr<ITable> records;
  benchRequire(db->getTable(CXString("AssetRecords"), &records) == kcomSuccess);
  const unsigned name = fieldOf(records, g_fidRecordName), pixels = fieldOf(records, g_fidPixelX);
  for (int i = 0; i < kRecords; ++i) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    benchRequire(createRecordInstance(&record) == kcomSuccess &&
                 record->putString(name, CXString(("Asset " + std::to_string(i)).c_str())) == kcomSuccess &&
                 record->putInteger(pixels, i % 4000) == kcomSuccess &&
                 records->addRecord(record, &id, nullptr) == kcomSuccess);
  }
  return db;
}

CInterfacePtr<IQuery> everything() {
  CInterfacePtr<IQuery> query;
  benchRequire(createQueryInstance(&query) == kcomSuccess && query->setTable(CXString("AssetRecords")) == kcomSuccess &&
               query->setSpecial(kQueryFindAll) == kcomSuccess);
  return query;
}

CStdSet<_GUID> threeFields() {
  CStdSet<_GUID> fields;
  fields.add(g_fidRecordName);
  fields.add(g_fidPixelX);
  fields.add(g_fidRecordCreationDate);
  return fields;
}

// The four catalogs in one sink of the record table, served over one
// loopback connection, with the in-process collection behind it.
struct tServedCollection {
  tServedCollection() : managers("SuperCollectionRemoteBench", 2) {
    administrator.context = &administratorContext;
    administrator.loggedIn = 1;
    void* made = nullptr;
    benchRequire(scCreateSessionContext(&administrator, &made) == 1);
    session = static_cast<ISessionContext*>(made);
    session->Release();
    scSetCurrentSessionContext(session);
    benchRequire(CSuperCollectionServer::newObject(CXString("AssetRecords"), &sink) == 1);
    CInterfacePtr<IGetBaseObject> base;
    CInterfacePtr<IUnknown> object;
    benchRequire(sink->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)) == kcomSuccess &&
                 base->getSingleObject(&object) == kcomSuccess &&
                 object->QueryInterface(IID_ISuperCollection, reinterpret_cast<void**>(&engine)) == kcomSuccess);
    for (int index = 0; index < kCatalogs; ++index) {
      CInterfacePtr<IDatabase> database = openCatalog(index);
      CInterfacePtr<ICollection> collection;
      benchRequire(database->createCollection(everything(), nullptr, nullptr, &collection) == kcomSuccess &&
                   collection->findAll() == kcomSuccess && engine->addCatalog(database, collection) == kcomSuccess);
      databases.push_back(database);
    }
    target = managers.serve(sink, session);
  }
  ~tServedCollection() {
    target = nullptr;
    sink->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
    engine = nullptr;
    sink = nullptr;
    for (IDatabase* database : databases) database->close();
    databases.clear();
    scSetCurrentSessionContext(nullptr);
    session = nullptr;
  }

  // The first `count` items of the list.
  CStdVector<tItemIdentifier> firstItems(unsigned count) {
    CStdVector<tItemIdentifier> items;
    benchRequire(engine->getItemIdentifiers(0, count, &items) == kcomSuccess && items.size() == count);
    return items;
  }

  FakeUserContext administratorContext{"U:bench"};
  FakeUserInfo administrator;
  CInterfacePtr<ISessionContext> session;
  std::vector<CInterfacePtr<IDatabase>> databases;
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<ISuperCollection> engine;
  tBenchManagers managers;
  CInterfacePtr<ITarget> target;
};

void BM_RemoteFieldValues(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCollection served;
  CInterfacePtr<IPack> request;
  benchRequire(createRecPackInstance(&request) == kcomSuccess && scPutGUIDs(request, kscFieldsKey, threeFields()));
  for (auto _ : state) {
    CInterfacePtr<IPack> reply;
    benchRequire(served.target->sendAndWait(kscFieldValues, request, nullptr, &reply, nullptr, kWaitMs) ==
                     kcomSuccess &&
                 reply);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCatalogs * kRecords);
}
BENCHMARK(BM_RemoteFieldValues)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalFieldValues(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCollection served;
  const CStdSet<_GUID> fields = threeFields();
  for (auto _ : state) {
    CInterfacePtr<IPack> values;
    benchRequire(served.engine->getItemFieldValues(nullptr, fields, &values) == kcomSuccess && values);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCatalogs * kRecords);
}
BENCHMARK(BM_LocalFieldValues)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each round takes the first kAdded items out untimed, then adds them.
template <class Add>
void addItems(benchmark::State& state, tServedCollection& served, Add add) {
  const CStdVector<tItemIdentifier> items = served.firstItems(kAdded);
  for (auto _ : state) {
    state.PauseTiming();
    benchRequire(served.engine->removeItems(items) == kcomSuccess);
    state.ResumeTiming();
    add(items);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kAdded);
}

void BM_RemoteAddItems(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCollection served;
  addItems(state, served, [&](const CStdVector<tItemIdentifier>& items) {
    CInterfacePtr<IPack> request, reply;
    int added = 0;
    benchRequire(createRecPackInstance(&request) == kcomSuccess &&
                 scPutIdentifierPairs(request, kscIdentifierPairsKey, items) &&
                 served.target->sendAndWait(kscAddItems, request, nullptr, &reply, nullptr, kWaitMs) == kcomSuccess &&
                 reply->getLong(kscCountKey, &added) == kcomSuccess && unsigned(added) == kAdded);
  });
}
BENCHMARK(BM_RemoteAddItems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalAddItems(benchmark::State& state) {
  if (!serverProcessStarted()) return state.SkipWithError("the server process did not start");
  tServedCollection served;
  addItems(state, served, [&](const CStdVector<tItemIdentifier>& items) {
    CStdVector<tItemIdentifier> batch;
    benchRequire(batch.addAll(items) && served.engine->addItems(batch, nullptr) == kcomSuccess &&
                 batch.size() == kAdded);
  });
}
BENCHMARK(BM_LocalAddItems)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
