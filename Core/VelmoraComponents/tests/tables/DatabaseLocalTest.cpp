// The local catalog: the catalog client of a catalog opened in this
// process, answering as its engine database does, with one local table per
// name, its own listeners and its idle handler.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IDatabaseDirect.h"
#include "IGetBaseObject.h"
#include "IPack.h"
#include "IPersistence.h"
#include "IRecord.h"
#include "IVleDB.h"
#include "tables/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_INotifyIdle.h"
#include "intf_IUpdateSource.h"

namespace {

using DatabaseLocalTest = LocalCatalogTest;

// Renders a pack as its XML, so that two packs compare by content rather than by address. A null
// pack and a failed conversion both give "-".
std::string packText(IPack* pack) {
  CXString xml;
  if (!pack || comFailed(pack->getAsXMLString(&xml))) return "-";
  return utf8Of(xml);
}

// The catalog's answers to its questions, through the local catalog and
// through its engine database.
TEST_F(DatabaseLocalTest, EveryQuestionIsAnsweredAsTheEngineAnswersIt) {
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  ASSERT_TRUE(catalog);
  CInterfacePtr<IDatabase> engine = engineOf(catalog);
  // Puts one question to both objects. The question is a generic lambda because the two interfaces
  // are different types that merely share method names. The results start at -7 and -8, so if
  // neither side writes an answer the pair still differs and the comparison fails.
  const auto both = [&](auto ask) {
    int local = -7, direct = -8;
    EXPECT_EQ(kcomSuccess, ask(static_cast<IDatabaseClient*>(catalog), &local));
    EXPECT_EQ(kcomSuccess, ask(static_cast<IDatabase*>(engine), &direct));
    return std::make_pair(local, direct);
  };
  // In each pair the first number is the local catalog's answer and the second the engine's. All
  // the questions are asked while the list is built, before any comparison.
  const std::vector<std::pair<const char*, std::pair<int, int>>> answers = {
      {"getID", both([](auto* c, int* v) { return c->getID(v); })},
      {"isReadOnly", both([](auto* c, int* v) { return c->isReadOnly(v); })},
      {"isDamaged", both([](auto* c, int* v) { return c->isDamaged(v); })},
      {"canCompress", both([](auto* c, int* v) { return c->canCompress(v); })},
      {"canRepair", both([](auto* c, int* v) { return c->canRepair(v); })},
      {"canRebuild", both([](auto* c, int* v) { return c->canRebuild(v); })},
      {"canBackup", both([](auto* c, int* v) { return c->canBackup(v); })},
      {"canMigrate", both([](auto* c, int* v) { return c->canMigrate(v); })},
      {"isAccessible", both([](auto* c, int* v) { return c->isAccessible(v); })},
  };
  // The engine's answer is the expected value, so the test fixes no particular answer; it demands
  // agreement only.
  for (const auto& [name, pair] : answers) EXPECT_EQ(pair.second, pair.first) << name;

  CXString localText, engineText;
  EXPECT_EQ(kcomSuccess, catalog->getName(&localText));
  EXPECT_EQ(kcomSuccess, engine->getName(&engineText));
  EXPECT_EQ(utf8Of(engineText), utf8Of(localText));
  EXPECT_EQ(kcomSuccess, catalog->getLocationString(&localText));
  EXPECT_EQ(kcomSuccess, engine->getLocationString(&engineText));
  EXPECT_EQ(utf8Of(engineText), utf8Of(localText));
  _GUID localSelector = {}, engineSelector = {};
  EXPECT_EQ(kcomSuccess, catalog->getSelectorClassID(&localSelector));
  EXPECT_EQ(kcomSuccess, engine->getSelectorClassID(&engineSelector));
  EXPECT_EQ(engineSelector, localSelector);

  // The pack is changed and stored through the local catalog, then compared with what the engine
  // reports. The added Long 7 makes the stored pack differ from the one that was read, so a store
  // that did nothing would show up.
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(kcomSuccess, catalog->getProperties(0, &properties));
  ASSERT_EQ(kcomSuccess, properties->putLong("Test"_4cc, 7));
  EXPECT_EQ(kcomSuccess, catalog->setProperties(0, properties)) << takeError();
  EXPECT_EQ(packText(properties), packText(catalogProperties(engine)));

  // The backup is judged by its result: the manager must find that the written copy can be opened
  // as a catalog.
  EXPECT_EQ(kcomSuccess, catalog->backup(CXString(folder.path("Copy.vkb").c_str()), nullptr)) << takeError();
  int can = 0;
  EXPECT_EQ(kcomSuccess, manager->canOpenCatalog(CXString(folder.path("Copy.vkb").c_str()), &can));
  EXPECT_EQ(1, can);
}

// A saved catalog reference names the engine's class.
TEST_F(DatabaseLocalTest, ItsPersistenceIsTheEngineDatabases) {
  // The persistence interface is asked of the local catalog, yet the class ID it gives is that of
  // the engine's database class, not CLSID_CDatabaseLocal.
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  CInterfacePtr<IPersistence> persistence;
  ASSERT_EQ(kcomSuccess, catalog->QueryInterface(IID_IPersistence, reinterpret_cast<void**>(&persistence)));
  _GUID classID = {};
  EXPECT_EQ(kcomSuccess, persistence->getClassID(&classID));
  EXPECT_EQ(CLSID_CDatabase_vle, classID);
  CInterfacePtr<IPack> saved;
  EXPECT_EQ(kcomSuccess, persistence->saveToPack(&saved)) << takeError();
  int mine = 0;
  // Closes the circle: the pack that was just saved must be recognised as its own by the same
  // persistence object.
  EXPECT_EQ(kcomSuccess, persistence->isMyPack(saved, &mine));
  EXPECT_EQ(1, mine);
}

// An instance made directly by class ID has no engine database until the manager binds one.
// Queries for interfaces work in that state, the base object is reported as null with success, and
// idle work ends at once. The catalog operations tried below fail with error 14.
TEST_F(DatabaseLocalTest, BeforeBindingOnlyTheBaseObjectAndIdleWorkAnswer) {
  CInterfacePtr<IDatabaseClient> unbound;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDatabaseLocal, IID_IDatabaseClient,
                                                             reinterpret_cast<void**>(&unbound)));
  CInterfacePtr<IGetBaseObject> base;
  ASSERT_EQ(kcomSuccess, unbound->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)));
  CInterfacePtr<IUnknown> database;
  EXPECT_EQ(kcomSuccess, base->getSingleObject(&database));
  EXPECT_EQ(nullptr, static_cast<IUnknown*>(database));
  CInterfacePtr<INotifyIdle> idle;
  ASSERT_EQ(kcomSuccess, unbound->QueryInterface(IID_INotifyIdle, reinterpret_cast<void**>(&idle)));
  // Starts at 1 so that the expected 0 must have been written by doIdle, which thereby says that
  // it needs no further call.
  int again = 1;
  EXPECT_EQ(kcomSuccess, idle->doIdle(&again));
  EXPECT_EQ(0, again);

  // The lambdas below capture these outputs by reference, so they are declared ahead of the list
  // and shared by all its operations.
  int value = 0;
  CXString text;
  ITableClient* table = nullptr;
  const std::vector<std::pair<const char*, std::function<tResultCode()>>> operations = {
      {"getID", [&] { return unbound->getID(&value); }},
      {"getName", [&] { return unbound->getName(&text); }},
      {"hasTable", [&] { return unbound->hasTable(CXString("AssetRecords"), &value); }},
      {"getTable", [&] { return unbound->getTable(CXString("AssetRecords"), &table); }},
      {"close", [&] { return unbound->close(); }},
  };
  // The error is taken in every round, which ties each 14 to the operation named in the message
  // instead of one left by an earlier round.
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(kcomFailure, operation()) << name;
    EXPECT_EQ(14u, takeError()) << name;
  }
}

