// The migration of a record table to its catalog's current format, the
// copy of another table's records and the initial mirroring (VleTable.h)
// on real catalogs of older format versions; the copy's source is a
// scripted table, so that adds can be made to fail.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CPermissions.h"
#include "ModuleIdentity.h"
#include "storage/PagedFileTestSupport.h"
#include "tables/RecordTableTestSupport.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "oslSystemLog.h"
#include "uscProgress.h"

namespace {

// Drives a table's bulk operations and compares what is left in the table, the log, the progress
// object and the mirror with the expected outcome. useCatalog() replaces the fixture's table with
// an empty one in a catalog of a chosen format, which also lets a test run several cases in a
// loop. Migration tests fill that table with add() and then upgrade file and table; copy tests
// feed it from a ScriptedSource, where a repeated ID provokes a failed add. Mirroring tests switch
// the database's mirrored flag on and look at the calls that reach the fake handler.
constexpr unsigned kTitle = 1;
constexpr unsigned kConvertingRecords = 9011;

// The texts that the system log receives while a copy runs.
std::mutex g_reportsMutex;
// Global because the log takes a plain function without a context argument. Only one
// ReportCollector can be in use at a time, as they would share this list.
std::vector<std::string> g_reports;

void collectReport(unsigned long, const CXString* text) {
  std::lock_guard<std::mutex> guard(g_reportsMutex);
  // A report without text still counts as one, as an empty string.
  g_reports.push_back(text ? text->getCharBuf() : "");
}

// Collects the system log's texts for its lifetime.
class ReportCollector {
 public:
  ReportCollector() {
    std::lock_guard<std::mutex> guard(g_reportsMutex);
    // Clears the list before the callback is installed, so that reports collected for an earlier
    // case do not count in this one.
    g_reports.clear();
    oslInit(collectReport);
  }
  ~ReportCollector() { oslInit(nullptr); }
  // The copy's own reports, which name the table and the record (the
  // failed write itself is reported too).
  std::vector<std::string> copyReports() {
    std::lock_guard<std::mutex> guard(g_reportsMutex);
    std::vector<std::string> out;
    for (const std::string& text : g_reports) {
      // Matches reports about record 4 of "Photos" only, so a copy test has to use 4 as the ID it
      // repeats; a duplicate of another ID would go uncounted.
      if (text.find("(Photos, 4)") != std::string::npos) out.push_back(text);
    }
    return out;
  }
};

// Counts the calls of addValue besides what TestProgress records.
class CountingProgress : public TestProgress {
 public:
  // Forwards to the base class after counting, so position and maximum stay as TestProgress keeps
  // them and can be checked beside the number of calls.
  tResultCode addValue(unsigned long long amount) override {
    ++addValueCalls;
    return TestProgress::addValue(amount);
  }
  int addValueCalls = 0;
};

// A source table that hands out the records of `ids` in order (each with
// its ID as title), and how often it was read.
class ScriptedSource : public ITablePrivate, public ITableBrowsing {
 public:
  explicit ScriptedSource(std::vector<int> ids) : m_ids(std::move(ids)) {}

