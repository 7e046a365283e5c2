// The catalog database object (VleDatabaseObject.h) over real catalog
// files: made by class ID, its interface map, create and open (also in a
// second process, read-only with pending redo files, damaged), the state
// checks, close, the cached properties, locks with listeners that call
// back, idle work, and the category tree on disk across a killed process,
// a journaled write unlock and a release without close; who may change
// categories, the catalog's own permission sets and the initial
// permissions of new categories, and the catalog's own triggers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CAuthenticationManager.h"
#include "CMultiSorter.h"
#include "COrvanCOM.h"
#include "database/CategoryCatalogTestSupport.h"
#include "schema/DBMiscTable.h"
#include "storage/PhysicalFileTestSupport.h"
#include "tables/RecordTableTestSupport.h"
#include "TestErrors.h"
#include "ThreadTestSupport.h"
#include "TestPaths.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "intf_ICatalogPropertiesListener.h"
#include "intf_IClosingListener.h"
#include "intf_INotifyIdle.h"
#include "osFileSpec.h"
#include "oslSystemLog.h"

namespace {

constexpr unsigned kVersionKey = "Vers"_4cc;
constexpr unsigned kJournalingKey = "UsJn"_4cc;
constexpr unsigned kTreeIDsKey = "ID# "_4cc;

// The maintenance switches, which the maintenance operations set.
class TestDatabaseObject : public CVleDatabaseObject {
 public:
  using CVleDatabaseObject::setCompressing;
  using CVleDatabaseObject::setMaintenance;
};

// The object counts its references, so the smart pointer gives up its one reference instead of
// deleting. A table or interface that still holds the object is not left with freed memory by
// this.
struct DatabaseRelease {
  void operator()(TestDatabaseObject* database) const { database->ExternalRelease(); }
};
typedef std::unique_ptr<TestDatabaseObject, DatabaseRelease> tDatabase;

// The log hook is a plain function without a context argument, so the events it collects live in
// globals. The mutex guards them because events may be logged from threads other than the test's.
std::mutex g_eventsMutex;
std::vector<std::string> g_events;

void collectEvent(unsigned long, const CXString* text) {
  std::lock_guard<std::mutex> guard(g_eventsMutex);
  g_events.push_back(text ? text->getCharBuf() : "");
}

// Records the catalog's events in order; `onEvent` runs inside each.
class CatalogListener : public ICatalogPropertiesListener,
                        public IClosingListener,
                        public INotifyIdle,
                        public ListenerEventNotes {
 public:
  // Each interface is a base class with an address of its own, so the cast must name the one asked
  // for before the pointer becomes a void*. IUnknown is reached through the first base, since a
  // plain conversion would be ambiguous.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_ICatalogPropertiesListener || iid == IID_IUnknown) {
      *out = static_cast<ICatalogPropertiesListener*>(this);
    } else if (iid == IID_IClosingListener) {
      *out = static_cast<IClosingListener*>(this);
    } else if (iid == IID_INotifyIdle) {
      *out = static_cast<INotifyIdle*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  // References are not counted: the listener lives on the test's stack and no Release may delete
  // it. Each test must therefore unregister it before it goes out of scope.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode catalogNameChanged(long long, int32, CXString name) override {
    return note("name " + std::string(name.getCharBuf()));
  }
  tResultCode catalogPropertiesChanged(long long, int32) override { return note("properties"); }
  tResultCode catalogIsDamaged(long long, int32) override { return note("damaged"); }
  tResultCode catalogAccessibilityHasChanged(long long, int32, int32) override { return note("accessibility"); }
  tResultCode hasClosed(long long, int32) override { return note("closed"); }
  tResultCode doIdle(int*) override { return note("idle"); }

  // The part of `iid`, as a channel takes its listeners.
  IUnknown* part(const _GUID& iid) {
    void* out = nullptr;
    QueryInterface(iid, &out);
    return static_cast<IUnknown*>(out);
  }
};

template <class Interface>
CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
  // On failure the expectation is recorded and an empty pointer is returned, so a caller can test
  // the result, as the interface order test does.
  CInterfacePtr<Interface> out;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&out)));
  return out;
}

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// `object`'s interface `iid`, with a reference.
template <class Interface>
CInterfacePtr<Interface> of(COrvanTarget* object, const _GUID& iid) {
  CInterfacePtr<Interface> out;
  EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(iid, reinterpret_cast<void**>(&out)));
  return out;
}

// A failed query counts as a missing key, so the tests can use the result directly as a yes or no.
int hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return !comFailed(pack->hasKey(key, &has)) && has;
}

class VleDatabaseTest : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    // The events are global and outlast a test, so those of an earlier test are dropped before the
    // next one counts its own.
    std::lock_guard<std::mutex> guard(g_eventsMutex);
    g_events.clear();
  }
  void TearDown() override {
    // Takes the log hook away, whether or not the test set it. The mode is put back for the test
    // that makes the catalog read-only; for the others it changes nothing that matters, and a
    // missing file is ignored.
    oslInit(nullptr);
    chmod(catalog.c_str(), 0644);
  }

  static tDatabase newDatabase() { return tDatabase(new TestDatabaseObject); }

  // A new catalog at `catalog` whose "Categories" table has the category
  // fields and whose stored category tree is empty; closed again.
  void makeCatalog() {
    // The catalog is closed again before the helper returns, so a test can open it afresh, damage
    // it through a probe process or change its mode without an open object in the way.
    tDatabase database = newDatabase();
    ASSERT_EQ(1, database->newDatabaseFile(fileRefFor(catalog))) << takeError();
    addCategoriesTable(database.get());
    ASSERT_EQ(1, database->close()) << takeError();
  }
  tDatabase open() {
    // The object is returned even if the open failed; the expectation then marks the test as
    // failed, and the calls that follow meet a closed catalog.
    tDatabase database = newDatabase();
    EXPECT_EQ(1, database->initFromPath(fileRefFor(catalog), 0)) << takeError();
    return database;
  }
  int damaged(CVleDatabaseObject* database) {
    int flag = -1;
    EXPECT_EQ(1, database->isDamaged(&flag));
    return flag;
  }
  CInterfacePtr<IPack> storedTree(CVleDatabaseObject* database) {
    CInterfacePtr<IPack> tree;
    EXPECT_EQ(1, database->readCategoryTree(&tree)) << takeError();
    return tree;
  }
  // Works on a copy made under the lock, so the caller can compare the result while other threads
  // go on logging. Events of other kinds are filtered out by their text.
  std::vector<std::string> damageEvents() {
    std::lock_guard<std::mutex> guard(g_eventsMutex);
    std::vector<std::string> found;
    for (const std::string& event : g_events) {
      if (event.find("Database got damaged at") != std::string::npos) found.push_back(event);
    }
    return found;
  }
};