// Two calls, and two threads at once, get one local table for one name.
TEST_F(DatabaseLocalTest, ATableNameGivesOneLocalTable) {
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  CInterfacePtr<ITableClient> first = tableOf(catalog, "AssetRecords");
  CInterfacePtr<ITableClient> second = tableOf(catalog, "AssetRecords");
  // The casts bring out the raw pointers: the test is about one and the same object, not about two
  // equal tables.
  EXPECT_EQ(static_cast<ITableClient*>(first), static_cast<ITableClient*>(second));

  for (int round = 0; round < 4; ++round) {
    // Each thread writes a slot of its own, so the slots need no lock. Both references are dropped
    // at the end of the round, before the next pair of fetches starts.
    CInterfacePtr<ITableClient> fetched[2];
    std::thread other([&] { EXPECT_EQ(kcomSuccess, catalog->getTable(CXString("Categories"), &fetched[1])); });
    EXPECT_EQ(kcomSuccess, catalog->getTable(CXString("Categories"), &fetched[0]));
    // The join must come before the comparison, since the other thread may still be writing
    // fetched[1].
    other.join();
    EXPECT_EQ(static_cast<ITableClient*>(fetched[0]), static_cast<ITableClient*>(fetched[1]));
  }
}

// A cached name is answered without the engine: still after the catalog
// closed.
TEST_F(DatabaseLocalTest, HasTableAnswersCachedNamesAndUnknownOnesWithoutError) {
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  // Neither 0 nor 1, so an answer that was not written cannot pass for a real one.
  int exists = -1;
  EXPECT_EQ(kcomSuccess, catalog->hasTable(CXString("NoSuchTable"), &exists));
  EXPECT_EQ(0, exists);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(kcomSuccess, catalog->hasTable(CXString("Categories"), &exists));
  EXPECT_EQ(1, exists);

  // Only this table is fetched; "Categories" was merely asked about above. That makes the
  // difference after the close: AssetRecords still gives 1 from the cache, while Categories, which
  // gave 1 on the open catalog, now gives 0. So hasTable does not itself put a name in the cache.
  CInterfacePtr<ITableClient> table = tableOf(catalog, "AssetRecords");
  ASSERT_EQ(kcomSuccess, catalog->close());
  EXPECT_EQ(kcomSuccess, catalog->hasTable(CXString("AssetRecords"), &exists));
  EXPECT_EQ(1, exists);
  EXPECT_EQ(kcomSuccess, catalog->hasTable(CXString("Categories"), &exists));
  EXPECT_EQ(0, exists);
  EXPECT_EQ(0u, takeError());
}

