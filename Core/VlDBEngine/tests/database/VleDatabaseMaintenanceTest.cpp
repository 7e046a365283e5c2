// Maintenance of real catalogs through the catalog database object
// (VleDatabaseObject.h): compress, migrate, repair and rebuild, and the
// rebuild frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "database/CatalogObjectTestSupport.h"
#include "schema/DBMasterTable.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IRecord.h"
#include "common/EngineStrings.h"
#include "IStringListTable.h"
#include "storage/MaintenanceTestSupport.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "intf_ICatalogPropertiesListener.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"

namespace {

// The rebuild test puts "Rebuilt" under this key in the "Prefs" record it hands over, and
// getName() must then answer with it, both during the rebuild and after a reopen.
constexpr unsigned kDatabaseNameKey = "DBNA"_4cc;

// A failing creation is recorded as a test failure without ending the test, since only a void
// function may use the ASSERT macros.
CInterfacePtr<IPack> recPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// The module text `id`, as a progress object shows it.
std::string captionOf(unsigned id) { return utf8Of(dbeModuleString(id)); }

// Binary mode keeps the bytes as they lie on disk, so two results can be compared exactly. A path
// that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes down what the catalog tells about its accessibility
// ("accessible 0"); `onEvent` runs inside each.
class AccessibilityLog : public ICatalogPropertiesListener, public ListenerEventNotes {
 public:
  // Hands out `this` unadjusted as a void pointer, which relies on the listener interface lying at
  // the start of the object. Any other interface ID sets `out` to null and answers
  // kcomNoInterface.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_ICatalogPropertiesListener || iid == IID_IUnknown ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The log is a member of the test, so its lifetime does not hang on references: AddRef and
  // Release answer a constant and nothing is ever deleted here.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  // The other three notifications are accepted but not written down, so that the expected lists
  // hold accessibility changes alone.
  tResultCode catalogNameChanged(long long, int32, CXString) override { return kcomSuccess; }
  tResultCode catalogPropertiesChanged(long long, int32) override { return kcomSuccess; }
  tResultCode catalogIsDamaged(long long, int32) override { return kcomSuccess; }
  tResultCode catalogAccessibilityHasChanged(long long, int32, int32 accessible) override {
    return note("accessible " + std::to_string(accessible));
  }
};

// The mirror module the settings name; the test handler answers for any.
constexpr _GUID kMirrorModule = {0x5B1D2A40, 0x7C3E, 0x4F21, {0x9A, 0x6D, 0x10, 0x2E, 0x3B, 0x4C, 0x5D, 0x6E}};

class VleDatabaseMaintenanceTest : public MaintainedCatalogTest {
 protected:
  void listen() override {
    // Two result conventions meet in these tests: the catalog object's own methods answer 1 for
    // success and 0 for failure, while the interface methods answer kcomSuccess. The expected
    // value has to match the kind of call. takeError() supplies the engine's error for the
    // message, and is also used to consume an error a test provoked on purpose.
    ASSERT_EQ(1, database->registerUpdateInterface(IID_ICatalogPropertiesListener, &accessibility)) << takeError();
    // The clock stands still at 0.0, so whatever the database reads from it sees no time pass and
    // the captions collected do not depend on the speed of the machine.
    database->setProgressClock([] { return 0.0; });
  }
  // Must name the same interface and the same object as listen() did. A test that drops the
  // database object calls this first and listen() again on the new one.
  void stopListening() override {
    database->unregisterUpdateInterface(IID_ICatalogPropertiesListener, &accessibility);
  }