// ---- The component

TEST_F(VleDatabaseTest, TheModuleMakesTheObjectWithItsInterfacesInTheirOrder) {
  // The module is registered first, because creation by class ID looks the class up there. The
  // object is thus made the way a client would make it, and not with new as in the other tests.
  const osFileSpec module(VLDBENGINE_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&module));
  CInterfacePtr<IUnknown> made;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_CDatabase_vle, IID_IUnknown, reinterpret_cast<void**>(&made)));
  const _GUID* const order[] = {&IID_IVleDB,
                                &IID_IDatabase,
                                &IID_IDBCategoriesPrivate,
                                &IID_IMasterTable,
                                &IID_IMasterTable2,
                                &IID_IMasterTable3,
                                &IID_IMasterTable4,
                                &IID_IDatabasePrivate,
                                &IID_IUpdateSource,
                                &IID_IPersistence,
                                &IID_IDBMisc,
                                &IID_IVleDBSettings,
                                &IID_IDatabaseTriggers,
                                &IID_IObjectPermissions,
                                &IID_IDBRebuild,
                                &IID_IDatabaseStatistics,
                                &IID_IDBMirroring2,
                                &IID_IMasterTable5};
  // The map is compared entry by entry, so moving an interface fails here with its index. The null
  // ID after the last entry ends the map; an interface appended without extending `order` is
  // noticed there.
  const tInterfaceEntry* entries = CVleDatabaseObject::interfaceMap.entries;
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(*entries[i].iid == *order[i]);
    EXPECT_TRUE(part<IUnknown>(made, *order[i]));
  }
  EXPECT_EQ(nullptr, entries[std::size(order)].iid);
  // By the COM identity rule, every query for IUnknown gives the same pointer. Here that pointer
  // is also the one of the first interface in the map, so the position of IVleDB matters.
  EXPECT_EQ(part<IUnknown>(made, IID_IUnknown).operator->(), part<IUnknown>(made, IID_IVleDB).operator->());
}

TEST_F(VleDatabaseTest, PartsTurnTheFlagIntoTheirResult) {
  tDatabase database = newDatabase();
  // The interface parts return result codes, while the object's own methods return 1 or 0. The
  // object has not been opened, which gives both outcomes: calls that need no catalog succeed, the
  // others fail with 8038.
  CInterfacePtr<IDatabase> catalog = of<IDatabase>(database.get(), IID_IDatabase);
  int id = -1;
  EXPECT_EQ(kcomSuccess, catalog->getID(&id));
  EXPECT_EQ(database->getDatabaseID(), id);
  EXPECT_EQ(kcomSuccess, of<IDBRebuild>(database.get(), IID_IDBRebuild)->endTable());
  // An object that was never opened has nothing to compress, no tables and
  // no file to write.
  EXPECT_EQ(kcomFailure, catalog->compress(nullptr));
  EXPECT_EQ(8038u, takeError());
  int readOnly = -1;
  EXPECT_EQ(kcomSuccess, catalog->isReadOnly(&readOnly));
  // Without a file there is nothing to write to, so the object answers that it is read-only, and
  // the question itself succeeds. Closing it is no error either.
  EXPECT_EQ(1, readOnly);
  CInterfacePtr<ITable> table;
  EXPECT_EQ(kcomFailure, catalog->getTable("Categories", &table));
  EXPECT_EQ(8038u, takeError());
  EXPECT_EQ(kcomSuccess, catalog->close());
}

// A catalog that was never opened still hands out a sorter, which works on
// a temporary file of its own: record IDs compare without any catalog.
TEST_F(VleDatabaseTest, AMultiSorterWorksOnItsOwnTemporaryFile) {
  tDatabase database = newDatabase();
  CMultiSorter* sorter = nullptr;
  ASSERT_EQ(kcomSuccess, of<IVleDB>(database.get(), IID_IVleDB)->createMultiSorter(&sorter)) << takeError();
  ASSERT_NE(nullptr, sorter);
  CStdVector<tSortFieldDescriptor> byRecordID;
  ASSERT_EQ(1, byRecordID.add(tSortFieldDescriptor{g_fidRecordID, 0}));
  ASSERT_EQ(1, sorter->setSorting(byRecordID, nullptr)) << takeError();
  CStdVector<tItemIdentifier> items;
  // Sorted by record ID alone, 3 comes before 5, which leaves (1, 3) and (2, 3) as a tie. The
  // input has (2, 3) first, yet (1, 3) is expected first, so the tie is settled by the first
  // number and not by the input order.
  for (const tItemIdentifier item : {tItemIdentifier{1, 5}, tItemIdentifier{2, 3}, tItemIdentifier{1, 3}}) {
    ASSERT_EQ(1, items.add(item));
  }
  ASSERT_EQ(1, sorter->sort(items, nullptr)) << takeError();
  const tItemIdentifier expected[] = {{1, 3}, {2, 3}, {1, 5}};
  for (unsigned i = 0; i < 3; ++i) {
    tItemIdentifier item{};
    ASSERT_EQ(1, items.get(i, &item));
    EXPECT_EQ(expected[i], item) << i;
  }
  // The sorter came out through a raw pointer, so its reference has to be given back by hand. This
  // is done before the catalog object is closed.
  sorter->Release();
  EXPECT_EQ(kcomSuccess, of<IDatabase>(database.get(), IID_IDatabase)->close());
}

// ---- Create and open

TEST_F(VleDatabaseTest, ACatalogMadeHereOpensInAnotherProcessWithItsNameAndProperties) {
  makeCatalog();
  {
    tDatabase database = open();
    CInterfacePtr<IPack> properties = recordPack();
    properties->putLong(kVersionKey, 16);
    ASSERT_EQ(1, database->setProperties(0, properties)) << takeError();
    ASSERT_EQ(1, database->close());
  }
  std::string output;
  ASSERT_EQ(0, runProbe({"database-open", catalog}, &output));
  EXPECT_EQ("error 0\nname Catalog\nvers 16\n", output);
}

TEST_F(VleDatabaseTest, ANewCatalogIsNamedByItsFileWithoutTheExtension) {
  // Only a final ".vkf" in lower case is cut off, and only once: "Twice.vkf.vkf" keeps its first
  // one. A name that is nothing but the extension stays whole, as it would otherwise be empty.
  const std::vector<std::pair<std::string, std::string>> cases = {{"Photos.vkf", "Photos"},
                                                                  {".vkf", ".vkf"},
                                                                  {"Upper.VKF", "Upper.VKF"},
                                                                  {"Twice.vkf.vkf", "Twice.vkf"},
                                                                  {"NoExtension", "NoExtension"}};
  for (const auto& [file, name] : cases) {
    SCOPED_TRACE(file);
    tDatabase database = newDatabase();
    ASSERT_EQ(1, database->newDatabaseFile(fileRefFor(folder.path(file)))) << takeError();
    CXString given;
    ASSERT_EQ(1, database->getName(&given));
    EXPECT_EQ(name, given.getCharBuf());
    EXPECT_EQ(1, database->close());
  }
}

