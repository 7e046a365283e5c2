// The relation table (VleIDPairTable.h) over a real catalog and its master
// table: pairs in step in both key indexes, lookups and projections,
// copying, repair against record tables that the test stands in for, and
// the table's life from the first change to removal.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "storage/CPhysicalFile.h"
#include "storage/CTempFile.h"
#include "database/DatabaseTestSupport.h"
#include "IDListTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "common/VlDBEngineErrors.h"
#include "schema/VleIDPairTable.h"

namespace {

// Tests CVleIDPairTable, which keeps a pair in two integer indexes, one keyed by the left ID and
// one by the right. The fixture creates the entry "Links" in the master table and opens the table
// on it with setName and then load; the index files come later, with the first change, and are
// recorded in that entry. Most content checks go through pairsOf, which compares both indexes.
// Repair needs the record tables at the two ends, played by FakeRecordTable, and the forwarding
// manager lets a test watch calls on logical files without altering them.
typedef std::vector<std::pair<int, int>> tPairs;

// Lets unique_ptr give the table up through ExternalRelease instead of delete, as the table is a
// reference-counted object.
struct RelationRelease {
  void operator()(CVleIDPairTable* table) const { table->ExternalRelease(); }
};
typedef std::unique_ptr<CVleIDPairTable, RelationRelease> tRelation;

// A record table as relation repair sees it: every record ID through
// ITableBrowsingPrivate::findAll_alreadyLocked.
class FakeRecordTable : public ITable, public ITableBrowsingPrivate {
 public:
  explicit FakeRecordTable(tIDs ids) : records(std::move(ids)) {}

  // IUnknown is answered through the ITable part. The class has two interface bases, so each
  // answer needs its own cast, and IUnknown must give the same pointer at every request. AddRef is
  // left out because the counts are fixed.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_ITable) {
      *out = static_cast<ITable*>(this);
    } else if (iid == IID_ITableBrowsingPrivate) {
      *out = static_cast<ITableBrowsingPrivate*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  // The object is a member of the fixture, so references do not govern its life and a release must
  // not delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  // All table operations but findAll_alreadyLocked answer kcomNotImplemented, so a repair that
  // came to depend on another one would get a failure instead of made-up data.
  tResultCode countRecords(int, unsigned*) override { return kcomNotImplemented; }
  tResultCode getRecord(int, IIDList*, IRecord**) override { return kcomNotImplemented; }
  tResultCode addRecord(IRecord*, int*, IRecord**) override { return kcomNotImplemented; }
  tResultCode updateRecord(int, IRecord*, IRecord**) override { return kcomNotImplemented; }
  tResultCode updateRecordsByQuery(IQuery*, IRecord*) override { return kcomNotImplemented; }
  tResultCode updateFormulaFields(int, CStdSet<unsigned>*, int) override { return kcomNotImplemented; }
  tResultCode deleteRecord(int) override { return kcomNotImplemented; }
  tResultCode deleteRecordsByQuery(IQuery*) override { return kcomNotImplemented; }
  tResultCode setIndexing(unsigned, unsigned) override { return kcomNotImplemented; }
  tResultCode getIndexing(unsigned, unsigned*) override { return kcomNotImplemented; }
  tResultCode createField(unsigned, const CXString&, const tFieldType&) override { return kcomNotImplemented; }
  tResultCode deleteField(unsigned) override { return kcomNotImplemented; }
  tResultCode countFields(int*) override { return kcomNotImplemented; }
  tResultCode getIndField(int, unsigned*, CXString*, tFieldType*) override { return kcomNotImplemented; }
  tResultCode makeNewFieldID(unsigned*) override { return kcomNotImplemented; }
  tResultCode search(IQuery*, IIDList*) override { return kcomNotImplemented; }
  tResultCode searchIn(IQuery*, IIDList*) override { return kcomNotImplemented; }
  tResultCode searchExtend(IQuery*, IIDList*) override { return kcomNotImplemented; }
  tResultCode searchAll(IIDList*) override { return kcomNotImplemented; }
  tResultCode search_alreadyLocked(IQuery*, IIDList*) override { return kcomNotImplemented; }
  tResultCode getSortIndexInfo_alreadyLocked(unsigned, tFieldType*, tSortIndexType*, tStringEnumSortType*,
                                             CStdVector<int>*, CStdMap<int, CXString>*) override {
    return kcomNotImplemented;
  }
  tResultCode getRecord_alreadyLocked(int, IIDList*, IRecord**, int) override { return kcomNotImplemented; }
  tResultCode createResult(CSingleCondition&, CSingleResult*) override { return kcomNotImplemented; }
  tResultCode migrate_alreadyLocked(IProgress*) override { return kcomNotImplemented; }

  // The list is emptied first, so it ends up with exactly the IDs in records, whatever the caller
  // left in it. The first failed addID ends the call and leaves the list partly filled.
  tResultCode findAll_alreadyLocked(IIDList* found) override {
    if (comFailed(found->removeAllIDs())) return kcomFailure;
    for (int id : records) {
      if (comFailed(found->addID(id, nullptr, nullptr))) return kcomFailure;
    }
    return kcomSuccess;
  }

  tIDs records;
};

// The catalog's logical-file manager as another object: every operation
// goes to the catalog's own, and so do requests for its other interfaces.
class ForwardingManager : public ILogicalFileMgr {
 public:
  explicit ForwardingManager(ILogicalFileMgr* manager) : m_manager(manager) {}