  // Compress, migrate, repair and rebuild are called through this interface. It is fetched anew
  // for each call and released at the end of the statement, so no leftover reference stands in the
  // way of closing or replacing the database object.
  CInterfacePtr<IDatabase> part() { return interfaceOf<IDatabase>(database.get(), IID_IDatabase); }
  // Callers use the result at once, without a null check, so the table has to exist; a failed
  // lookup is recorded here first.
  CInterfacePtr<ITable> table(const char* name) {
    CInterfacePtr<ITable> found;
    EXPECT_EQ(1, database->getTable(name, &found)) << takeError();
    return found;
  }
  // A record table "Extra" with an int32 field 1 and a text field 2, both
  // with indexing 0x3. The table refuses a content index of an integer:
  // the master table holds it as a catalog written before that does.
  void addExtra() {
    CInterfacePtr<ITable> extra;
    ASSERT_EQ(1, database->createTableWithFieldProperties("Extra", &extra)) << takeError();
    ASSERT_EQ(kcomSuccess, extra->createField(1, "Count", tFieldType{2, ""})) << takeError();
    ASSERT_EQ(kcomSuccess, extra->createField(2, "Text", tFieldType{0, ""})) << takeError();
    // The refusal is part of the check, and reading error 8010 right after it keeps that error
    // from showing up in the message of a later step.
    EXPECT_NE(kcomSuccess, extra->setIndexing(1, 0x3));
    EXPECT_EQ(8010u, takeError());
    CInterfacePtr<IMasterTable> master = interfaceOf<IMasterTable>(database.get(), IID_IMasterTable);
    // Going to the master table directly gets round the check that setIndexing() makes, which is
    // how integer field 1 ends up with 0x3 and gives the rebuild something to correct.
    ASSERT_EQ(kcomSuccess, master->setSimpleIndexing("Extra", 1, 0x3)) << takeError();
    ASSERT_EQ(kcomSuccess, extra->setIndexing(2, 0x3)) << takeError();
  }
  unsigned indexing(const char* name, unsigned field) {
    // 99 is none of the values the tests expect, so a call that fails to fill it in cannot pass
    // for 0x1 or 0x3.
    unsigned flags = 99;
    EXPECT_EQ(kcomSuccess, table(name)->getIndexing(field, &flags)) << takeError();
    return flags;
  }
  int damaged() {
    // Starts at -1 so that an unanswered query differs from both "damaged" (1) and "not damaged"
    // (0).
    int flag = -1;
    EXPECT_EQ(1, database->isDamaged(&flag));
    return flag;
  }