TEST_F(VleDatabaseTest, ACreateThatFailsAfterTheFileWasMadeLeavesNoFile) {
  tDatabase database = newDatabase();
  // Once the new catalog is named, its file takes no more writes: the
  // final flush fails.
  CatalogListener listener;
  // The event for the new name serves as the switch. Writes before it succeed, so the file really
  // exists, and those after it fail, which puts the failure late in the creation.
  listener.onEvent = [&] { faults->failWrites = true; };
  ASSERT_EQ(1, database->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                                 listener.part(IID_ICatalogPropertiesListener)));
  EXPECT_EQ(0, database->newDatabaseFile(faultyFileRef(catalog, faults)));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(std::vector<std::string>{"name Catalog"}, listener.take());
  // Shows that a write was in fact refused. Without this check a create that failed early for
  // another reason would also leave no file and pass.
  EXPECT_LT(0, faults->failedWrites.load());
  EXPECT_FALSE(std::filesystem::exists(catalog));
  database->unregisterUpdateInterface(IID_ICatalogPropertiesListener, listener.part(IID_ICatalogPropertiesListener));
}

TEST_F(VleDatabaseTest, AChangeWhoseCommitFailsIsRefusedWithTheErrorAndKeptForALaterCommit) {
  makeCatalog();
  tDatabase database = newDatabase();
  ASSERT_EQ(1, database->initFromPath(faultyFileRef(catalog, faults), 0)) << takeError();
  // Journaling together with a commit on every write makes setProperties depend on its commit.
  // That is what lets a failing commit come back as the result of the change itself.
  CInterfacePtr<IPack> journal = recordPack();
  journal->putLong(kJournalingKey, 1);
  ASSERT_EQ(1, database->setProperties(0, journal)) << takeError();
  ASSERT_EQ(1, database->setCommitEveryWrite(1)) << takeError();
  // Nothing left for the finalizer, whose retry after a failed reset would
  // only make the close wait.
  ASSERT_TRUE(eventually([&] { return redoFilesAreEmpty(); }));

  faults->failFolderWrites = true;
  CInterfacePtr<IPack> version = recordPack();
  version->putLong(kVersionKey, 17);
  // The change is refused with 2016 but stays in memory. Once the folder takes writes again, the
  // close commits it, and the other process reads version 17. A caller must not take the refusal
  // to mean that the change was undone.
  EXPECT_EQ(0, database->setProperties(0, version));
  EXPECT_EQ(2016u, takeError());
  faults->failFolderWrites = false;
  ASSERT_EQ(1, database->close()) << takeError();
  std::string output;
  ASSERT_EQ(0, runProbe({"database-open", catalog}, &output));
  EXPECT_EQ("error 0\nname Catalog\nvers 17\n", output) << "the close committed it";
}

TEST_F(VleDatabaseTest, AReadOnlyJournaledCatalogWithPendingRedoFilesIsRefusedAndLeftClosed) {
  makeCatalog();
  std::string output;
  // The probe needs a writable catalog to leave its redo files behind, so the mode changes only
  // after it has ended. With the file read-only, the pending redo files can't be applied, and the
  // open fails.
  runProbe({"journal-kill", catalog, "3"}, &output);
  ASSERT_EQ("committed\n", output);
  ASSERT_EQ(0, chmod(catalog.c_str(), 0444));
  tDatabase database = newDatabase();
  EXPECT_EQ(0, database->initFromPath(fileRefFor(catalog), 0));
  EXPECT_EQ(unsigned(kdbeErrReadOnly), takeError());
  // A failed open must not leave the object half open. It answers as one that was never opened,
  // with the same error 8038.
  EXPECT_EQ(0, database->checkNotClosed());
  EXPECT_EQ(8038u, takeError());
}

TEST_F(VleDatabaseTest, ADamagedCatalogOpensReportsItOnceAndTellsLaterListeners) {
  makeCatalog();
  std::string output;
  runProbe({"dirty-kill", catalog}, &output);
  ASSERT_EQ("written\n", output);
  // The hook is set after the probe and before the open, so it catches the report that the open
  // itself makes.
  oslInit(collectEvent);
  tDatabase database = open();
  EXPECT_EQ(1, damaged(database.get()));
  EXPECT_EQ(1u, damageEvents().size());
  CatalogListener listener;
  ASSERT_EQ(1, database->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                                 listener.part(IID_ICatalogPropertiesListener)));
  // The listener came after the damage was found and is told while it registers. An object that
  // opens a catalog can't register earlier than the open, so it would otherwise miss the news.
  EXPECT_EQ(std::vector<std::string>{"damaged"}, listener.take());
  // Further damage reports change nothing.
  ASSERT_EQ(1, database->notifyDBDamaged(__FILE__, __LINE__, 1, 0));
  EXPECT_EQ(1u, damageEvents().size());
  EXPECT_TRUE(listener.take().empty());
  database->unregisterUpdateInterface(IID_ICatalogPropertiesListener, listener.part(IID_ICatalogPropertiesListener));
  EXPECT_EQ(1, database->close());
}

// ---- State, close and properties

TEST_F(VleDatabaseTest, StateChecksReportClosedThenMaintenanceThenCompress) {
  makeCatalog();
  tDatabase database = open();
  struct tCase {
    int maintenance, compressing;
    unsigned error;
  };
  // With both switches set, maintenance wins and the error is 8054. Compressing shows as 8059 only
  // when maintenance is off. The last case has neither and must leave no error and no parameter.
  for (const tCase& state : {tCase{1, 1, 8054}, tCase{0, 1, 8059}, tCase{1, 0, 8054}, tCase{0, 0, 0}}) {
    SCOPED_TRACE(state.error);
    database->setMaintenance(state.maintenance);
    database->setCompressing(state.compressing);
    EXPECT_EQ(state.error == 0, database->checkNotClosedNorMaintenance() == 1);
    // The error names the catalog as its parameter. The parameter is read while the error is
    // pending, so this line has to stand before takeError.
    EXPECT_EQ(state.error ? "Catalog" : "", pendingErrorParam());
    EXPECT_EQ(state.error, takeError());
  }
  // Both switches are set once more before the close, to show that closed comes before either of
  // them: the answer is 8038, not 8054 or 8059.
  database->setMaintenance(1);
  database->setCompressing(1);
  ASSERT_EQ(1, database->close());
  EXPECT_EQ(0, database->checkNotClosedNorMaintenance());
  EXPECT_EQ(8038u, takeError());
}