  // Requests for the manager interface stay with this object, so the table's calls pass through
  // the overrides. Other interfaces come from the wrapped manager, and calls made through those do
  // not pass here.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_ILogicalFileMgr || iid == IID_IUnknown) {
      *out = static_cast<ILogicalFileMgr*>(this);
      return kcomSuccess;
    }
    return m_manager->QueryInterface(iid, out);
  }
  // Fixed counts again: the tests create this object on the stack, so it has to be declared before
  // the table that uses it and thus destroyed after it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
// CLOGICAL_FILE_MGR_OPERATIONS applies this to its operations, with parameters and arguments as
// parenthesised lists. A subclass can then override a single operation and leave the rest
// forwarded.
#define FORWARDING_MANAGER_FORWARD(name, parameters, arguments) \
  tResultCode name parameters override { return m_manager->name arguments; }
  CLOGICAL_FILE_MGR_OPERATIONS(FORWARDING_MANAGER_FORWARD)
#undef FORWARDING_MANAGER_FORWARD

 protected:
  // Protected so that an override in a subclass can still pass its call on to the real manager.
  CInterfacePtr<ILogicalFileMgr> m_manager;
};

// Records the logical files that are set to flush immediately.
class FlushRecorder : public ForwardingManager {
 public:
  using ForwardingManager::ForwardingManager;

  tResultCode setFlushImmediately(int lf, int on) override {
    // Calls that switch the setting off are forwarded but not noted. The vector keeps the order of
    // the calls, and a file set twice would appear twice.
    if (on) flushedNow.push_back(lf);
    return m_manager->setFlushImmediately(lf, on);
  }

  std::vector<int> flushedNow;
};

// The ITablePrivate of a table.
CInterfacePtr<ITablePrivate> privateOf(CVleIDPairTable* table) {
  CInterfacePtr<ITablePrivate> part;
  EXPECT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&part)));
  return part;
}

