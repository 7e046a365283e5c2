// The table client proxy over loopback TCP against a table server on a
// real catalog, made by the test or handed out by the catalog server: what
// its two caches spare the wire, its registration with the server, its
// closing and the notifications it refuses.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "IPack.h"
#include "IRecord.h"
#include "ITableAddBatch.h"
#include "IVleDB.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IClosingListener.h"
#include "tables/RemoteCatalogTestSupport.h"
#include "tables/ServerTargetList.h"
#include "tables/TableClient.h"
#include "tables/TableProtocol.h"

namespace {

class TableClientTest : public RemoteCatalogTest, public ::testing::WithParamInterface<tSinkMaker> {
 protected:
  TableClientTest() : RemoteCatalogTest(GetParam()) {}
  void TearDown() override {
    proxy = nullptr;
    RemoteCatalogTest::TearDown();
  }

  // A proxy bound as the catalog proxy binds it.
  void connect(tServerQuirks quirks = {}) {
    CInterfacePtr<ITarget> target = open(kOpenTable, &server, quirks);
    ASSERT_TRUE(target);
    CTableClient* const made = new CTableClient;
    ASSERT_EQ(1, made->initialize(catalog, CXString("AssetRecords")));
    ASSERT_EQ(1, made->init(target));
    ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_ITableClient, reinterpret_cast<void**>(&proxy)));
    events.name(CUpdateSource::sourceOf(made), "proxy");
    made->ExternalRelease();
    ASSERT_EQ(kcomSuccess, catalog->getID(&catalogID));
    uerResetError();
  }

  unsigned count(int host = -2) {
    unsigned records = 0;
    EXPECT_EQ(kcomSuccess, proxy->countRecords(host, &records)) << takeError();
    return records;
  }

  // The events heard so far, waiting for `expected` of them.
  std::vector<std::string> heard(size_t expected) {
    std::vector<std::string> all;
    eventually([&] {
      for (const std::string& event : events.take()) all.push_back(event);
      return all.size() >= expected;
    });
    return all;
  }

  // The codes the server got, waiting for `expected` of them (the
  // unregistration is not waited for).
  std::vector<unsigned> received(size_t expected) {
    std::vector<unsigned> all;
    eventually([&] {
      for (unsigned code : server->take()) all.push_back(code);
      return all.size() >= expected;
    });
    return all;
  }

  // A notification handed to the proxy's sink as the transport would.
  tResultCode notify(unsigned code, IPack* data) {
    CInterfacePtr<IMessageSink> sink;
    EXPECT_EQ(kcomSuccess, proxy->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    return sink->handleMessage(nullptr, code, data, nullptr, nullptr, nullptr);
  }

  tRecordedSink* server = nullptr;
  CInterfacePtr<ITableClient> proxy;
  EventRecorder events;
  int catalogID = 0;
};

TEST_P(TableClientTest, TheCountOfAllRecordsIsAskedOnceAndThenKeptByTheNotifications) {
  ASSERT_NO_FATAL_FAILURE(connect());
  tCatalogKit::listen(proxy, IID_ITableItemsListener, events);
  server->take();
  EXPECT_EQ(0u, count());
  EXPECT_EQ(0u, count());
  EXPECT_EQ(std::vector<unsigned>{kgdbTPCountRecords}, server->take());

  const int id = kit.addAsset(kit.engineTableOf(catalog), "Direct");
  ASSERT_EQ(1u, heard(1).size());
  EXPECT_EQ(1u, count());
  kit.engineTableOf(catalog)->deleteRecord(id);
  ASSERT_EQ(1u, heard(1).size());
  EXPECT_EQ(0u, count());
  EXPECT_TRUE(server->take().empty());
  tCatalogKit::stopListening(proxy, IID_ITableItemsListener, events);
}