TEST_F(VleDatabaseTest, AfterCloseTablesAndListenersAreRefusedAndASecondCloseTellsAgain) {
  makeCatalog();
  tDatabase database = open();
  CatalogListener listener;
  ASSERT_EQ(1, database->registerUpdateInterface(IID_IClosingListener, listener.part(IID_IClosingListener)));
  CInterfacePtr<ITable> table;
  ASSERT_EQ(1, database->getTable("Categories", &table)) << takeError();
  table = nullptr;
  ASSERT_EQ(1, database->close());
  EXPECT_EQ(std::vector<std::string>{"closed"}, listener.take());
  EXPECT_EQ(0, database->getTable("Categories", &table));
  EXPECT_EQ(8038u, takeError());
  // No new listener is taken after the close, but the one registered before stays on its channel.
  // That is why the second close tells it again, and why it still has to be unregistered at the
  // end.
  EXPECT_EQ(0, database->registerUpdateInterface(IID_IClosingListener, listener.part(IID_IClosingListener)));
  EXPECT_EQ(8038u, takeError());
  EXPECT_EQ(1, database->close());
  EXPECT_EQ(std::vector<std::string>{"closed"}, listener.take());
  database->unregisterUpdateInterface(IID_IClosingListener, listener.part(IID_IClosingListener));
}

TEST_F(VleDatabaseTest, ATableHeldPastItsCatalogIsRefusedAndReleasesSafely) {
  makeCatalog();
  for (const bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "closed, then released" : "released without close");
    tDatabase database = open();
    CInterfacePtr<ITable> table;
    ASSERT_EQ(1, database->getTable("Categories", &table)) << takeError();
    if (closeFirst) {
      ASSERT_EQ(1, database->close());
    }
    // Gives up the test's reference while the table is still held. Whether or not a close came
    // first, the table must answer with its own error and not reach into a catalog that is gone.
    database.reset();
    unsigned count = 0;
    EXPECT_TRUE(comFailed(table->countRecords(0, &count)));
    EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
    // The release comes after the catalog object was given up, which is the order under test. It
    // has to work without the owner.
    table = nullptr;
  }
}

TEST_F(VleDatabaseTest, TheCatalogPropertiesAreHandedOutAsACopy) {
  makeCatalog();
  tDatabase database = open();
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(1, database->getProperties(0, &properties)) << takeError();
  // Changes the pack that was handed out. The second call gives a pack without the key, so a
  // caller can only change the catalog's properties through setProperties.
  properties->putLong(kVersionKey, 99);
  CInterfacePtr<IPack> again;
  ASSERT_EQ(1, database->getProperties(0, &again));
  EXPECT_FALSE(hasKey(again, kVersionKey));
  EXPECT_EQ(1, database->close());
}

TEST_F(VleDatabaseTest, TheMasterTableIsPublishedAndAnUnknownTableIsNoDamage) {
  makeCatalog();
  tDatabase database = open();
  CInterfacePtr<IMasterTable> master = of<IMasterTable>(database.get(), IID_IMasterTable);
  tSortIndexType type = kSortIndexNone;
  // The categories of a record in a catalog of the newest format.
  EXPECT_EQ(kcomSuccess, master->getIndexType("Categories", 0xFFFFFFFF, 1, &type)) << takeError();
  EXPECT_EQ(kSortIndexSigned32, type);
  CXString name;
  tFieldType field = {};
  EXPECT_EQ(kcomSuccess, master->getField("Categories", 1, &name, &field));
  EXPECT_EQ(std::string("F1"), name.getCharBuf());
  EXPECT_EQ(kcomFailure, master->getField("Nowhere", 1, &name, &field));
  EXPECT_EQ("Nowhere", pendingErrorParam());
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  // Asking for an unknown table is the caller's mistake. It raises an error that names the table,
  // but it must not mark the catalog as damaged.
  EXPECT_EQ(0, damaged(database.get()));
  // The null output is never reached: the catalog does not offer this operation and says so,
  // whatever the arguments.
  EXPECT_EQ(kcomFailure, master->getAllFields("Categories", nullptr));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  master = nullptr;
  EXPECT_EQ(1, database->close());
}

// ---- Locks, listeners and idle work

TEST_F(VleDatabaseTest, ListenersToldAfterTheLocksMayCallBackIntoTheCatalog) {
  makeCatalog();
  tDatabase database = open();
  CatalogListener listener;
  std::vector<std::string> seen;
  // Calls back into the catalog from inside the notification. A name is noted only when both calls
  // succeed, so two entries in `seen` mean that both events were sent at a point where the catalog
  // could be read.
  listener.onEvent = [&] {
    CXString name;
    CInterfacePtr<IPack> properties;
    if (database->getName(&name) && database->getProperties(0, &properties)) seen.push_back(name.getCharBuf());
  };
  ASSERT_EQ(1, database->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                                 listener.part(IID_ICatalogPropertiesListener)));
  ASSERT_EQ(1, database->setName("Renamed")) << takeError();
  ASSERT_EQ(1, database->setProperties(0, recordPack())) << takeError();
  EXPECT_EQ((std::vector<std::string>{"name Renamed", "properties"}), listener.take());
  EXPECT_EQ((std::vector<std::string>{"Renamed", "Renamed"}), seen);
  // The callback refers to locals of this test, so it is taken away before the close can cause
  // further events.
  listener.onEvent = nullptr;
  database->unregisterUpdateInterface(IID_ICatalogPropertiesListener, listener.part(IID_ICatalogPropertiesListener));
  EXPECT_EQ(1, database->close());
}

TEST_F(VleDatabaseTest, IdleWorkReturnsAtOnceWhileAnotherThreadWrites) {
  makeCatalog();
  tDatabase database = open();
  CatalogListener listener;
  ASSERT_EQ(1, database->registerUpdateInterface(IID_INotifyIdle, listener.part(IID_INotifyIdle)));
  std::mutex mutex;
  std::condition_variable changed;
  bool locked = false, release = false;
  // The writer holds the catalog's lock until it is told to let go. The condition variable fixes
  // the order: the lock is surely held before doIdle is called and is not released until that call
  // has returned.
  std::thread writer([&] {
    database->writeLock();
    std::unique_lock<std::mutex> guard(mutex);
    locked = true;
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
    guard.unlock();
    database->writeUnlock(1, __FILE__, __LINE__);
  });
  {
    std::unique_lock<std::mutex> guard(mutex);
    changed.wait(guard, [&] { return locked; });
  }
  int didWork = 0;
  // Success without the idle event means that the work was skipped. If doIdle waited for the lock
  // instead, the test would hang, because `release` is set only afterwards.
  EXPECT_EQ(1, database->doIdle(&didWork));
  EXPECT_TRUE(listener.take().empty());
  {
    std::lock_guard<std::mutex> guard(mutex);
    release = true;
  }
  changed.notify_all();
  writer.join();
  // With the writer gone the same call reaches the listener, which shows that the silence before
  // came from the lock and not from a missing registration.
  EXPECT_EQ(1, database->doIdle(&didWork));
  EXPECT_EQ(std::vector<std::string>{"idle"}, listener.take());
  database->unregisterUpdateInterface(IID_INotifyIdle, listener.part(IID_INotifyIdle));
  EXPECT_EQ(1, database->close());
}