  // The two interfaces are separate bases, so each needs its own cast, and IUnknown is answered
  // through ITablePrivate. No reference is counted: the source lives on the test's stack and has
  // to outlast the copy.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_ITablePrivate || iid == IID_IUnknown) {
      *out = static_cast<ITablePrivate*>(this);
    } else if (iid == IID_ITableBrowsing) {
      *out = static_cast<ITableBrowsing*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode countRecords_alreadyLocked(int, unsigned* count) override {
    *count = unsigned(m_ids.size());
    return kcomSuccess;
  }
  // The cursor is the index of the next ID to hand out, so starting over is setting it to 0 and
  // reading on.
  tResultCode getFirstRecord(unsigned* cursor, IRecord** record) override {
    *cursor = 0;
    return getNextRecord(cursor, record);
  }
  tResultCode getNextRecord(unsigned* cursor, IRecord** record) override {
    // Counted before the end check, so even an attempt to read past the last ID shows up. A count
    // of 0 therefore proves that no record was asked for.
    ++reads;
    *record = nullptr;
    // The end is reported as a failure with a null record. An empty list gives this on the very
    // first read.
    if (*cursor >= m_ids.size()) return kcomFailure;
    // The cursor moves on before the record is built, so a failure further down does not make the
    // next call repeat the same ID.
    const int id = m_ids[(*cursor)++];
    CInterfacePtr<IRecord> made;
    // The record carries its ID as well as the title, which lets the copy keep the source's IDs
    // and makes a repeated one collide in the target.
    if (comFailed(createRecordInstance(&made)) || comFailed(made->putString(kTitle, std::to_string(id).c_str())) ||
        comFailed(made->setID(id))) {
      return kcomFailure;
    }
    *record = made.detach();
    return kcomSuccess;
  }

// Supplies the pure virtual methods that the copy is not expected to use. They return an error
// instead of pretending to work, so a copy that starts to depend on one of them gets no made-up
// result.
#define SCRIPTED_SOURCE_UNUSED(name, parameters, arguments) \
  tResultCode name parameters override { return kcomNotImplemented; }
  SCRIPTED_SOURCE_UNUSED(close, (), ())
  SCRIPTED_SOURCE_UNUSED(remove, (), ())
  SCRIPTED_SOURCE_UNUSED(cloneFrom_alreadyLocked, (ITablePrivate*), ())
  SCRIPTED_SOURCE_UNUSED(copyFrom_alreadyLocked, (ITablePrivate*, IProgress*, int*), ())
  SCRIPTED_SOURCE_UNUSED(getName_alreadyLocked, (CXString*), ())
  SCRIPTED_SOURCE_UNUSED(getName, (CXString*), ())
  SCRIPTED_SOURCE_UNUSED(getType_alreadyLocked, (unsigned char*), ())
  SCRIPTED_SOURCE_UNUSED(repair_alreadyLocked, (IProgress*, int*), ())
  SCRIPTED_SOURCE_UNUSED(compress_alreadyLocked, (IProgress*, int*), ())
  SCRIPTED_SOURCE_UNUSED(compressionWouldReclaim_alreadyLocked, (u64*), ())
  SCRIPTED_SOURCE_UNUSED(addRecord_func_alreadyLocked, (IRecord*, int*), ())
  SCRIPTED_SOURCE_UNUSED(updateRecord_func_alreadyLocked, (int, IRecord*), ())
  SCRIPTED_SOURCE_UNUSED(deleteRecord_func_alreadyLocked, (int), ())
  SCRIPTED_SOURCE_UNUSED(getIndexing_alreadyLocked, (unsigned, unsigned*), ())
  SCRIPTED_SOURCE_UNUSED(addRecord_func_alreadyLocked, (int, IRecord*), ())
  SCRIPTED_SOURCE_UNUSED(getRecord_alreadyLocked, (int, IIDList*, IRecord**, int), ())
  SCRIPTED_SOURCE_UNUSED(singleStringSearch, (unsigned, tQueryFindOperation, const CXString&, IIDList*), ())
  SCRIPTED_SOURCE_UNUSED(singleStringSearch_alreadyLocked,
                         (unsigned, tQueryFindOperation, const CXString&, IIDList*), ())
  SCRIPTED_SOURCE_UNUSED(getRecord, (int, IIDList*, IRecord**), ())
  SCRIPTED_SOURCE_UNUSED(getRecord_searchInProgress, (int, IIDList*, IRecord**), ())
  SCRIPTED_SOURCE_UNUSED(getSortIndexType, (unsigned, tSortIndexType*), ())
  SCRIPTED_SOURCE_UNUSED(sortIDs, (IIDList*, unsigned, tSortIndexType, IUnknown*, IIDList**), ())
  SCRIPTED_SOURCE_UNUSED(rebuildIndices_alreadyLocked, (IProgress*, int*), ())
  SCRIPTED_SOURCE_UNUSED(countRecords, (int, unsigned*), ())
  SCRIPTED_SOURCE_UNUSED(readLock, (), ())
  SCRIPTED_SOURCE_UNUSED(readUnlock, (), ())
  SCRIPTED_SOURCE_UNUSED(getRecords, (const int*, int, IIDList*, IRecord**), ())
#undef SCRIPTED_SOURCE_UNUSED

  int reads = 0;

 private:
  // May contain duplicates, which is how a test scripts failing adds.
  std::vector<int> m_ids;
};

class VleTableMigrationTest : public RecordTableTest {
 protected:
  // "Photos" with a title field, in a new catalog of format `version`.
  void useCatalog(unsigned version) {
    // The fixture has already opened a table on its own catalog. It is closed and released before
    // useVersion() changes the catalog, and loadTable() comes last because the table entry, field
    // and index have to exist by then.
    ASSERT_EQ(1, table->close());
    table.reset();
    useVersion(version);
    ASSERT_EQ(1, master->createTableEntry("Photos", 1));
    ASSERT_EQ(1, master->createField("Photos", kTitle, "Title", tFieldType{0, ""}));
    ASSERT_EQ(1, master->setSimpleIndexing("Photos", kTitle, 1));
    loadTable();
  }
  int add(const char* title, IPack* permissions = nullptr) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(kTitle, title));
    // Permissions travel inside the record, so they are put there before the add. Without a pack
    // the record gets no permissions entry at all, which the migration tests rely on.
    if (permissions) {
      EXPECT_EQ(1, CVleTable::putPermissionsPackToRecord(record, permissions));
    }
    int id = 0;
    EXPECT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  // Migrates as the database does: the file first, then the table.
  int migrate(TestProgress* progress) {
    EXPECT_EQ(kcomSuccess, physicalFile()->migrate());
    // Tests that do not look at the progress pass null here.
    return table->migrate_alreadyLocked(progress);
  }
  int assigned(int id, const char* holder, const char* permission) {
    // Asks the table for the permissions instead of reading the record's field, so the answer goes
    // through the same reading code that other callers use.
    CPermissions set;
    EXPECT_EQ(1, table->getPermissions(id, &set)) << takeError();
    return set.hasPermission(CXString(holder), CXString(permission));
  }
  std::vector<int> ids() {
    int count = 0, got = 0;
    EXPECT_EQ(1, table->countIDs(&count));
    // One element more than needed, so that data() points to real storage even for an empty table.
    // The vector is then cut to the number of IDs delivered.
    std::vector<int> out(size_t(count) + 1);
    EXPECT_EQ(1, table->getIDs(0, count, out.data(), &got));
    out.resize(size_t(got));
    return out;
  }
  std::string converting() {
    CXString text;
    // Loads the text from the same resource file as the engine, so the expected caption does not
    // depend on the wording.
    text.loadRsrc(getModuleRsrcFile(), kConvertingRecords, 0);
    return utf8Of(text);
  }
};