TEST_P(TableClientTest, ACountUnderAHostItemNeverTouchesTheCache) {
  ASSERT_NO_FATAL_FAILURE(connect());
  kit.addAsset(kit.engineTableOf(catalog), "Unhosted");
  EXPECT_EQ(0u, count(4711));
  EXPECT_EQ(0u, count(4711));
  EXPECT_EQ(1u, count());
  EXPECT_EQ((std::vector<unsigned>{kgdbTPCountRecords, kgdbTPCountRecords, kgdbTPCountRecords}), server->take());
  EXPECT_EQ(0u, count(4711));
  EXPECT_EQ(1u, count());
  EXPECT_EQ(std::vector<unsigned>{kgdbTPCountRecords}, server->take());
}

TEST_P(TableClientTest, FieldDefinitionsAreLoadedOnceAndHandedOutAsCopies) {
  ASSERT_NO_FATAL_FAILURE(connect());
  const unsigned field = kit.nameField(catalog);
  CInterfacePtr<IPack> one;
  EXPECT_EQ(kcomFailure, proxy->getFieldDefinition(field, &one));
  EXPECT_EQ(6u, takeError());

  CInterfacePtr<IPack> first;
  ASSERT_EQ(kcomSuccess, proxy->getAllFieldDefinitions(&first)) << takeError();
  EXPECT_EQ(std::vector<unsigned>{kgdbTPGetAllFields}, server->take());
  ASSERT_EQ(kcomSuccess, first->deleteItem(field));

  CInterfacePtr<IPack> again;
  ASSERT_EQ(kcomSuccess, proxy->getAllFieldDefinitions(&again)) << takeError();
  int has = 0;
  EXPECT_EQ(kcomSuccess, again->hasKey(field, &has));
  EXPECT_EQ(1, has);
  EXPECT_EQ(kcomSuccess, proxy->getFieldDefinition(field, &one)) << takeError();
  EXPECT_TRUE(server->take().empty());
}

TEST_P(TableClientTest, TheFirstListenerRegistersWithTheServerAndTheLastLeavesIt) {
  ASSERT_NO_FATAL_FAILURE(connect());
  EventRecorder other;
  tCatalogKit::listen(proxy, IID_ITableItemsListener, events);
  tCatalogKit::listen(proxy, IID_IClosingListener, other);
  EXPECT_EQ(std::vector<unsigned>{kgdbListRegister}, server->take());
  tCatalogKit::stopListening(proxy, IID_ITableItemsListener, events);
  EXPECT_TRUE(server->take().empty());
  tCatalogKit::stopListening(proxy, IID_IClosingListener, other);
  EXPECT_EQ(std::vector<unsigned>{kgdbListUnregister}, received(1));
}

// The engine's closing, as the engine tells the table server.
TEST_P(TableClientTest, AfterTheServersCloseOnlyAKnownCountOfAllRecordsIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(connect());
  tCatalogKit::listen(proxy, IID_IClosingListener, events);
  kit.addAsset(proxy, kit.nameField(catalog), "Counted");
  CInterfacePtr<IClosingListener> closing;
  ASSERT_EQ(kcomSuccess, server->served()->QueryInterface(IID_IClosingListener, reinterpret_cast<void**>(&closing)));
  ASSERT_EQ(kcomSuccess, closing->hasClosed(0, catalogID));
  EXPECT_EQ(std::vector<std::string>{"hasClosed proxy " + std::to_string(catalogID)}, heard(1));
  int valid = 1;
  EXPECT_EQ(kcomSuccess, proxy->isValid(&valid));
  EXPECT_EQ(0, valid);

  EXPECT_EQ(1u, count());
  unsigned records = 0;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<IPack> definitions;
  EXPECT_EQ(kcomFailure, proxy->countRecords(4711, &records));
  EXPECT_EQ(kcomFailure, proxy->getRecord(1, CStdSet<unsigned>(), &record));
  EXPECT_EQ(kcomFailure, proxy->getAllFieldDefinitions(&definitions));
  EXPECT_EQ(kcomFailure, proxy->deleteRecord(1));
  EXPECT_EQ(kcomFailure, proxy->updateFormulaFields(1, CStdSet<unsigned>(), 0));
  tCatalogKit::stopListening(proxy, IID_IClosingListener, events);
}