  // As a member of the derived class this is destroyed before the members of the base class, the
  // database among them. The listener therefore has to be unregistered before the test object
  // goes.
  AccessibilityLog accessibility;
};

// ---- Compress

TEST_F(VleDatabaseMaintenanceTest, CompressKeepsEveryRecordRefusesOtherWorkMeanwhileAndGivesSpaceBack) {
  // The names are long so that the deletions free a noticeable amount: the loop removes the second
  // and third asset, 80,000 characters of names, and leaves the first.
  const std::vector<std::string> names(3, std::string(40000, 'x'));
  const std::vector<int> ids = addAssets(database.get(), names);
  for (size_t index = 1; index < ids.size(); ++index) {
    ASSERT_EQ(kcomSuccess, table("AssetRecords")->deleteRecord(ids[index])) << takeError();
  }
  const std::map<int, std::string> kept = assetNames(database.get());
  ASSERT_EQ(1u, kept.size());
  unsigned reclaimable = 0, free = 0;
  ASSERT_EQ(1, database->getDiskUsage(&reclaimable, &free)) << takeError();
  // Without this precondition the final check for 0 reclaimable bytes would also pass if compress
  // did nothing.
  ASSERT_LT(0u, reclaimable);
  unsigned meanwhile = 0;
  // Runs inside each notification, hence in the middle of compress. An error is taken only when
  // canCompress() fails, so a later call that succeeds does not overwrite what an earlier refusal
  // left in `meanwhile`.
  accessibility.onEvent = [&] {
    int can = 0;
    if (!database->canCompress(&can)) meanwhile = takeError();
  };
  TestProgress progress;
  ASSERT_EQ(kcomSuccess, part()->compress(&progress)) << takeError();
  // The callback refers to locals of this test body, while the log outlives them; it is removed
  // before any later notification could run it.
  accessibility.onEvent = nullptr;
  EXPECT_EQ(unsigned(kdbeErrCompressing), meanwhile);
  EXPECT_EQ((std::vector<std::string>{"accessible 0", "accessible 1"}), accessibility.take());
  EXPECT_EQ(captionOf(kdbeStrCompressingCatalog), progress.captions.at(0));
  EXPECT_EQ(kept, assetNames(database.get()));
  ASSERT_EQ(1, database->getDiskUsage(&reclaimable, &free)) << takeError();
  EXPECT_EQ(0u, reclaimable);
}

TEST_F(VleDatabaseMaintenanceTest, ACancelledCompressFailsAndGivesTheCatalogBack) {
  addAssets(database.get(), {"One", "Two"});
  TestProgress progress;
  // Set before the work starts, so compress finds the cancel request the first time it asks.
  progress.canceled = 1;
  EXPECT_EQ(kcomFailure, part()->compress(&progress));
  EXPECT_EQ(unsigned(kdbeErrCanceled), takeError());
  EXPECT_EQ((std::vector<std::string>{"accessible 0", "accessible 1"}), accessibility.take());
  int can = 0;
  // The return value is what matters here: 1 means that the catalog answers again and is no longer
  // under maintenance, whatever `can` says.
  EXPECT_EQ(1, database->canCompress(&can)) << takeError();
  EXPECT_EQ(2u, assetNames(database.get()).size());
}

// ---- Migrate

TEST_F(VleDatabaseMaintenanceTest, MigrateOfTheCurrentFormatSucceedsAndChangesNothing) {
  addAssets(database.get(), {"One"});
  int can = -1;
  // The call and its answer are separate: 1 says the question could be answered, and `can` then
  // says 0, nothing to migrate.
  ASSERT_EQ(1, database->canMigrate(&can)) << takeError();
  EXPECT_EQ(0, can);
  const std::string before = fileBytes(catalog);
  EXPECT_EQ(kcomSuccess, part()->migrate(nullptr)) << takeError();
  EXPECT_EQ(before, fileBytes(catalog));
}

// ---- Repair and rebuild

TEST_F(VleDatabaseMaintenanceTest, ACatalogDamagedOnlyInItsTreeIsRepairedWithoutTouchingFileOrTables) {
  addCategories(database.get(), {"Kept"});
  // The last two arguments tell the kinds of damage apart: with 0, 1 the repair below goes through
  // the category steps only, while the next test passes 1, 0 and gets the table steps as well.
  ASSERT_EQ(1, database->notifyDBDamaged(__FILE__, __LINE__, 0, 1));
  ASSERT_EQ(1, damaged());
  TestProgress progress;
  ASSERT_EQ(kcomSuccess, part()->repair(&progress)) << takeError();
  EXPECT_EQ(0, damaged());
  // The comparison is exact, so it also proves what did not run: the captions for repairing tables
  // and converting records, which the full repair shows between the first and the second of these,
  // do not occur.
  EXPECT_EQ((std::vector<std::string>{captionOf(kdbeStrRepairingCatalog), captionOf(kdbeStrReadingCategoryParents),
                                      captionOf(kdbeStrMendingCategoryParents),
                                      captionOf(kdbeStrRebuildingCategoryTree)}),
            progress.captions);
  EXPECT_EQ((std::vector<std::string>{"accessible 0", "accessible 1"}), accessibility.take());
  unsigned count = 0;
  EXPECT_EQ(1, database->countCategories(&count)) << takeError();
  EXPECT_EQ(1u, count);
}

TEST_F(VleDatabaseMaintenanceTest, ADamagedCatalogIsRepairedTableByTableKeepingItsRecords) {
  addAssets(database.get(), {"One", "Two"});
  // Taken before the damage is reported, this map of IDs and names shows afterwards that records
  // kept their numbers as well as their texts.
  const std::map<int, std::string> before = assetNames(database.get());
  ASSERT_EQ(1, database->notifyDBDamaged(__FILE__, __LINE__, 1, 0));
  TestProgress progress;
  ASSERT_EQ(kcomSuccess, part()->repair(&progress)) << takeError();
  EXPECT_EQ(0, damaged());
  EXPECT_EQ((std::vector<std::string>{captionOf(kdbeStrRepairingCatalog), captionOf(kdbeStrRepairingTables),
                                      captionOf(kdbeStrConvertingRecords), captionOf(kdbeStrReadingCategoryParents),
                                      captionOf(kdbeStrMendingCategoryParents),
                                      captionOf(kdbeStrRebuildingCategoryTree)}),
            progress.captions);
  EXPECT_EQ(before, assetNames(database.get()));
  CXString name;
  EXPECT_EQ(1, database->getName(&name)) << takeError();
  EXPECT_EQ("Catalog", name.getUTF8String());
}

// A catalog that a process left changed without a clean close opens
// damaged, without its tables; the repair brings them back.
TEST_F(VleDatabaseMaintenanceTest, ACatalogLeftDirtyOpensWithoutItsTablesUntilARepair) {
  addAssets(database.get(), {"One", "Two"});
  const std::map<int, std::string> before = assetNames(database.get());
  // The listener is tied to this database object, which is about to go. The order is unregister,
  // close, then release, so that the other process finds the file free.
  stopListening();
  ASSERT_EQ(1, database->close()) << takeError();
  database.reset();
  std::string output;
  runProbe({"dirty-kill", catalog}, &output);
  // Makes sure that the other process really got as far as changing the catalog; otherwise the
  // damage expected below would have no cause.
  ASSERT_EQ("written\n", output);
  database = openCatalogAt(catalog);
  ASSERT_TRUE(database);
  listen();
  ASSERT_EQ(1, damaged());
  CInterfacePtr<ITable> records;
  EXPECT_EQ(0, database->getTable("AssetRecords", &records));
  takeError();
  ASSERT_EQ(kcomSuccess, part()->repair(nullptr)) << takeError();
  EXPECT_EQ(0, damaged());
  EXPECT_EQ(before, assetNames(database.get()));
  // Opens the file once more with a fresh object, to show that the repaired state was stored and
  // not merely held in memory.
  reopenAs(new CVleDatabaseObject);
  EXPECT_EQ(0, damaged());
  EXPECT_EQ(before, assetNames(database.get()));
}

TEST_F(VleDatabaseMaintenanceTest, RepairTakesTextIndexingFromOtherFieldsAndMakesMissingStringLists) {
  addExtra();
  CInterfacePtr<ITable> extra = table("Extra");
  // The field type names the string list "Choices", which the next step deletes, leaving the field
  // referring to a list that is gone.
  ASSERT_EQ(kcomSuccess, extra->createField(3, "Choice", tFieldType{7, "Choices"})) << takeError();
  {
    // The scope limits the silence to the deletion. Its result is not looked at, because the
    // failing lookup just after proves that the list is gone.
    const CuerSilentScope silent;
    database->deleteTable("Choices");
  }
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(0, database->getStringListTable("Choices", &list));
  takeError();
  // Calls rebuild() rather than repair(), with null for the progress object, which is accepted.
  ASSERT_EQ(kcomSuccess, part()->rebuild(nullptr)) << takeError();
  // Field 1 holds an integer, so 0x3 loses the 0x2 part and 0x1 remains. Field 2 is text and keeps
  // 0x3, which shows that only unsuitable fields are changed.
  EXPECT_EQ(0x1u, indexing("Extra", 1));
  EXPECT_EQ(0x3u, indexing("Extra", 2));
  EXPECT_EQ(1, database->getStringListTable("Choices", &list)) << takeError();
}

TEST_F(VleDatabaseMaintenanceTest, ARepairedCatalogNoLongerFeedsItsMirror) {
  CStartStopMirrorHandler mirror;
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
  // The packs are nested from the inside out: each is filled before it is put into the next, so
  // the result is the same whether putPack() copies or keeps a reference.
  CInterfacePtr<IPack> mirroring = newRecordPack(), configuration = newRecordPack();
  configuration->putString("Host"_4cc, "mirror.example");
  mirroring->putLong("UseM"_4cc, 1);
  mirroring->putGUID("MMod"_4cc, kMirrorModule);
  mirroring->putPack("MCnf"_4cc, configuration);
  properties->putPack("Mirr"_4cc, mirroring);
  ASSERT_EQ(1, database->setCatalogProperties(properties)) << takeError();
  // What the initial mirroring noted on the way (tables it does not send).
  takeError();
  EXPECT_EQ((std::vector<std::string>{"start 1", "prepared 1"}), mirror.take());

  ASSERT_EQ(kcomSuccess, part()->repair(nullptr)) << takeError();
  const std::vector<std::string> requests = mirror.take();
  ASSERT_FALSE(requests.empty());
  // rfind with position 0 is a starts-with test, so the last request may be a stop with any flag.
  EXPECT_EQ(0u, requests.back().rfind("stop", 0)) << requests.back();
  // The old references are let go so that the check below looks at packs read after the repair,
  // not at those this test filled itself.
  properties = nullptr;
  mirroring = nullptr;
  ASSERT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
  ASSERT_EQ(kcomSuccess, properties->getPack("Mirr"_4cc, &mirroring)) << takeError();
  int use = -1;
  EXPECT_EQ(kcomSuccess, mirroring->getLong("UseM"_4cc, &use));
  // The repair leaves the 'Mirr' pack in the properties and only turns 'UseM' to 0.
  EXPECT_EQ(0, use);
}

// In a server process a repair reads the mirroring state first: a catalog
// that feeds no mirror is repaired in place, and a rebuild never asks.
TEST_F(VleDatabaseMaintenanceTest, ARepairInAServerProcessOfACatalogWithoutMirrorIsRepairedInPlace) {
  // Lasts until forgetProduct(), so it covers both the repair and the rebuild below.
  setProduct("Server", true);
  EXPECT_EQ(kcomSuccess, part()->repair(nullptr)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"accessible 0", "accessible 1"}), accessibility.take());
  EXPECT_EQ(kcomSuccess, part()->rebuild(nullptr)) << takeError();
  forgetProduct();
  int can = 0;
  EXPECT_EQ(1, database->canCompress(&can)) << takeError();
}