class VleIDPairTableTest : public MasterTableTest {
 protected:
  // The base class goes first because it provides the database and the master table. The entry
  // "Links" has to exist before open loads the relation of that name.
  void SetUp() override {
    MasterTableTest::SetUp();
    CInterfacePtr<IUnknown> made;
    ASSERT_EQ(1, createTempFile(&made)) << takeError();
    ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile)));
    ASSERT_EQ(1, master->createTableEntry("Links", 3)) << takeError();
    table = open("Links");
  }
  // Reverse order of SetUp: the table was given the temporary file and the catalog's manager, so
  // it goes before both.
  void TearDown() override {
    table.reset();
    tempFile = nullptr;
    MasterTableTest::TearDown();
  }

  // Passing a manager in files puts a recorder between the table and the catalog; without one the
  // catalog's own is used. The name is set before load, which takes no name itself. A failed load
  // is reported, but the table is still returned.
  tRelation open(const char* name, ILogicalFileMgr* files = nullptr) {
    tRelation relation(new CVleIDPairTable(&database, static_cast<IMasterTable*>(&database),
                                           files ? files : manager().operator->(), tempFile));
    EXPECT_EQ(1, relation->setName(name));
    EXPECT_EQ(1, relation->load(nullptr)) << takeError();
    return relation;
  }

  // A failed ASSERT leaves this helper alone, not the test that called it, so the test goes on
  // with the pairs stored so far.
  void put(CVleIDPairTable* relation, const tPairs& pairs) {
    for (const auto& [left, right] : pairs) ASSERT_EQ(1, relation->putPair(left, right)) << takeError();
  }

  // Every pair in the order of the left-keys index, after checking that
  // the right-keys index holds each one's mirror and nothing else.
  tPairs pairsOf(CVleIDPairTable* relation) {
    // countEntries reports damage when the two indexes differ in size, so an unchanged report
    // count means equal sizes. Together with the check that each left entry has its mirror, and
    // with pairs stored once, this leaves no room for a stray entry in the right-keys index.
    const int reports = database.reports;
    int count = 0;
    EXPECT_EQ(1, relation->countEntries(&count)) << takeError();
    EXPECT_EQ(reports, database.reports) << "the key indexes hold different numbers of entries";
    tPairs pairs;
    for (int i = 0; i < count; ++i) {
      int left = 0, right = 0;
      EXPECT_EQ(1, relation->getIndPair(i, &left, &right)) << takeError();
      pairs.emplace_back(left, right);
      EXPECT_TRUE(contains(lefts(relation, right), left)) << left << " of " << right;
    }
    return pairs;
  }
  static bool contains(const tIDs& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  tIDs rights(CVleIDPairTable* relation, int left) {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(1, relation->getByLeftID(left, &list)) << takeError();
    // A lookup may leave the list pointer null, which counts as no IDs here.
    return list ? idsOf(list) : tIDs{};
  }
  tIDs lefts(CVleIDPairTable* relation, int right) {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(1, relation->getByRightID(right, &list)) << takeError();
    return list ? idsOf(list) : tIDs{};
  }
  // Whether the master table records the logical file of `kind`.
  int recorded(const char* name, unsigned kind) {
    // getLogicalFile succeeds for a kind that is not recorded too; found carries the answer, and
    // the file number is dropped.
    int lf = 0, found = 0;
    EXPECT_EQ(1, master->getLogicalFile(name, kind, &lf, &found)) << takeError();
    return found;
  }
  // Compared before and after an operation, this shows index files that were left behind.
  int logicalFiles() {
    int count = 0;
    EXPECT_EQ(kcomSuccess, manager()->countLogicalFiles(&count));
    return count;
  }
  // A new empty list in the temporary file: it takes bulk merges.
  tListRef fileList(const tIDs& ids) {
    tListRef list;
    EXPECT_EQ(kcomSuccess, tempFile->createIDListFile(&list));
    for (int id : ids) EXPECT_EQ(kcomSuccess, list->addID(id, nullptr, nullptr));
    return list;
  }

  CInterfacePtr<ITempFile> tempFile;
  tRelation table;
};

// ---- A new relation