// ---- The category tree on disk

TEST_F(VleDatabaseTest, AProcessKilledAfterMarkingTheTreeLeavesTheMarkerAndTheTreeInvalid) {
  makeCatalog();
  {
    tDatabase database = open();
    // Set and closed before the probe starts, since the probe opens the catalog in a process of
    // its own and is then killed without a close.
    ASSERT_EQ(1, database->setFlushImmediately(1)) << takeError();
    ASSERT_EQ(1, database->close());
  }
  std::string output;
  runProbe({"database-dirty-kill", catalog}, &output);
  ASSERT_EQ("dirty\n", output);
  {
    // The file as the killed process left it, its repair mark kept.
    tPhysicalFile file = openCatalog();
    CInterfacePtr<IPhysicalFile> physical;
    ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&physical)));
    CDBMiscTable misc(nullptr, physical);
    int deferLoad = 0;
    ASSERT_EQ(1, misc.load(&deferLoad)) << takeError();
    CInterfacePtr<IPack> tree;
    ASSERT_EQ(1, misc.readCategoryTree(&tree));
    // The marker stands in place of the tree: the stale key is there and the tree's IDs are not. A
    // reader therefore can't mistake the old tree for a current one.
    EXPECT_TRUE(hasKey(tree, CVleDatabaseObject::kStaleTreeKey));
    EXPECT_FALSE(hasKey(tree, kTreeIDsKey));
    EXPECT_EQ(1, file->close(1));
  }
  tDatabase database = open();
  EXPECT_EQ(1, damaged(database.get()));
  EXPECT_EQ(1, database->close());
}

TEST_F(VleDatabaseTest, AJournaledWriteUnlockWritesTheTreeBack) {
  makeCatalog();
  {
    tDatabase database = open();
    CInterfacePtr<IPack> properties = recordPack();
    // The only preparation that differs from the test before is journaling. The same probe is
    // killed at the same point, but here the write unlock has already put the tree back, so the
    // catalog opens undamaged and with its IDs.
    properties->putLong(kJournalingKey, 1);
    ASSERT_EQ(1, database->setProperties(0, properties)) << takeError();
    ASSERT_EQ(1, database->close());
  }
  std::string output;
  runProbe({"database-dirty-kill", catalog}, &output);
  ASSERT_EQ("dirty\n", output);
  tDatabase database = open();
  EXPECT_EQ(0, damaged(database.get()));
  CInterfacePtr<IPack> tree = storedTree(database.get());
  EXPECT_TRUE(hasKey(tree, kTreeIDsKey));
  EXPECT_FALSE(hasKey(tree, CVleDatabaseObject::kStaleTreeKey));
  EXPECT_EQ(1, database->close());
}

TEST_F(VleDatabaseTest, ACatalogReleasedWithoutCloseWritesItsChangedTreeBack) {
  makeCatalog();
  {
    tDatabase database = open();
    ASSERT_EQ(1, database->writeLock());
    ASSERT_EQ(1, database->setCategoryTreeDirty()) << takeError();
    ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
    // The marker must be in the stored tree at this point. Otherwise finding it gone after the
    // next open would not show that anything was written back.
    ASSERT_TRUE(hasKey(storedTree(database.get()), CVleDatabaseObject::kStaleTreeKey));
  }
  tDatabase database = open();
  EXPECT_EQ(0, damaged(database.get()));
  EXPECT_FALSE(hasKey(storedTree(database.get()), CVleDatabaseObject::kStaleTreeKey));
  EXPECT_EQ(1, database->close());
}

// ---- Permissions

// An open catalog with one category whose own set grants the user
// "$ModifyItem" and gives its children "$DeleteItem"; the user is not yet
// current.
class VleDatabasePermissionsTest : public VleDatabaseTest {
 protected:
  static constexpr const char* kUser = "U:{7}:ann";

  // Nobody is the current user while the fixture is built, so the category can be added without a
  // right to it. Tests that check permissions make `user` current with a SessionScope of their
  // own.
  void SetUp() override {
    VleDatabaseTest::SetUp();
    makeCatalog();
    database = open();
    ASSERT_EQ(1, database->getTable("Categories", &categories)) << takeError();
    CInterfacePtr<IPack> own =
        withChildPermissions(permissionsPack({{kUser, "$ModifyItem"}}), permissionsPack({{kUser, "$DeleteItem"}}));
    CInterfacePtr<IRecord> record = newRecord();
    ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(record, own));
    ASSERT_EQ(kcomSuccess, categories->addRecord(record, &category, nullptr)) << takeError();
    user.setIUserContext(&context);
  }
  void TearDown() override {
    // The table goes before the close and the object after it. The check for a database is for a
    // SetUp, or a test that reopens, that stopped early.
    categories = nullptr;
    if (database) {
      EXPECT_EQ(1, database->close()) << takeError();
    }
    database.reset();
    VleDatabaseTest::TearDown();
  }

  static CInterfacePtr<IRecord> newRecord() {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    return record;
  }
  // `own` that gives new child categories the names and assignments of
  // `children`.
  static CInterfacePtr<IPack> withChildPermissions(IPack* own, IPack* children) {
    CInterfacePtr<IPack> names, assignments;
    EXPECT_EQ(kcomSuccess, children->getPack("Name"_4cc, &names));
    EXPECT_EQ(kcomSuccess, children->getPack("Perm"_4cc, &assignments));
    EXPECT_EQ(kcomSuccess, own->putPack("CNam"_4cc, names));
    EXPECT_EQ(kcomSuccess, own->putPack("CPer"_4cc, assignments));
    EXPECT_EQ(kcomSuccess, own->putLong("UseC"_4cc, 1));
    return CInterfacePtr<IPack>(own);
  }
  // Whether the permission entry of `record` assigns the user `permission`
  // (-1 without an entry).
  static int entryGrants(IRecord* record, const char* permission) {
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(1, CVleTable::getPermissionsPackFromRecord(record, &entry));
    // Keeps a record without an entry (-1) apart from one whose entry lacks the permission (0).
    // The tests for initial permissions need to tell them apart.
    if (!entry) return -1;
    CPermissions set;
    EXPECT_EQ(1, set.initialize(CXString(), entry));
    return set.hasPermission(CXString(kUser), CXString(permission));
  }
  // A role holds a right on the table as a built string and not as the bare "$..." name. Putting
  // the bare name into the context would therefore not grant a category right.
  CXString categoriesPermission(const char* permission) {
    CXString built;
    CAuthenticationManager::buildTablePermission("Categories", 0, permission, &built);
    return built;
  }

  tDatabase database;
  CInterfacePtr<ITable> categories;
  int category = 0;
  FakeUserContext context{kUser};
  FakeUserInfo user;
};