// ---- Migration

TEST_F(VleTableMigrationTest, OnlyVersions12And15RunAPassAndTheVersionIsReadAgain) {
  for (const unsigned version : {12u, 13u, 14u, 15u, 16u}) {
    SCOPED_TRACE(version);
    useCatalog(version);
    add("one");
    add("two");
    // Only these two formats need each record looked at. With two records the maximum is then 2;
    // for 13, 14 and 16 the progress object stays untouched.
    const bool converts = version == 12 || version == 15;
    TestProgress first;
    ASSERT_EQ(1, migrate(&first)) << takeError();
    EXPECT_EQ(converts ? converting() : "", first.caption);
    EXPECT_EQ(converts ? 2u : 0u, first.maximum);
    TestProgress second;
    // Calls the table alone, without the file's step. The first run has brought the catalog to the
    // current format, so even 12 and 15 must now finish without a pass.
    ASSERT_EQ(1, table->migrate_alreadyLocked(&second)) << takeError();
    EXPECT_EQ("", second.caption) << "the current version needs no pass";
  }
}

TEST_F(VleTableMigrationTest, Release70RecordsGetTheCurrentPermissionNames) {
  useCatalog(12);
  // The three records cover the possible states: an outdated name that has to become
  // "$DeleteItem", a current name that has to stay, and no permissions at all. The holder "U:a:b"
  // must survive the renaming.
  const int old = add("old", permissionsPack({{"U:a:b", "$DeleteRecords"}}));
  const int current = add("current", permissionsPack({{"U:a:b", "$DeleteItem"}}));
  const int none = add("none");
  ASSERT_EQ(1, migrate(nullptr)) << takeError();
  EXPECT_EQ(1, assigned(old, "U:a:b", "$DeleteItem"));
  EXPECT_EQ(0, assigned(old, "U:a:b", "$DeleteRecords"));
  EXPECT_EQ(1, assigned(current, "U:a:b", "$DeleteItem"));
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(1, table->getRecord_alreadyLocked(none, nullptr, &record, 0)) << takeError();
  // Starts at 1 so that the expected 0 has to be written by the call.
  int has = 1;
  ASSERT_EQ(kcomSuccess, record->hasFieldEntry(CVleTable::kPermissionsField, &has));
  EXPECT_EQ(0, has) << "a record without permissions stays without";
}