// The changes are made on the engine's database, behind the local catalog's back. The listener is
// registered with the local catalog and must hear them in order, with that catalog and not the
// engine's object as their source.
TEST_F(DatabaseLocalTest, EngineChangesReachTheListenersWithTheLocalCatalogAsSource) {
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  CInterfacePtr<IDatabase> engine = engineOf(catalog);
  int id = 0;
  ASSERT_EQ(kcomSuccess, engine->getID(&id));
  EventRecorder events;
  // Gives the source a readable word for the recorded lines. An event from another source would
  // not read "catalog" in the comparison below.
  events.name(sourceOf(catalog), "catalog");
  listen(catalog, IID_ICatalogPropertiesListener, events);
  ASSERT_EQ(kcomSuccess, engine->setName(CXString("Renamed")));
  ASSERT_EQ(kcomSuccess, engine->setProperties(0, catalogProperties(engine)));
  const std::string catalogID = std::to_string(id);
  EXPECT_EQ((std::vector<std::string>{"catalogNameChanged catalog " + catalogID + " Renamed",
                                      "catalogPropertiesChanged catalog " + catalogID}),
            events.take());
  // The recorder is a local variable declared after the catalog and so destroyed before it; it has
  // to leave the listener list while it still exists.
  stopListening(catalog, IID_ICatalogPropertiesListener, events);
}

// Closing goes through the local catalog here. The idle handler count falls from 1 to 0, and
// comparing with a list of one line proves that the closing was announced exactly once.
TEST_F(DatabaseLocalTest, ClosingTellsTheClosingListenersOnceAndEndsTheIdleWork) {
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  int id = 0;
  ASSERT_EQ(kcomSuccess, catalog->getID(&id));
  EXPECT_EQ(1u, idleHandlers());
  EventRecorder events;
  events.name(sourceOf(catalog), "catalog");
  listen(catalog, IID_IClosingListener, events);
  ASSERT_EQ(kcomSuccess, catalog->close());
  EXPECT_EQ(std::vector<std::string>{"hasClosed catalog " + std::to_string(id)}, events.take());
  EXPECT_EQ(0u, idleHandlers());
  stopListening(catalog, IID_IClosingListener, events);
}