// Tests the protocol of a rebuild: take the write lock, call beginRebuild(), hand over each table
// between beginTable() and endTable(), call endRebuild() and release the lock. Master-table
// entries come first, because the records that follow need their table to exist.
class VleDatabaseRebuildFrameTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    database = layoutCatalog(catalog);
    ASSERT_TRUE(database);
    rebuild = interfaceOf<IDBRebuild>(database.get(), IID_IDBRebuild);
  }
  void TearDown() override {
    // The interface belongs to the database object, so it is released before the close. The check
    // for null covers a test that has already dropped the database or a SetUp that did not get
    // that far.
    rebuild = nullptr;
    if (database) {
      EXPECT_EQ(1, database->close()) << takeError();
    }
  }

  // The master-table entries of the tables `names` of a new catalog with
  // the default layout, as a mirror keeps them.
  std::vector<CInterfacePtr<IPack>> layoutEntries(const std::vector<const char*>& names) {
    // Uses a second catalog beside the one under test. It is closed at once, so that its master
    // table can be read straight from the physical file.
    const std::string path = folder.path("Layout.vkf");
    EXPECT_EQ(1, layoutCatalog(path)->close()) << takeError();
    tPhysicalFile file = newFile();
    EXPECT_EQ(1, file->open(fileRefFor(path), nullptr)) << takeError();
    CInterfacePtr<IPhysicalFile> physical = interfaceOf<IPhysicalFile>(file.get(), IID_IPhysicalFile);
    CDBMasterTable master(nullptr, physical);
    int damaged = 0;
    EXPECT_EQ(1, master.load(&damaged)) << takeError();
    std::map<std::string, CInterfacePtr<IPack>> byName;
    int count = 0;
    EXPECT_EQ(1, master.countTables(&count)) << takeError();
    for (int index = 0; index < count; ++index) {
      CXString name;
      CInterfacePtr<IPack> entry;
      EXPECT_EQ(1, master.getIndTableName(index, &name)) << takeError();
      EXPECT_EQ(1, master.getIndRecord(unsigned(index), &entry)) << takeError();
      byName[name.getUTF8String()] = entry;
    }
    std::vector<CInterfacePtr<IPack>> entries;
    // The entries come back in the order asked for, not in that of the file. A name the layout
    // does not have yields a null entry, since the lookup inserts an empty one.
    for (const char* name : names) entries.push_back(byName[name]);
    return entries;
  }
  // Adds the tables `names` as a rebuild hands them over.
  void addTables(const std::vector<const char*>& names) {
    const std::vector<CInterfacePtr<IPack>> entries = layoutEntries(names);
    // The announced number must match the entries that follow: two names mean a count of 2 and two
    // calls of addTableEntry().
    ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMasterTableEntry, "", unsigned(names.size()))) << takeError();
    for (size_t index = 0; index < names.size(); ++index) {
      ASSERT_EQ(kcomSuccess, rebuild->addTableEntry(names[index], entries[index])) << takeError();
    }
    ASSERT_EQ(kcomSuccess, rebuild->endTable());
  }
  // Looks the field ID up in the current catalog instead of assuming a number, so "AssetRecords"
  // must exist: during a rebuild this works only after addTables().
  unsigned nameField() {
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(1, database->getByGlobalID("AssetRecords", g_fidRecordName, &id, &found)) << takeError();
    return id;
  }

  tCatalogObject database;
  // Declared after `database` and therefore destroyed before it, so the interface never outlives
  // the object it came from.
  CInterfacePtr<IDBRebuild> rebuild;
};