TEST_F(VleTableMigrationTest, ARelease70RecordWithCurrentNamesIsNotWritten) {
  useCatalog(12);
  add("current", permissionsPack({{"U:a:b", "$DeleteItem"}}));
  // The file's step is run on its own and flushed before the snapshot, because it may change bytes
  // itself. Whatever differs afterwards would come from the table's pass.
  ASSERT_EQ(kcomSuccess, physicalFile()->migrate());
  ASSERT_EQ(kcomSuccess, physicalFile()->flush());
  const std::string before = fileBytes(catalog);
  ASSERT_EQ(1, table->migrate_alreadyLocked(nullptr)) << takeError();
  ASSERT_EQ(kcomSuccess, physicalFile()->flush());
  // Compares inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(before == fileBytes(catalog));
}

TEST_F(VleTableMigrationTest, Release81TablesEndWithTheViewIndexOfTheirRecords) {
  useCatalog(15);
  // The second record also gives "U:c:d" a permission other than "$ViewItem", which must not lead
  // to an index entry.
  const int first = add("first", permissionsPack({{"U:a:b", "$ViewItem"}, {"R:r:s", "$ViewItem"}}));
  const int second = add("second", permissionsPack({{"U:a:b", "$ViewItem"}, {"U:c:d", "$ModifyItem"}}));
  add("none");
  ASSERT_EQ(1, migrate(nullptr)) << takeError();
  // The index holds the last two parts of a holder in swapped order, so "U:a:b" is found as
  // "U:b:a". That holder may view both records, "R:r:s" one. "U:d:c" is looked up too and has to
  // come back with nothing.
  const tViewEntries expected = {{"U:b:a", first}, {"U:b:a", second}, {"R:s:r", first}};
  EXPECT_EQ(expected, viewEntriesOf(&database, manager(), {"U:b:a", "U:d:c", "R:s:r"}));
}

// ---- Copy

TEST_F(VleTableMigrationTest, ACopyIntoATableWithRecordsFailsBeforeReading) {
  add("there");
  ScriptedSource source({1, 2});
  int canceled = 7;
  EXPECT_EQ(0, table->copyFrom_alreadyLocked(&source, nullptr, &canceled));
  EXPECT_EQ(unsigned(kdbeErrTableNotEmpty), takeError());
  // The check for an empty target comes before the first read, so a refused copy costs the source
  // nothing.
  EXPECT_EQ(0, source.reads);
}

TEST_F(VleTableMigrationTest, ACopyToleratesTwoFailedAddsInARowButNotThree) {
  // An ID that the table already holds cannot be added again.
  const struct {
    std::vector<int> source;
    int copied;
    std::vector<int> stored;
    size_t events;
  } cases[] = {
      {{4, 7, 9}, 1, {4, 7, 9}, 0},
      {{4, 4, 4, 7, 4, 4, 9}, 1, {4, 7, 9}, 4},
      {{4, 4, 4, 4, 7}, 0, {4}, 3},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(testing::PrintToString(expected.source));
    useCatalog(14);
    ScriptedSource source(expected.source);
    CountingProgress progress;
    int canceled = 7;
    ReportCollector log;
    EXPECT_EQ(expected.copied, table->copyFrom_alreadyLocked(&source, &progress, &canceled));
    // The result is ignored because failed adds are part of the script; the checks go by the
    // reports and the stored IDs.
    takeError();
    EXPECT_EQ(expected.stored, ids());
    const std::vector<std::string> reported = log.copyReports();
    ASSERT_EQ(expected.events, reported.size());
    for (size_t index = 0; index < reported.size(); ++index) {
      // Only the report that ends a failed copy contains "...". In the third case that is index 2,
      // while a copy that succeeds has none.
      const bool last = !expected.copied && index + 1 == reported.size();
      EXPECT_EQ(last, reported[index].find("...") != std::string::npos) << reported[index];
    }
    if (expected.copied) {
      // The position counts source records, failed ones included: 7 in the second case, although
      // three were stored. The flag must have gone from its starting value 7 to 0.
      EXPECT_EQ(expected.source.size(), progress.position);
      EXPECT_EQ(0, canceled);
    }
    unsigned total = 0;
    ASSERT_EQ(1, table->getCopyProgressTotal_alreadyLocked(&total));
    EXPECT_EQ(expected.stored.size(), total);
  }
}