TEST_F(VleDatabasePermissionsTest, ACategoryCheckGrantsByRoleOrTheCategorysOwnSetAndNeverOnTheRootOtherwise) {
  // Without a current user the check grants everything, so the catalog's own work on a thread that
  // has no session is not held back.
  EXPECT_EQ(1, database->checkCategoryPermission("$DeleteItem", 0)) << "no user on the thread";
  struct tCase {
    const char* name;
    int loggedIn;
    std::vector<std::string> rolePermissions;
    const char* permission;
    bool onRoot;
    int expected;
  };
  // In the fourth case the category's set names "$DeleteItem" only for its children, so it doesn't
  // grant it on the category itself. In the last, "$ModifyItem" would be granted on the category,
  // but the root, ID 0, has no set to ask.
  const std::vector<tCase> cases = {
      {"logged in", 1, {}, "$DeleteItem", true, 1},
      {"role grants the table permission", 0, {"$DeleteItem"}, "$DeleteItem", true, 1},
      {"the category's own set grants", 0, {}, "$ModifyItem", false, 1},
      {"neither grants", 0, {"$CreateItem"}, "$DeleteItem", false, 0},
      {"the root has no set of its own", 0, {}, "$ModifyItem", true, 0},
  };
  for (const tCase& c : cases) {
    user.loggedIn = c.loggedIn;
    context.catalogPermissions.clear();
    for (const std::string& permission : c.rolePermissions) {
      context.catalogPermissions.push_back(categoriesPermission(permission.c_str()).getCharBuf());
    }
    // The user is current only within one pass of the loop, after the login flag and the role's
    // rights for the case have been set.
    SessionScope current(&user);
    uerResetError();
    EXPECT_EQ(c.expected, database->checkCategoryPermission(c.permission, c.onRoot ? 0 : category)) << c.name;
    if (!c.expected) {
      EXPECT_EQ(c.permission, pendingErrorParam()) << c.name;
      EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << c.name;
    }
  }
}

// A category record added through the table, as a category operation
// would add it, needs "$CreateItem" on the parent it names: by a role's
// permission on the table, else by the parent's own set.
TEST_F(VleDatabasePermissionsTest, ACategoryRecordAddedThroughTheTableNeedsTheRightOnItsParent) {
  CInterfacePtr<IRecord> record = newRecord();
  ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(record, permissionsPack({{kUser, "$CreateItem"}})));
  int creatable = 0;
  // Added before any user is current, so no right is needed for it. Its set grants "$CreateItem",
  // which the fixture's category doesn't, and this gives the cases one parent of each kind.
  ASSERT_EQ(kcomSuccess, categories->addRecord(record, &creatable, nullptr)) << takeError();
  CInterfacePtr<IFieldProperties> fields;
  ASSERT_EQ(kcomSuccess, categories->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&fields)));
  unsigned parentField = 0;
  int found = 0;
  // The parent's field is looked up by its global ID, because its number depends on the table.
  // `found` is checked on its own, as the call can succeed without finding a field.
  ASSERT_EQ(kcomSuccess, fields->getByGlobalID(g_fidCategoryParentID, &parentField, nullptr, nullptr, nullptr, &found));
  ASSERT_EQ(1, found);
  struct tCase {
    const char* name;
    std::vector<std::string> rolePermissions;
    int parent;
    tResultCode expected;
  };
  // The fixture's category grants only "$ModifyItem", so adding below it fails. A parent of 0
  // means the top level, where only a role's right counts, and "$ModifyItem" from a role is not
  // enough there.
  const std::vector<tCase> cases = {
      {"below a category whose set lacks it", {}, category, kcomFailure},
      {"at the top without a role's right", {"$ModifyItem"}, 0, kcomFailure},
      {"at the top by a role's right", {"$CreateItem"}, 0, kcomSuccess},
      {"below a category whose set grants it", {}, creatable, kcomSuccess},
  };
  for (const tCase& c : cases) {
    context.catalogPermissions.clear();
    for (const std::string& permission : c.rolePermissions) {
      context.catalogPermissions.push_back(categoriesPermission(permission.c_str()).getCharBuf());
    }
    CInterfacePtr<IRecord> child = newRecord();
    ASSERT_EQ(kcomSuccess, child->putInteger(parentField, c.parent));
    SessionScope current(&user);
    uerResetError();
    int id = 0;
    EXPECT_EQ(c.expected, categories->addRecord(child, &id, nullptr)) << c.name;
    if (c.expected != kcomSuccess) {
      EXPECT_EQ("$CreateItem", pendingErrorParam()) << c.name;
      EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << c.name;
    }
  }
}

TEST_F(VleDatabasePermissionsTest, CatalogPermissionsNeedAUserContextOnlyWhenThereIsAUser) {
  EXPECT_EQ(1, database->hasCatalogPermission("$TriggerAdmin"));
  context.catalogPermissions = {"$ManageCatalogTriggers"};
  SessionScope current(&user);
  EXPECT_EQ(1, database->hasCatalogPermission("$ManageCatalogTriggers"));
  uerResetError();
  // The refusal is a plain 0 with no error pending, unlike the category check, which raises one. A
  // caller that needs an error has to raise it itself.
  EXPECT_EQ(0, database->hasCatalogPermission("$TriggerAdmin"));
  EXPECT_EQ(0u, takeError());
}