TEST_F(VleDatabaseRebuildFrameTest, EmptiesTheCatalogUnderMaintenanceAndTakesItsTablesBackOneByOne) {
  addAssets(database.get(), {"Old"});
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->beginRebuild()) << takeError();
  CStdSet<CXString> names;
  EXPECT_EQ(1, database->getAllTableNames(&names)) << takeError();
  EXPECT_TRUE(names.isEmpty());
  CInterfacePtr<ITablePrivate> table;
  EXPECT_EQ(0, database->getIndTable(0, &table));
  takeError();
  int can = 0;
  // While the rebuild runs, other work is refused with kdbeErrRepairing, whereas compress gives
  // kdbeErrCompressing.
  EXPECT_EQ(0, database->canCompress(&can));
  EXPECT_EQ(unsigned(kdbeErrRepairing), takeError());

  addTables({"AssetRecords", "Categories"});
  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorMiscTableEntry, "", 1)) << takeError();
  CInterfacePtr<IPack> prefs = recPack();
  prefs->putString("RcNm"_4cc, "Prefs");
  prefs->putString(kDatabaseNameKey, "Rebuilt");
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry("Prefs", prefs)) << takeError();
  ASSERT_EQ(kcomSuccess, rebuild->endTable());
  CXString name;
  ASSERT_EQ(1, database->getName(&name)) << takeError();
  EXPECT_EQ("Rebuilt", name.getUTF8String());
  ASSERT_EQ(kcomSuccess, rebuild->beginTable(kMirrorRecord, "AssetRecords", 1)) << takeError();
  CInterfacePtr<IPack> record = recPack();
  record->putString(nameField(), "Seven");
  // The record is handed over with its ID. It has to come back under 7 after the reopen, not under
  // a number newly assigned.
  ASSERT_EQ(kcomSuccess, rebuild->addTableEntry(7, record)) << takeError();
  ASSERT_EQ(kcomSuccess, rebuild->endTable());
  // The table rebuilt is let go: records after its end go nowhere.
  EXPECT_EQ(kcomFailure, rebuild->addTableEntry(8, record));
  takeError();
  ASSERT_EQ(1, database->endRebuild()) << takeError();
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(1, database->canCompress(&can)) << takeError();

  ASSERT_EQ(1, database->close()) << takeError();
  // From here on the checks read what was stored in the file. Two tables and one record also show
  // that neither "Old" nor the refused record 8 was kept.
  database = openCatalogAt(catalog);
  ASSERT_TRUE(database);
  ASSERT_EQ(1, database->getName(&name)) << takeError();
  EXPECT_EQ("Rebuilt", name.getUTF8String());
  names.clear();
  EXPECT_EQ(1, database->getAllTableNames(&names)) << takeError();
  EXPECT_EQ(2u, names.size());
  EXPECT_TRUE(names.contains("AssetRecords") && names.contains("Categories"));
  CInterfacePtr<ITable> assets;
  ASSERT_EQ(1, database->getTable("AssetRecords", &assets)) << takeError();
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, assets->countRecords(-2, &count));
  EXPECT_EQ(1u, count);
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, assets->getRecord(7, nullptr, &stored)) << takeError();
  CXString text;
  ASSERT_EQ(kcomSuccess, stored->getString(nameField(), &text));
  EXPECT_EQ("Seven", text.getUTF8String());
}