TEST_F(VleTableMigrationTest, ACanceledCopyStopsAfterTheRecordAtHand) {
  useCatalog(14);
  ScriptedSource source({4, 7, 9});
  TestProgress progress;
  // Set before the copy starts, so the request is pending from the first record on. Record 4 is
  // still stored, 7 and 9 are not.
  progress.canceled = 1;
  int canceled = 0;
  // A canceled copy returns 1 like a finished one; only the flag tells the two apart.
  ASSERT_EQ(1, table->copyFrom_alreadyLocked(&source, &progress, &canceled)) << takeError();
  EXPECT_EQ(1, canceled);
  EXPECT_EQ((std::vector<int>{4}), ids());
}

// ---- Initial mirroring

class ProgressScope {
 public:
  // performInitialMirroring() takes no progress argument, so the object is made current for the
  // duration of the call. The destructor takes it away even when an ASSERT leaves the test early,
  // and sets null instead of restoring an earlier one.
  explicit ProgressScope(IProgress* progress) { uscSetCurrentProgress(progress); }
  ~ProgressScope() { uscSetCurrentProgress(nullptr); }
};

TEST_F(VleTableMigrationTest, MirroringHandsOnEveryRecordWithItsTextFiltered) {
  useCatalog(14);
  // Picks code units on both sides of the filter's limits: 0x07FF and 0xF900 have to pass, 0x0800
  // and 0xE000 do not. The two surrogates in between form one character but are replaced one by
  // one.
  const unsigned short units[] = {'a', 0x07FF, 0x0800, 0xD83D, 0xDE00, 0xE000, 0xF900, 'z', 0};
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_EQ(kcomSuccess, record->putString(kTitle, CXString(units)));
  int id = 0;
  ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
  const int plain = add("plain");
  CFakeMirrorHandler mirror;
  // With the flag still off the call succeeds without doing anything, although a handler is
  // present.
  EXPECT_EQ(1, table->performInitialMirroring()) << "a catalog that does not mirror";
  EXPECT_TRUE(mirror.calls().empty());

  database.mirrored = 1;
  ASSERT_EQ(1, table->performInitialMirroring()) << takeError();
  const std::vector<tMirrorCall> calls = mirror.calls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("add", calls[0].operation);
  EXPECT_EQ(2, calls[0].kind);
  EXPECT_EQ("Photos", calls[0].name);
  EXPECT_EQ(id, calls[0].recordID);
  EXPECT_EQ(plain, calls[1].recordID);
  CXString mirrored;
  ASSERT_EQ(kcomSuccess, calls[0].data->getString(kTitle, &mirrored));
  // The length stays the same, as each unit that is filtered out leaves one '?'. The stored record
  // keeps its text; only the data handed on is checked here.
  const unsigned short expected[] = {'a', 0x07FF, '?', '?', '?', '?', 0xF900, 'z', 0};
  EXPECT_TRUE(mirrored == CXString(expected));
}

TEST_F(VleTableMigrationTest, MirroringAdvancesOncePerFiftyRecords) {
  const struct {
    int records;
    // The call is made on reaching the record after a full group of fifty, so the counts follow
    // (records - 1) / 50: 50 records give 0, 51 give 1 and 101 give 2.
    int addValueCalls;
  } cases[] = {{49, 0}, {50, 0}, {51, 1}, {101, 2}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.records);
    useCatalog(14);
    for (int index = 0; index < expected.records; ++index) add("r");
    CFakeMirrorHandler mirror;
    database.mirrored = 1;
    CountingProgress progress;
    {
      // The inner block ends the scope before the checks, so the progress object is no longer
      // current when they run.
      ProgressScope scope(&progress);
      ASSERT_EQ(1, table->performInitialMirroring()) << takeError();
    }
    // Switched off again so that the adds of the next case run without mirroring and only the
    // initial pass is counted.
    database.mirrored = 0;
    EXPECT_EQ(size_t(expected.records), mirror.calls().size());
    EXPECT_EQ(expected.addValueCalls, progress.addValueCalls);
    EXPECT_EQ(unsigned(expected.records / 50), progress.maximum);
    // With exactly 50 records the position still ends at 1 without an addValue call, so the final
    // step to the maximum is made in another way.
    EXPECT_EQ(unsigned(expected.records / 50), progress.position);
  }
}

}  // namespace