TEST_F(VleIDPairTableTest, ANewRelationFindsNothingAndCreatesNoFileUntilItChanges) {
  // Starting values of -1 and 9 make sure that the zeros checked below were really written.
  int count = -1;
  unsigned byRight = 9;
  EXPECT_EQ(1, table->countEntries(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(tIDs{}, rights(table.get(), 5));
  EXPECT_EQ(tIDs{}, lefts(table.get(), 5));
  // Removing all pairs of an ID leaves a new relation without files, whereas removePair for a
  // single pair creates them, as the next test shows.
  EXPECT_EQ(1, table->removeLeft(5)) << takeError();
  EXPECT_EQ(1, table->removeRight(5)) << takeError();
  EXPECT_EQ(1, table->countByRightID(5, &byRight));
  EXPECT_EQ(0u, byRight);
  tListRef list = sortedList({1, 2});
  EXPECT_EQ(1, table->mergeLeftProjection(list));
  EXPECT_EQ(1, table->subtractLeftProjection(list));
  // Neither projection had a left ID to add or take away, so the list comes back as it went in.
  EXPECT_EQ((tIDs{1, 2}), idsOf(list));
  int left = 0, right = 0;
  EXPECT_EQ(0, table->getIndPair(0, &left, &right));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  EXPECT_EQ(0, recorded("Links", CIDPairTableFiles::kLeftKeys));
  EXPECT_EQ(0, recorded("Links", CIDPairTableFiles::kRightKeys));
}

TEST_F(VleIDPairTableTest, PuttingOrRemovingAPairCreatesBothFiles) {
  const struct {
    const char* name;
    int (CVleIDPairTable::*change)(int, int);
  } cases[] = {{"Put", &CVleIDPairTable::putPair}, {"Remove", &CVleIDPairTable::removePair}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate entry per case, so that files made by putPair cannot be mistaken for files made
    // by removePair.
    ASSERT_EQ(1, master->createTableEntry(c.name, 3));
    tRelation relation = open(c.name);
    // For "Remove" the pair (1, 2) was never stored; the call succeeds all the same and leaves two
    // recorded, empty indexes.
    ASSERT_EQ(1, ((*relation).*c.change)(1, 2)) << takeError();
    EXPECT_EQ(1, recorded(c.name, CIDPairTableFiles::kLeftKeys));
    EXPECT_EQ(1, recorded(c.name, CIDPairTableFiles::kRightKeys));
  }
}

TEST_F(VleIDPairTableTest, BothFilesAreSetToFlushImmediatelyWhenCreatedAndWhenOpened) {
  FlushRecorder files(manager());
  tRelation created = open("Links", &files);
  put(created.get(), {{1, 2}});
  int left = 0, right = 0, found = 0;
  ASSERT_EQ(1, master->getLogicalFile("Links", CIDPairTableFiles::kLeftKeys, &left, &found));
  ASSERT_EQ(1, master->getLogicalFile("Links", CIDPairTableFiles::kRightKeys, &right, &found));
  // The order counts: the left-keys file is set before the right-keys file, one call for each.
  EXPECT_EQ((std::vector<int>{left, right}), files.flushedNow);

  FlushRecorder reopened(manager());
  tRelation opened = open("Links", &reopened);
  // Looks up once from each side before the recorder is checked, so both existing files have been
  // opened by then.
  EXPECT_EQ((tIDs{2}), rights(opened.get(), 1));
  EXPECT_EQ((tIDs{1}), lefts(opened.get(), 2));
  EXPECT_EQ((std::vector<int>{left, right}), reopened.flushedNow);
}

TEST_F(VleIDPairTableTest, AnIndexFileWhoseEntryCannotBeRecordedIsRemovedAgain) {
  const int before = logicalFiles();
  // Makes the database refuse to record logical files, so putPair fails at the point where a new
  // index file needs its entry.
  database.failLogicalFileEntries = 1;
  EXPECT_EQ(0, table->putPair(1, 2));
  EXPECT_EQ(unsigned(kdbeErrDiskFull), takeError());
  database.failLogicalFileEntries = 0;
  // The count is back where it was: an index file without an entry could not be found by a later
  // load and would take up space for good.
  EXPECT_EQ(before, logicalFiles());
  EXPECT_EQ(0, recorded("Links", CIDPairTableFiles::kLeftKeys));
}

// ---- Pairs

TEST_F(VleIDPairTableTest, PairsAreKeptOnceInBothFilesAndFoundFromEitherSide) {
  put(table.get(), {{1, 10}, {1, 11}, {2, 10}, {1, 10}, {-3, 10}});
  // The repeated (1, 10) leaves one entry. -3 comes last because the index orders its keys as
  // unsigned numbers, where -3 is 0xFFFFFFFD; the ID list checked below is in signed order and has
  // -3 first.
  EXPECT_EQ((tPairs{{1, 10}, {1, 11}, {2, 10}, {-3, 10}}), pairsOf(table.get()));
  EXPECT_EQ((tIDs{10, 11}), rights(table.get(), 1));
  EXPECT_EQ((tIDs{-3, 1, 2}), lefts(table.get(), 10));
  unsigned count = 0;
  EXPECT_EQ(1, table->countByRightID(10, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(1, table->countByRightID(12, &count));
  EXPECT_EQ(0u, count);
  // Four pairs make 0 to 3 the valid positions, so -1 and 4 are the nearest ones outside.
  for (const int position : {-1, 4}) {
    int left = 0, right = 0;
    EXPECT_EQ(0, table->getIndPair(position, &left, &right)) << position;
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }

  ASSERT_EQ(1, table->removePair(1, 10)) << takeError();
  // This pair does not exist; removing it succeeds and changes nothing.
  ASSERT_EQ(1, table->removePair(7, 70)) << takeError();
  EXPECT_EQ((tPairs{{1, 11}, {2, 10}, {-3, 10}}), pairsOf(table.get()));
}

TEST_F(VleIDPairTableTest, RemovingOneSidesIDRemovesAllItsPairsFromBothFilesAndNothingElse) {
  // IDs 1, 10 and 11 occur in several pairs, so removing one side's ID has to leave its partners'
  // other pairs alone. Removing right ID 11, for instance, takes (1, 11) and (3, 11) but keeps (1,
  // 10) and (1, 13).
  const tPairs pairs = {{1, 10}, {1, 11}, {1, 13}, {2, 10}, {2, 12}, {3, 11}};
  const struct {
    const char* name;
    int (CVleIDPairTable::*remove)(int);
    int id;
    tPairs left;
  } cases[] = {
      {"removeLeft", &CVleIDPairTable::removeLeft, 1, {{2, 10}, {2, 12}, {3, 11}}},
      {"removeRight", &CVleIDPairTable::removeRight, 11, {{1, 10}, {1, 13}, {2, 10}, {2, 12}}},
      {"an ID without pairs", &CVleIDPairTable::removeLeft, 4, pairs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, master->createTableEntry(c.name, 3));
    tRelation relation = open(c.name);
    put(relation.get(), pairs);
    ASSERT_EQ(1, ((*relation).*c.remove)(c.id)) << takeError();
    EXPECT_EQ(c.left, pairsOf(relation.get()));
  }
}

TEST_F(VleIDPairTableTest, PuttingAListPairsTheIDWithEachOfItsIDs) {
  put(table.get(), {{5, 1}});
  // The pair (5, 1) is there already, so the list 1, 2, 3 adds just two pairs.
  ASSERT_EQ(1, table->putByLeftID(5, sortedList({1, 2, 3}))) << takeError();
  ASSERT_EQ(1, table->putByRightID(sortedList({4, 6}), 9)) << takeError();
  EXPECT_EQ((tPairs{{4, 9}, {5, 1}, {5, 2}, {5, 3}, {6, 9}}), pairsOf(table.get()));
  // A null list is refused with the out-of-range error, not treated as an empty one.
  EXPECT_EQ(0, table->putByLeftID(5, nullptr));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
}

TEST_F(VleIDPairTableTest, PartnersOfManyIDsAreAddedToTheCallersList) {
  put(table.get(), {{1, 10}, {2, 11}, {2, 12}, {3, 13}});
  // The IDs are out of order and 8 has no pairs. ID 1 brings 10, ID 2 brings 11 and 12, and the 5
  // already in the caller's list stays.
  const int lefts[] = {2, 1, 8};
  for (tListRef list : {sortedList({5}), fileList({5})}) {
    ASSERT_EQ(1, table->getByLeftIDs(lefts, 3, list)) << takeError();
    EXPECT_EQ((tIDs{5, 10, 11, 12}), idsOf(list));
  }
  const int rights[] = {13, 12};
  tListRef found = fileList({});
  ASSERT_EQ(1, table->getByRightIDs(rights, 2, found)) << takeError();
  EXPECT_EQ((tIDs{2, 3}), idsOf(found));
}

// One ID with pairs over several chunks of the walk counts once, whether
// the list takes bulk merges (a list in the temporary file) or one ID at a
// time (a list in memory).
TEST_F(VleIDPairTableTest, TheLeftProjectionCountsAnIDWithMoreThan1024PairsOnce) {
  tIDs many;
  // 3000 = 1024 + 1024 + 952, so the entries of left ID 7 cross the 1024 mark twice and the walk
  // meets the same ID again after it.
  for (int i = 0; i < 3000; ++i) many.push_back(100 + i);
  ASSERT_EQ(1, table->putByLeftID(7, sortedList(many))) << takeError();
  put(table.get(), {{3, 1}, {9, 1}, {-5, 1}});
  EXPECT_EQ(many, rights(table.get(), 7));
  for (bool inFile : {false, true}) {
    SCOPED_TRACE(inFile ? "file list" : "memory list");
    // 7 is in the list already and must not be doubled. 4 is no left ID and stays; -5, 3 and 9 are
    // added.
    tListRef merged = inFile ? fileList({4, 7}) : sortedList({4, 7});
    ASSERT_EQ(1, table->mergeLeftProjection(merged)) << takeError();
    EXPECT_EQ((tIDs{-5, 3, 4, 7, 9}), idsOf(merged));
    // 3 and 7 are left IDs and go, while 1 and 8 stay. The left IDs -5 and 9 are not in the list,
    // and subtracting them does no harm.
    tListRef reduced = inFile ? fileList({1, 3, 7, 8}) : sortedList({1, 3, 7, 8});
    ASSERT_EQ(1, table->subtractLeftProjection(reduced)) << takeError();
    EXPECT_EQ((tIDs{1, 8}), idsOf(reduced));
  }
}

// ---- Copy, repair, closing, removal

TEST_F(VleIDPairTableTest, ACopyAddsEveryPairOfTheSourceAndReportsOneStepEach) {
  put(table.get(), {{1, 10}, {2, 20}, {3, 30}});
  ASSERT_EQ(1, master->createTableEntry("Copy", 3));
  tRelation copy = open("Copy");
  // (1, 10) is in both relations. The copy must not double it, yet it counts as a step, so the
  // progress reaches 3, the announced total.
  put(copy.get(), {{1, 10}, {4, 40}});
  unsigned total = 0;
  ASSERT_EQ(1, table->getCopyProgressTotal_alreadyLocked(&total));
  EXPECT_EQ(3u, total);
  TestProgress progress;
  int canceled = -1;
  ASSERT_EQ(1, copy->copyFrom_alreadyLocked(privateOf(table.get()), &progress, &canceled)) << takeError();
  EXPECT_EQ(0, canceled);
  EXPECT_EQ(3u, progress.position);
  EXPECT_EQ((tPairs{{1, 10}, {2, 20}, {3, 30}, {4, 40}}), pairsOf(copy.get()));

  TestProgress canceling;
  canceling.canceled = 1;
  ASSERT_EQ(1, master->createTableEntry("Partial", 3));
  tRelation partial = open("Partial");
  ASSERT_EQ(1, partial->copyFrom_alreadyLocked(privateOf(table.get()), &canceling, &canceled));
  EXPECT_EQ(1, canceled);
  // The cancel request stands from the start, yet one pair arrives: it is looked at after a pair
  // has been copied. The call still returns 1, and the pairs copied so far remain.
  EXPECT_EQ((tPairs{{1, 10}}), pairsOf(partial.get()));
}

TEST_F(VleIDPairTableTest, RepairAddsTheMirrorEntriesThatOneFileLacks) {
  put(table.get(), {{1, 10}, {2, 20}});
  CInterfacePtr<IIntegerIndex> left, right;
  int exists = 0;
  ASSERT_EQ(1, table->peekFiles()->getLeftKeysIndex(&left, &exists));
  ASSERT_EQ(1, table->peekFiles()->getRightKeysIndex(&right, &exists));
  // Writing straight to the indexes bypasses the table, which would add the mirror entry. The
  // left-keys index now has 2 + 2 = 4 entries and the right-keys index 2 + 1 = 3. Had the numbers
  // been equal, the comparison of counts would not have shown the divergence.
  ASSERT_EQ(kcomSuccess, left->addEntry(3, 30, nullptr));
  ASSERT_EQ(kcomSuccess, left->addEntry(5, 50, nullptr));
  ASSERT_EQ(kcomSuccess, right->addEntry(40, 4, nullptr));
  int count = 0;
  const int reports = database.reports;
  EXPECT_EQ(1, table->countEntries(&count));
  EXPECT_EQ(reports + 1, database.reports) << "diverging counts report damage";

  TestProgress progress;
  int canceled = -1;
  ASSERT_EQ(1, table->repair_alreadyLocked(&progress, &canceled)) << takeError();
  EXPECT_EQ(0, canceled);
  // Repair works in both directions: (3, 30) and (5, 50) come from the left-keys index and (4, 40)
  // from the right-keys index, where it is stored as 40, 4.
  EXPECT_EQ((tPairs{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}), pairsOf(table.get()));
  // Four pairs counted before: 4 / 2 for the two passes over the files,
  // 4 / 2 for the relation that the catalog does not define.
  EXPECT_EQ(4u, progress.position);
}

class VleIDPairTableRepairTest : public VleIDPairTableTest {
 protected:
  void SetUp() override {
    VleIDPairTableTest::SetUp();
    ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
    ASSERT_EQ(1, master->createTableEntry("Categories", 1));
    ASSERT_EQ(1, master->defineRelation("Links", "AssetRecords", "Categories")) << takeError();
    database.tables["AssetRecords"] = &assets;
    database.tables["Categories"] = &categories;
    put(table.get(), {{1, 10}, {2, 10}, {3, 11}, {2, 12}, {3, 12}, {5, 11}});
  }

  // Against the pairs put above, left IDs 2 and 5 and right ID 12 have no record. Asset 4 has a
  // record but no pairs, which repair must accept.
  FakeRecordTable assets{{1, 3, 4}};
  FakeRecordTable categories{{10, 11}};
};

TEST_F(VleIDPairTableRepairTest, RepairDropsThePairsOfRecordsThatNoLongerExist) {
  TestProgress progress;
  int canceled = -1;
  ASSERT_EQ(1, table->repair_alreadyLocked(&progress, &canceled)) << takeError();
  EXPECT_EQ(0, canceled);
  // (2, 10), (2, 12) and (5, 11) go for their left ID, and (3, 12) for its right one. In (1, 10)
  // and (3, 11) both ends exist.
  EXPECT_EQ((tPairs{{1, 10}, {3, 11}}), pairsOf(table.get()));
  // Six pairs: (6 / 2) / 2 = 1 for each of the two passes over the files
  // and for each side.
  EXPECT_EQ(4u, progress.position);
}

TEST_F(VleIDPairTableRepairTest, ACanceledRepairStopsBeforeTheRecordsAreChecked) {
  TestProgress progress;
  progress.canceled = 1;
  int canceled = 0;
  ASSERT_EQ(1, table->repair_alreadyLocked(&progress, &canceled)) << takeError();
  EXPECT_EQ(1, canceled);
  // Cancelling is no failure: the call returns 1, and all six pairs remain, those without records
  // included.
  EXPECT_EQ(6u, pairsOf(table.get()).size());
}

TEST_F(VleIDPairTableRepairTest, ARepairThatCannotReadAnEndTableFailsAndKeepsThePairs) {
  // The right-hand end can no longer be looked up, while the left-hand one still can. The null
  // progress below is accepted as well.
  database.tables.erase("Categories");
  int canceled = 0;
  EXPECT_EQ(0, table->repair_alreadyLocked(nullptr, &canceled));
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
  // Pairs of the missing left IDs 2 and 5 are gone already. (3, 12) is still there, because it
  // would fall to the right-hand check; a failed repair does not undo its earlier steps.
  EXPECT_EQ((tPairs{{1, 10}, {3, 11}, {3, 12}}), pairsOf(table.get()))
      << "the left side was checked before the right one failed";
}

// A listener of the closing channel that counts what it hears.
class ClosingCounter : public IClosingListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IClosingListener ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  // Keeps source and catalog of each call, so the test can check both the content and the number
  // of notifications.
  tResultCode hasClosed(long long source, int32 catalog) override {
    heard.emplace_back(source, catalog);
    return kcomSuccess;
  }
  std::vector<std::pair<long long, int>> heard;
};

TEST_F(VleIDPairTableTest, AfterCloseThePairOperationsReport8026AndChangeNothing) {
  put(table.get(), {{1, 10}});
  ClosingCounter listener;
  CInterfacePtr<IUpdateSource> source;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
  ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IClosingListener, &listener));
  ASSERT_EQ(1, table->close());
  // The listener has been called by the time close returns, with the table's own source number and
  // the database's ID.
  EXPECT_EQ((std::vector<std::pair<long long, int>>{{CUpdateSource::sourceOf(table.get()), database.databaseID}}),
            listener.heard);
  EXPECT_EQ(0, table->putPair(2, 20));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  int count = 0;
  EXPECT_EQ(0, table->countEntries(&count));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  // The closed table cannot be read, so a second one on the same entry shows that (2, 20) was not
  // stored. The temporary lives until the end of the full expression, which keeps the raw pointer
  // valid during pairsOf.
  EXPECT_EQ((tPairs{{1, 10}}), pairsOf(open("Links").get()));
  // Still one notification: neither the refused operations nor the second table added another.
  EXPECT_EQ(1u, listener.heard.size());
  // The listener goes before the table that holds it.
  table.reset();
}

TEST_F(VleIDPairTableTest, RemovalFreesBothFilesAndTheEntry) {
  const int before = logicalFiles();
  put(table.get(), {{1, 10}});
  // Exactly two logical files for a relation with pairs, one per key index; the removal below has
  // to give back both.
  ASSERT_EQ(before + 2, logicalFiles());
  ASSERT_EQ(1, table->remove()) << takeError();
  EXPECT_EQ(before, logicalFiles());
  EXPECT_EQ(0, master->checkTableName("Links"));
  EXPECT_EQ(unsigned(kdbeErrNoSuchTable), takeError());
}

TEST_F(VleIDPairTableTest, PairsSurviveAReopen) {
  put(table.get(), {{1, 10}, {2, 10}});
  // The table lets go of its files before the catalog is loaded again, and a new one is opened
  // afterwards, so the pairs must come from what was stored.
  table.reset();
  reload();
  table = open("Links");
  EXPECT_EQ((tPairs{{1, 10}, {2, 10}}), pairsOf(table.get()));
}

TEST_F(VleIDPairTableTest, TheTableAnswersItsInterfacesAndRefusesRecordOperations) {
  put(table.get(), {{1, 10}, {2, 10}});
  CInterfacePtr<ITablePrivate> tablePrivate = privateOf(table.get());
  CInterfacePtr<IUnknown> identity, pairs;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_IIDPairTable, reinterpret_cast<void**>(&pairs)));
  EXPECT_EQ(identity.operator->(), pairs.operator->()) << "IUnknown is the first part";
  for (const _GUID* iid : {&IID_IIDPairTableExtension, &IID_IIDPairTable2, &IID_ITableMisc}) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomSuccess, table->ExternalQueryInterface(*iid, reinterpret_cast<void**>(&part)));
  }
  unsigned char type = 0;
  unsigned count = 0;
  // Starts at 9, so the 0 expected below proves that the call wrote its result.
  u64 bytes = 9;
  EXPECT_EQ(kcomSuccess, tablePrivate->getType_alreadyLocked(&type));
  EXPECT_EQ(3, type);
  // For a relation the record count is the number of its pairs, here 2.
  EXPECT_EQ(kcomSuccess, tablePrivate->countRecords_alreadyLocked(-2, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(kcomSuccess, tablePrivate->compressionWouldReclaim_alreadyLocked(&bytes));
  EXPECT_EQ(0u, bytes);
  int id = 0;
  unsigned flags = 0;
  // A relation has no records, so record operations fail with kdbeErrNotOffered instead of quietly
  // doing nothing. The error is taken after each call, which ties it to that operation.
  EXPECT_EQ(kcomFailure, tablePrivate->addRecord_func_alreadyLocked(nullptr, &id));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  EXPECT_EQ(kcomFailure, tablePrivate->deleteRecord_func_alreadyLocked(1));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
  EXPECT_EQ(kcomFailure, tablePrivate->getIndexing_alreadyLocked(1, &flags));
  EXPECT_EQ(unsigned(kdbeErrNotOffered), takeError());
}

}  // namespace