// What a table or an earlier removal leaves behind must not survive: the
// rebuilt file holds its new files only, numbered without gaps.
TEST_F(VleDatabaseRebuildFrameTest, RemovesEveryLogicalFileSoThatOnlyTheNewOnesRemain) {
  addAssets(database.get(), {"Gone"});
  addCategories(database.get(), {"Gone"});
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->beginRebuild()) << takeError();
  addTables({"AssetRecords", "Categories"});
  ASSERT_EQ(1, database->endRebuild()) << takeError();
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  ASSERT_EQ(1, database->close()) << takeError();
  database.reset();

  tPhysicalFile file = openCatalog();
  int count = 0;
  ASSERT_EQ(1, file->countLogicalFiles(&count));
  int highest = 0;
  for (int lf = 1; lf < 4090; ++lf) {
    int isFree = 1;
    ASSERT_EQ(1, file->isLFileFree(lf, &isFree));
    if (!isFree) highest = lf;
  }
  // Logical files count from 0, so without gaps the highest number in use is one below the count:
  // six files are 0 to 5. A leftover gap would push `highest` above that.
  EXPECT_EQ(count - 1, highest);
}

TEST_F(VleDatabaseRebuildFrameTest, EndFailsWithoutCategoriesButLeavesMaintenance) {
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->beginRebuild()) << takeError();
  addTables({"AssetRecords"});
  EXPECT_EQ(0, database->endRebuild());
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  // The write lock is still held after a failed endRebuild(), so it has to be released here as
  // after a successful one.
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  int can = 0;
  EXPECT_EQ(1, database->canCompress(&can)) << takeError();
}

}  // namespace