TEST_P(TableClientTest, AnUpdateReachesTheListenersOnlyWithItsChangedFields) {
  ASSERT_NO_FATAL_FAILURE(connect());
  tCatalogKit::listen(proxy, IID_ITableItemsListener, events);
  const unsigned field = kit.nameField(catalog);
  const int id = kit.addAsset(proxy, field, "Before");
  ASSERT_EQ(1u, heard(1).size());
  CInterfacePtr<IRecord> change;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
  change->setID(id);
  change->putString(field, CXString("After"));
  ASSERT_EQ(kcomSuccess, proxy->updateRecord(change, nullptr)) << takeError();
  const std::vector<std::string> updated = heard(1);
  ASSERT_EQ(1u, updated.size());
  EXPECT_EQ(0u, updated[0].find("tableItemUpdated proxy " + std::to_string(catalogID) + " " + std::to_string(id)));

  CInterfacePtr<IPack> withoutFields;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&withoutFields));
  withoutFields->putLong(kgdbTPRecordIDKey, id);
  withoutFields->putLong(kgdbTPRecordCountKey, 1);
  EXPECT_EQ(kcomFailure, notify(kgdbTPRecordUpdated, withoutFields));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(kcomFailure, notify("!Zzz"_4cc, withoutFields));
  EXPECT_EQ(42u, takeError());
  EXPECT_TRUE(events.take().empty());
  tCatalogKit::stopListening(proxy, IID_ITableItemsListener, events);
}

TEST_P(TableClientTest, ARecordRequestAnsweredWithoutAPackAndABindingWithoutATargetFail) {
  ASSERT_NO_FATAL_FAILURE(connect({{}, {kgdbTPGetRecord}}));
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomFailure, proxy->getRecord(1, CStdSet<unsigned>(), &record));
  EXPECT_EQ(8u, takeError());

  CInterfacePtr<IMessageClient> unbound;
  CTableClient* const made = new CTableClient;
  ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&unbound)));
  made->ExternalRelease();
  EXPECT_EQ(kcomFailure, unbound->init(nullptr));
  EXPECT_EQ(75u, takeError());
}

INSTANTIATE_TEST_SUITE_P(Sinks, TableClientTest, allSinkMakers(), sinkMakerName);

// ---- Adds sent together

// A server of today, and one from before the request that sends adds
// together, which refuses it as a code it does not know.
struct tAddServer {
  const char* name;
  tServerQuirks quirks;
  // The codes the server gets for the batch of AddsEachGetTheirOwnOutcome.
  std::vector<unsigned> codes;
};

const tAddServer kAddServers[] = {
    {"Today", {}, {kgdbTPAddRecordsUnlessFound}},
    {"BeforeBatches",
     {{kgdbTPAddRecordsUnlessFound}, {}},
     {kgdbTPAddRecordsUnlessFound, kgdbTPAddRecord, kgdbTPAddRecordUnlessFound, kgdbTPAddRecordUnlessFound,
      kgdbTPAddRecordUnlessFound, kgdbTPAddRecordUnlessFound}},
};

class TableAddBatchTest : public TableClientTest {
 protected:
  CInterfacePtr<ITableAddBatch> batch() {
    CInterfacePtr<ITableAddBatch> adds;
    EXPECT_EQ(kcomSuccess, proxy->QueryInterface(IID_ITableAddBatch, reinterpret_cast<void**>(&adds)));
    return adds;
  }

  tTableAdd add(const char* name, CInterfacePtr<IQuery> guard = {}) {
    tTableAdd one;
    one.record = namedRecord(name);
    one.guard = guard;
    return one;
  }

  // A guard whose search fails on the server: it names no field there.
  CInterfacePtr<IQuery> failingGuard() {
    CInterfacePtr<IQuery> query;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
    EXPECT_EQ(kcomSuccess, query->appendCondition(kQueryOr, 0x7FFF0001, nullptr, kQueryFindEqual, CXString("x")));
    return query;
  }

};