TEST_F(VleDatabasePermissionsTest, ObjectOneGivesTheNextTopLevelCategoryItsInitialPermissions) {
  CInterfacePtr<IRecord> before = newRecord();
  // No set is stored for object 1 yet, so the record gets no permission entry at all, and not an
  // empty one.
  ASSERT_EQ(1, database->addInitialCategoryPermissions(0, before)) << takeError();
  EXPECT_EQ(-1, entryGrants(before, "$ViewItem"));

  CPermissions set;
  ASSERT_EQ(1, set.initialize(CXString(), withChildPermissions(permissionsPack({{kUser, "$ModifyItem"}}),
                                                               permissionsPack({{kUser, "$ViewItem"}}))));
  CInterfacePtr<IObjectPermissions> objects = of<IObjectPermissions>(database.get(), IID_IObjectPermissions);
  ASSERT_EQ(kcomSuccess, objects->setPermissions(1, &set)) << takeError();
  CInterfacePtr<IRecord> top = newRecord();
  ASSERT_EQ(1, database->addInitialCategoryPermissions(0, top)) << takeError();
  // Only the child part of object 1's set reaches the new category. The user may view it, but
  // "$ModifyItem", which applies to the object itself, is not passed on.
  EXPECT_EQ(1, entryGrants(top, "$ViewItem"));
  EXPECT_EQ(0, entryGrants(top, "$ModifyItem"));
  // The entry is the pack in big-endian form, as the record tables keep it.
  int size = 0;
  // The first call has no buffer and only asks for the size; the second fills a buffer of that
  // size.
  ASSERT_EQ(kcomSuccess, top->getBinary(CVleTable::kPermissionsField, nullptr, &size));
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  ASSERT_EQ(kcomSuccess, top->getBinary(CVleTable::kPermissionsField, bytes.data(), &size));
  CInterfacePtr<IPack> initial;
  int defined = 0;
  ASSERT_EQ(1, set.getInitialChildCategoryPermissions(&defined, &initial));
  // The pack is turned into big-endian form before its bytes are compared, to match what the
  // record holds. The pointer from getPtr is given back with releasePtr once the comparison is
  // done.
  ASSERT_EQ(kcomSuccess, initial->swap(1));
  unsigned expectedSize = 0;
  const unsigned char* expected = nullptr;
  ASSERT_EQ(kcomSuccess, initial->getSize(&expectedSize));
  ASSERT_EQ(kcomSuccess, initial->getPtr(&expected));
  EXPECT_EQ(std::vector<unsigned char>(expected, expected + expectedSize), bytes);
  initial->releasePtr();

  CPermissions read;
  ASSERT_EQ(kcomSuccess, objects->getPermissions(1, &read)) << takeError();
  EXPECT_EQ(1, read.hasPermission(CXString(kUser), CXString("$ModifyItem")));
  CInterfacePtr<IRecord> child = newRecord();
  // Below an existing category the initial permissions come from that category's own child part,
  // "$DeleteItem", and not from object 1.
  ASSERT_EQ(1, database->addInitialCategoryPermissions(category, child)) << takeError();
  EXPECT_EQ(1, entryGrants(child, "$DeleteItem"));
}

TEST_F(VleDatabasePermissionsTest, AnEmptySetRemovesAStoredSetAndStoresNothingWhereThereIsNone) {
  CPermissions empty, stored;
  ASSERT_EQ(1, database->setPermissions(5, empty)) << takeError();
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
  // Storing an empty set where there was none must not even make the "Perm" pack, so the catalog's
  // properties stay as they were.
  EXPECT_FALSE(hasKey(properties, "Perm"_4cc));

  ASSERT_EQ(1, stored.initialize(CXString(), permissionsPack({{kUser, "$ModifyItem"}})));
  ASSERT_EQ(1, database->setPermissions(5, stored)) << takeError();
  categories = nullptr;
  // Closes and opens again, so that the set read afterwards comes from the file. The table is let
  // go first because it belongs to the old object.
  ASSERT_EQ(1, database->close()) << takeError();
  database = open();
  CPermissions read;
  ASSERT_EQ(1, database->getPermissions(5, &read)) << takeError();
  EXPECT_EQ(1, read.hasPermission(CXString(kUser), CXString("$ModifyItem")));

  ASSERT_EQ(1, database->setPermissions(5, empty)) << takeError();
  ASSERT_EQ(1, database->getPermissions(5, &read)) << takeError();
  EXPECT_EQ(0, read.hasPermission(CXString(kUser), CXString("$ModifyItem")));
  properties = nullptr;
  ASSERT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
  CInterfacePtr<IPack> sets;
  // Removing the last set takes out its key, 5, but leaves the "Perm" pack in place, now without
  // it.
  ASSERT_EQ(kcomSuccess, properties->getPack("Perm"_4cc, &sets));
  EXPECT_FALSE(hasKey(sets, 5));
}

// ---- Triggers

constexpr unsigned kTriggersKey = 0xFFFFFFFD;

// A trigger owned by `owner`, told apart by `tag`.
CInterfacePtr<IPack> trigger(const char* owner, int tag) {
  // The owner sits one level down, in "Info", where the catalog reads it to decide whose trigger
  // it is. The tag is for the tests alone.
  CInterfacePtr<IPack> info = recordPack(), made = recordPack();
  EXPECT_EQ(kcomSuccess, info->putString("Ownr"_4cc, CXString(owner)));
  EXPECT_EQ(kcomSuccess, made->putPack("Info"_4cc, info));
  EXPECT_EQ(kcomSuccess, made->putLong("Tag "_4cc, tag));
  return made;
}

// The tags of the triggers of `list`, in key order.
std::vector<int> tagsOf(IPack* list) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  std::vector<int> tags;
  // Walks by index and asks for each key, because the IDs are given out by the catalog and need
  // not be consecutive.
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> one;
    int tag = 0;
    unsigned key = 0;
    EXPECT_EQ(kcomSuccess, list->getIndKey(i, &key));
    EXPECT_EQ(kcomSuccess, list->getPack(key, &one));
    EXPECT_EQ(kcomSuccess, one->getLong("Tag "_4cc, &tag));
    tags.push_back(tag);
  }
  return tags;
}

// The permissions fixture's catalog and users; the manager ("ann") may
// change only his own triggers, the administrator ("bob") any.
class VleDatabaseTriggersTest : public VleDatabasePermissionsTest {
 protected:
  static constexpr const char* kAdministrator = "U:{8}:bob";

  void SetUp() override {
    // The base opens the catalog that `triggers` is taken from, so it runs first. TearDown goes
    // the other way round and drops the interface before the base closes the catalog.
    VleDatabasePermissionsTest::SetUp();
    context.catalogPermissions = {"$ManageCatalogTriggers"};
    administrator.setIUserContext(&administratorContext);
    administratorContext.catalogPermissions = {"$TriggerAdmin"};
    triggers = of<IDatabaseTriggers>(database.get(), IID_IDatabaseTriggers);
  }
  void TearDown() override {
    triggers = nullptr;
    VleDatabasePermissionsTest::TearDown();
  }
  std::vector<int> all(int source = 4) {
    CInterfacePtr<IPack> list;
    EXPECT_EQ(kcomSuccess, triggers->getAllTriggers(source, &list)) << takeError();
    return list ? tagsOf(list) : std::vector<int>{};
  }
  CInterfacePtr<IPack> storedTriggers() {
    CInterfacePtr<IPack> properties, stored;
    EXPECT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
    // Gives an empty pointer while the catalog has no trigger item. After the last trigger is
    // removed the item still exists, so the result is then a pack without the source's key.
    if (hasKey(properties, kTriggersKey)) {
      EXPECT_EQ(kcomSuccess, properties->getPack(kTriggersKey, &stored));
    }
    return stored;
  }