// The engine's registrations keep the local catalog, and the catalog open.
TEST_F(DatabaseLocalTest, ReleasingWithoutClosingLeavesTheCatalogOpen) {
  // Declared outside the block so that the engine's database can still be questioned after the
  // test's only reference to the local catalog has gone.
  CInterfacePtr<IDatabase> engine;
  {
    CInterfacePtr<IDatabaseClient> catalog;
    ASSERT_EQ(kcomSuccess, manager->createCatalog(CXString(folder.path("Local.vkf").c_str()), &catalog));
    engine = engineOf(catalog);
  }
  int accessible = 0;
  EXPECT_EQ(kcomSuccess, engine->isAccessible(&accessible));
  EXPECT_EQ(1, accessible);
  // The remaining idle handler shows that the local catalog outlived the test's reference. Closing
  // through the engine then ends that idle work too, so the handler does not depend on the local
  // catalog's own close being called.
  EXPECT_EQ(1u, idleHandlers());
  EXPECT_EQ(kcomSuccess, engine->close());
  EXPECT_EQ(0u, idleHandlers());
}

// The direct interface hands out an ITable, not an ITableClient. Equal pointers show that callers
// get the engine's table itself, with no local table in between.
TEST_F(DatabaseLocalTest, TheDirectTableIsTheEnginesOwn) {
  CInterfacePtr<IDatabaseClient> catalog = newLocalCatalog();
  CInterfacePtr<IDatabaseDirect> direct;
  ASSERT_EQ(kcomSuccess, catalog->QueryInterface(IID_IDatabaseDirect, reinterpret_cast<void**>(&direct)));
  CInterfacePtr<ITable> table;
  EXPECT_EQ(kcomSuccess, direct->getTable(CXString("AssetRecords"), nullptr, &table));
  EXPECT_EQ(static_cast<ITable*>(engineTableOf(catalog)), static_cast<ITable*>(table));
}

// Catalogs opened on several threads at once, each thread also adding
// records through the table that all threads fetch from the first catalog,
// whose listener hears every addition once.
TEST_F(DatabaseLocalTest, ConcurrentOpensTableFetchesAndRecordChangesRelayEveryEvent) {
  CInterfacePtr<IDatabaseClient> shared = newLocalCatalog("Shared.vkf");
  // Looked up once, before the threads start, and then only read by them.
  const unsigned field = nameField(shared);
  EventRecorder events;
  CInterfacePtr<ITableClient> sharedTable = tableOf(shared);
  events.name(sourceOf(sharedTable), "table");
  listen(sharedTable, IID_ITableItemsListener, events);
  constexpr int kThreads = 3, kRecords = 4;
  // Sized in advance: every thread fills its own element, and the vector never reallocates while
  // they run.
  std::vector<CInterfacePtr<IDatabaseClient>> opened(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run; everything else is shared by reference and outlives the joins.
    threads.emplace_back([&, thread] {
      const CXString path(folder.path("Own" + std::to_string(thread) + ".vkf").c_str());
      EXPECT_EQ(kcomSuccess, manager->createCatalog(path, &opened[thread]));
      CInterfacePtr<ITableClient> table;
      EXPECT_EQ(kcomSuccess, shared->getTable(CXString("AssetRecords"), &table));
      EXPECT_EQ(static_cast<ITableClient*>(sharedTable), static_cast<ITableClient*>(table));
      for (int record = 0; record < kRecords; ++record) {
        CInterfacePtr<IRecord> added;
        CInterfacePtr<IRecord> made;
        EXPECT_EQ(kcomSuccess, createRecordInstance(&made));
        EXPECT_EQ(kcomSuccess, made->putString(field, CXString("Concurrent")));
        EXPECT_EQ(kcomSuccess, table->addRecord(made, &added));
      }
    });
  }
  // All threads must have ended before their catalogs are handed to keep, and before records and
  // events are counted.
  for (std::thread& thread : threads) thread.join();
  for (auto& catalog : opened) keep(catalog);
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, sharedTable->countRecords(-2, &count));
  EXPECT_EQ(unsigned(kThreads * kRecords), count);
  // Three threads with four records each make 12 additions, so 12 events: a lost one or one
  // relayed twice would change the number.
  EXPECT_EQ(size_t(kThreads * kRecords), events.take().size());
  stopListening(sharedTable, IID_ITableItemsListener, events);
}

}  // namespace