TEST_P(TableAddBatchTest, AddsEachGetTheirOwnOutcome) {
  for (const tAddServer& peer : kAddServers) {
    SCOPED_TRACE(peer.name);
    ASSERT_NO_FATAL_FAILURE(connect(peer.quirks));
    // Names of this server's own, for the records of the one before.
    const std::string alphaName = std::string(peer.name) + " Alpha";
    const std::string betaName = std::string(peer.name) + " Beta";
    ITable* const engineTable = kit.engineTableOf(catalog);
    unsigned before = 0;
    ASSERT_EQ(kcomSuccess, engineTable->countRecords(-2, &before));
    const int alpha = kit.addAsset(engineTable, alphaName);
    server->take();
    std::vector<tTableAdd> adds = {
        add("Plain"),                                               // no search
        add(betaName.c_str(), nameQuery(betaName.c_str())),         // nothing found: added
        add(alphaName.c_str(), nameQuery(alphaName.c_str())),       // the record before the batch
        add(betaName.c_str(), nameQuery(betaName.c_str())),         // the one this batch added
        add("Lost", failingGuard()),                                // the search fails
    };
    uerResetError();
    ASSERT_EQ(kcomSuccess, batch()->addRecordsUnlessFound(adds.data(), unsigned(adds.size()))) << takeError();
    EXPECT_EQ(peer.codes, server->take());

    int ids[2] = {};
    for (size_t index : {size_t(0), size_t(1)}) {
      EXPECT_EQ(0, adds[index].failed) << index;
      EXPECT_TRUE(adds[index].found.isEmpty()) << index;
      ASSERT_TRUE(adds[index].added) << index;
      ASSERT_EQ(kcomSuccess, adds[index].added->getID(&ids[index]));
      EXPECT_NE(0, ids[index]);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_FALSE(adds[2].added);
    EXPECT_EQ(1u, adds[2].found.size());
    EXPECT_TRUE(adds[2].found.contains(alpha));
    EXPECT_FALSE(adds[3].added);
    EXPECT_EQ(1u, adds[3].found.size());
    EXPECT_TRUE(adds[3].found.contains(ids[1]));
    EXPECT_EQ(1, adds[4].failed);
    EXPECT_FALSE(adds[4].added);
    EXPECT_TRUE(adds[4].error) << "the failure comes with its error";
    EXPECT_EQ(0u, takeError()) << "an add's failure stays in its outcome";

    // The count came with the answer; the engine holds what was added.
    EXPECT_EQ(before + 3, count());
    EXPECT_TRUE(server->take().empty());
    unsigned stored = 0;
    EXPECT_EQ(kcomSuccess, engineTable->countRecords(-2, &stored));
    EXPECT_EQ(before + 3, stored);
    proxy = nullptr;
  }
}

// The guard of an add passes over the records of the earlier adds it
// names: in the request on a server of today, as their new IDs on one
// from before batches.
TEST_P(TableAddBatchTest, AGuardPassesOverTheEarlierAddsItNames) {
  for (const tAddServer& peer : kAddServers) {
    SCOPED_TRACE(peer.name);
    ASSERT_NO_FATAL_FAILURE(connect(peer.quirks));
    const std::string name = std::string(peer.name) + " Gamma";
    std::vector<tTableAdd> adds = {add(name.c_str(), nameQuery(name.c_str())), add(name.c_str(), nameQuery(name.c_str())),
                                   add(name.c_str(), nameQuery(name.c_str()))};
    adds[1].passed.add(0);
    ASSERT_EQ(kcomSuccess, batch()->addRecordsUnlessFound(adds.data(), unsigned(adds.size()))) << takeError();
    int ids[2] = {};
    for (int index : {0, 1}) {
      ASSERT_TRUE(adds[index].added) << index;
      EXPECT_TRUE(adds[index].found.isEmpty()) << index;
      ASSERT_EQ(kcomSuccess, adds[index].added->getID(&ids[index]));
    }
    // The last one passes over none.
    EXPECT_FALSE(adds[2].added);
    EXPECT_EQ(2u, adds[2].found.size());
    EXPECT_TRUE(adds[2].found.contains(ids[0]));
    EXPECT_TRUE(adds[2].found.contains(ids[1]));
    proxy = nullptr;
  }
}

// The server's thread leaves the deferral of its commits when the batch is
// stored: else no later change of another thread would defer its own, and
// the batch's commit would wait for another thread's.
TEST_P(TableAddBatchTest, TheServerCommitsTheBatchAndDefersNothingAfterIt) {
  ASSERT_NO_FATAL_FAILURE(connect());
  std::vector<tTableAdd> adds = {add("One"), add("Two", nameQuery("Two"))};
  ASSERT_EQ(kcomSuccess, batch()->addRecordsUnlessFound(adds.data(), unsigned(adds.size()))) << takeError();
  CInterfacePtr<IVleDBSettings> settings;
  ASSERT_EQ(kcomSuccess, engine->QueryInterface(IID_IVleDBSettings, reinterpret_cast<void**>(&settings)));
  EXPECT_EQ(kcomSuccess, settings->deferCommitsOfThread(1)) << takeError();
  EXPECT_EQ(kcomSuccess, settings->deferCommitsOfThread(0)) << takeError();
}

// Batches that race for one asset, from threads of their own: the server's
// threads that cannot defer their commits (one defers at a time) commit
// each add, and the guards still let exactly one batch store the asset.
TEST_P(TableAddBatchTest, OfBatchesThatRaceForOneAssetExactlyOneStoresIt) {
  ASSERT_NO_FATAL_FAILURE(connect());
  constexpr int kBatches = 6;
  const unsigned before = count();
  std::atomic<int> ready{0}, stored{0}, refused{0}, ownStored{0};
  std::vector<std::vector<tTableAdd>> batches;
  for (int index = 0; index < kBatches; ++index) {
    const std::string own = "Own " + std::to_string(index);
    batches.push_back({add("Contested", nameQuery("Contested")), add(own.c_str(), nameQuery(own.c_str()))});
  }
  CInterfacePtr<ITableAddBatch> adds = batch();
  std::vector<std::thread> threads;
  for (std::vector<tTableAdd>& mine : batches) {
    threads.emplace_back([&] {
      ++ready;
      while (ready.load() < kBatches) std::this_thread::yield();
      if (adds->addRecordsUnlessFound(mine.data(), unsigned(mine.size())) != kcomSuccess) return;
      if (mine[0].added) ++stored;
      if (mine[0].found.size() == 1) ++refused;
      if (mine[1].added) ++ownStored;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(1, stored.load());
  EXPECT_EQ(kBatches - 1, refused.load());
  EXPECT_EQ(kBatches, ownStored.load());
  unsigned all = 0;
  EXPECT_EQ(kcomSuccess, kit.engineTableOf(catalog)->countRecords(-2, &all));
  EXPECT_EQ(before + 1 + kBatches, all);
}

// A request the server cannot take as a whole: no outcome is known.
TEST_P(TableAddBatchTest, ABatchTheServerRefusesAsAWholeFailsWithItsError) {
  ASSERT_NO_FATAL_FAILURE(connect({{}, {kgdbTPAddRecordsUnlessFound}}));
  std::vector<tTableAdd> adds = {add("Unanswered")};
  EXPECT_EQ(kcomFailure, batch()->addRecordsUnlessFound(adds.data(), 1));
  EXPECT_EQ(8u, takeError());
  tTableAdd none;
  EXPECT_EQ(kcomFailure, batch()->addRecordsUnlessFound(&none, 1));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(kcomSuccess, batch()->addRecordsUnlessFound(nullptr, 0));
}

INSTANTIATE_TEST_SUITE_P(Sinks, TableAddBatchTest, allSinkMakers(), sinkMakerName);

}  // namespace