  CInterfacePtr<IDatabaseTriggers> triggers;
  FakeUserContext administratorContext{kAdministrator};
  FakeUserInfo administrator;
};

// The tables ask whether the catalog keeps any trigger before they fire
// those of an added record: the answer follows the lists.
TEST_F(VleDatabaseTriggersTest, TheFirstTriggerMakesTheSourceKeyAndTheLastOneRemovedDropsItButNotTheItem) {
  EXPECT_FALSE(storedTriggers());
  EXPECT_EQ(0, database->hasCatalogTriggers());
  unsigned id = 0;
  // Source 6 is kept under "Cats". The other source key must not appear, so a key is made only for
  // the source that gets a trigger.
  ASSERT_EQ(kcomSuccess, triggers->installTrigger(6, trigger(kUser, 1), &id)) << takeError();
  CInterfacePtr<IPack> stored = storedTriggers();
  ASSERT_TRUE(stored);
  EXPECT_TRUE(hasKey(stored, "Cats"_4cc));
  EXPECT_FALSE(hasKey(stored, "Recs"_4cc));
  EXPECT_EQ(std::vector<int>{1}, all(6));
  EXPECT_EQ(1, database->hasCatalogTriggers());

  categories = nullptr;
  ASSERT_EQ(1, database->close()) << takeError();
  database = open();
  // The interface is fetched anew because the old pointer still belongs to the object that was
  // closed.
  triggers = of<IDatabaseTriggers>(database.get(), IID_IDatabaseTriggers);
  EXPECT_EQ(std::vector<int>{1}, all(6)) << "stored with the catalog";
  EXPECT_EQ(1, database->hasCatalogTriggers());
  ASSERT_EQ(kcomSuccess, triggers->removeTriggerByID(6, id)) << takeError();
  stored = storedTriggers();
  ASSERT_TRUE(stored);
  EXPECT_FALSE(hasKey(stored, "Cats"_4cc));
  EXPECT_TRUE(all(6).empty());
  EXPECT_EQ(0, database->hasCatalogTriggers());
  // Emptying the list and asking for it again are ordinary cases and must not leave an error
  // pending.
  EXPECT_EQ(0u, takeError());
}

TEST_F(VleDatabaseTriggersTest, AManagerSeesAndChangesOnlyHisOwnTriggers) {
  unsigned foreign = 0, own = 0;
  {
    SessionScope current(&administrator);
    ASSERT_EQ(kcomSuccess, triggers->installTrigger(4, trigger(kAdministrator, 1), &foreign)) << takeError();
  }
  SessionScope current(&user);
  ASSERT_EQ(kcomSuccess, triggers->installTrigger(4, trigger(kUser, 2), &own)) << takeError();
  CInterfacePtr<IPack> visible;
  ASSERT_EQ(kcomSuccess, triggers->getTriggers(4, &visible)) << takeError();
  // getTriggers filters by owner, while getAllTriggers, used by all(), shows every trigger. The
  // test needs both, the second to see that the foreign one is untouched.
  EXPECT_EQ(std::vector<int>{2}, tagsOf(visible));

  // All three calls on the foreign trigger report success but change nothing: the tags are still 1
  // and 2, and tag 3 was not stored. The caller can't tell from the result that the trigger was
  // left alone.
  EXPECT_EQ(kcomSuccess, triggers->removeTriggerByID(4, foreign)) << takeError();
  EXPECT_EQ(kcomSuccess, triggers->removeTrigger(4, trigger(kAdministrator, 1))) << takeError();
  EXPECT_EQ(kcomSuccess, triggers->saveTrigger(4, int(foreign), trigger(kUser, 3))) << takeError();
  EXPECT_EQ((std::vector<int>{1, 2}), all());
  EXPECT_EQ(kcomSuccess, triggers->saveTrigger(4, int(own), trigger(kUser, 4))) << takeError();
  EXPECT_EQ((std::vector<int>{1, 4}), all());
  // This removal has no ID to go by and finds the trigger by the pack given, which is built with
  // the same owner and tag as the one saved last.
  EXPECT_EQ(kcomSuccess, triggers->removeTrigger(4, trigger(kUser, 4))) << takeError();
  EXPECT_EQ(std::vector<int>{1}, all());
}

TEST_F(VleDatabaseTriggersTest, AnUnknownSourceIsErrorSixAndAChangeWithoutThePermissionIs3006) {
  const std::vector<std::pair<const char*, std::function<tResultCode(int)>>> operations = {
      {"install", [&](int source) { return triggers->installTrigger(source, trigger(kUser, 1), nullptr); }},
      {"remove", [&](int source) { return triggers->removeTrigger(source, trigger(kUser, 1)); }},
      {"remove by ID", [&](int source) { return triggers->removeTriggerByID(source, 1); }},
      {"save", [&](int source) { return triggers->saveTrigger(source, 1, trigger(kUser, 1)); }},
      {"get",
       [&](int source) {
         CInterfacePtr<IPack> list;
         return triggers->getTriggers(source, &list);
       }},
      {"get all",
       [&](int source) {
         CInterfacePtr<IPack> list;
         return triggers->getAllTriggers(source, &list);
       }},
  };
  for (const auto& [name, operation] : operations) {
    // Source 3 doesn't exist, and no user is current, so permissions play no part in this first
    // round. The reading calls must refuse the source too.
    EXPECT_EQ(kcomFailure, operation(3)) << name;
    EXPECT_EQ(unsigned(kdbeErrUnknownTriggerSource), takeError()) << name;
  }
  context.catalogPermissions.clear();
  SessionScope current(&user);
  for (const auto& [name, operation] : operations) {
    // The names decide what is expected: those starting with "get" only read and succeed on the
    // known source 2 without any right. The four others are refused, and the error names the
    // missing permission.
    const bool changes = std::string(name).rfind("get", 0) != 0;
    EXPECT_EQ(changes ? kcomFailure : kcomSuccess, operation(2)) << name;
    if (changes) {
      EXPECT_EQ("$ManageCatalogTriggers", pendingErrorParam()) << name;
      EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << name;
    }
  }
}

TEST_F(VleDatabaseTriggersTest, ASaveIntoAReadOnlyCatalogIsRefusedAndChangesNothing) {
  unsigned id = 0;
  ASSERT_EQ(kcomSuccess, triggers->installTrigger(2, trigger(kUser, 1), &id)) << takeError();
  // The trigger is installed while the catalog can still be written, so the refused save has an
  // existing one to leave alone. Afterwards its tag is still 1 and not 2.
  ASSERT_EQ(1, database->setReadOnly());
  EXPECT_EQ(kcomFailure, triggers->saveTrigger(2, int(id), trigger(kUser, 2)));
  EXPECT_EQ(unsigned(kdbeErrReadOnly), takeError());
  EXPECT_EQ(std::vector<int>{1}, all(2));
}

}  // namespace
