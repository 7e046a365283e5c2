// The engine's collection base (CommonCollection.h) under test: a minimal
// concrete collection over a table of a real catalog, listeners that write
// the collection's events down as text, and a fixture with a catalog that
// has "Categories" (with the category fields) and "AssetRecords" (with one
// text field that has a global ID).
//
// TestCollection keeps its record IDs in a vector in display order (new
// members at the end), takes an ID when the table has the record, counts
// its lock depth so that tests see events fired outside the lock, and notes
// the restriction steps the base asks of it. What the base leaves to the
// collection of a table and does not call fails as not implemented.

#ifndef VLDBENGINE_TESTS_COLLECTION_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_COLLECTION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/CategoryCatalogTestSupport.h"
#include "database/CommonCollection.h"
#include "IIDList.h"
#include "IRecord.h"
#include "ITable.h"
#include "TestErrors.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IClosingListener.h"
#include "intf_ICollectionListener.h"
#include "uerErrors.h"

// The braces form a whole method body, so the macro stands directly behind `override`. It is
// undefined again after the class.
#define TEST_COLLECTION_NOT_BUILT \
  { return uerNoError(kdbeErrNotImplemented); }

// The overrides change `ids` and report what happened through their out parameters; they send no
// events and take no lock themselves. As in the rest of the interface, 1 means success and 0
// failure.
class TestCollection : public CCommonCollection {
 public:
  // Over `table` of `database`, holding `ids` in this order; registered at
  // the table and, for "Categories", at the database.
  int initialize(CVleDatabaseObject* database, const char* table, std::vector<int32> held, int holdsAll, IQuery* live,
                 IQuery* viewPermission) {
    // The base's fields are filled before the registrations at the end, so an update that arrives
    // once the collection is registered finds them set.
    m_database = database;
    m_catalogID = database->getDatabaseID();
    // Wrapped in CXString so that the texts are compared; two char pointers would compare as
    // addresses.
    m_isCategoryCollection = CXString(table) == CXString("Categories");
    m_holdsAll = holdsAll;
    m_liveQuery = live;
    m_viewPermissionQuery = viewPermission;
    ids = std::move(held);
    CInterfacePtr<IUpdateSource> tableSource, databaseSource;
    // The order of the operands matters: getTable fills m_table, which the next one uses, and the
    // sources are asked for before they are registered at. The first failure ends the chain and
    // gives 0.
    return database->getTable(table, &m_table) &&
           !comFailed(m_table->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&tableSource))) &&
           !comFailed(database->ExternalQueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&databaseSource))) &&
           registerMeAtTable(tableSource) && registerMeAtDatabase(databaseSource);
  }

  // ---- What the tests look at
  int holdsAll() const { return m_holdsAll; }
  int32 lastAddedCategory() const { return m_lastAddedCategory; }
  // A borrowed pointer to the base's list, with no reference added for the caller; the same goes
  // for the two sources below.
  IIDList* categoryTreeList() const { return m_categoryTreeList; }
  // This and setSortMode write the base's field and do nothing else: no reordering, no event, no
  // noted step.
  void setMasterCategoryID(int32 id) { m_masterCategoryID = id; }
  void setSortMode(int32 mode) { m_sortMode = mode; }
  IUpdateSource* tableSource() const { return m_tableSource; }
  IUpdateSource* databaseSource() const { return m_databaseSource; }

  // ---- The record set
  int getCount(int32* count) override {
    *count = int32(ids.size());
    // The count is filled in even when the collection is closed; the result tells the caller
    // whether it may be used.
    return checkNotClosed();
  }
  // No lock is taken in getCount, so the variant for a held lock can call it without changing the
  // lock depth.
  int getCount_alreadyLocked(int32* count) override { return getCount(count); }
  int hasRecord(int32 id, int32* has) override {
    *has = indexOf(id) >= 0;
    return checkNotClosed();
  }
  int getIDs(int32 start, int32 count, IUnsortedIDList** out) override {
    CInterfacePtr<IUnsortedIDList> list;
    if (start < 0 || count < 0) return uerNoError(kdbeErrOutOfRange);
    if (comFailed(createUnsortedMemIDListInstance(&list))) return 0;
    // A start behind the end becomes the end and gives an empty list, not an error. With 5
    // members, start 3 and count 10 give the last two; the sum is made in size_t, where a large
    // count does not overflow an int32.
    const size_t first = std::min(size_t(start), ids.size());
    std::vector<int32> part(ids.begin() + long(first), ids.begin() + long(std::min(first + size_t(count), ids.size())));
    // An empty vector may have a null data(), so nothing is appended then and the caller still
    // gets a valid empty list.
    if (!part.empty() && comFailed(list->appendIDs(part.data(), int(part.size())))) return 0;
    *out = list.detach();
    return 1;
  }
  int getIDs_alreadyLocked(int32 start, int32 count, IUnsortedIDList** out) override {
    return getIDs(start, count, out);
  }
  // With {4, 7} held, adding 9 reports no member and position 2, and adding 7 reports a member at
  // position 1. An ID that the table lacks leaves the collection as it is and still returns 1,
  // with *exists as 0.
  int addRecordByID_func_alreadyLocked(int32 id, IRecord*, int32* wasMember, int32* position, int32* exists,
                                       IPack*) override {
    CInterfacePtr<IRecord> record;
    {
      // A missing record is an answer here and not an error to report, so only this lookup runs
      // silently. The block ends the silence before anything else happens.
      const CuerSilentScope silent;
      *exists = !comFailed(m_table->getRecord(id, nullptr, &record));
    }
    // Looked up before the insertion, so that for a new member the old size is the index it is
    // about to get.
    const int32 at = indexOf(id);
    *wasMember = at >= 0;
    *position = at >= 0 ? at : int32(ids.size());
    // The test of `at` keeps each ID in the vector once; indexOf and the removal look at the first
    // match only.
    if (*exists && at < 0) ids.push_back(id);
    return 1;
  }
  int addRecordsByIDProgressUpdate_alreadyLocked(int32* recordIDs, int32 count, int32* added, IProgress*,
                                                 int32) override {
    int32 total = 0;
    for (int32 index = 0; index < count; ++index) {
      int32 wasMember = 0, position = 0, exists = 0;
      if (!addRecordByID_func_alreadyLocked(recordIDs[index], nullptr, &wasMember, &position, &exists, nullptr)) {
        return 0;
      }
      // Counts the IDs that the table has, those that were members before included. With {4} held
      // and 4, 9 and a missing ID given, the total is 2.
      total += exists;
    }
    *added = total;
    return 1;
  }
  int removeOneRecord_func_alreadyLocked(int32 id, int32* removed, int32* position, IRecord*, IPack*) override {
    // For an ID that is not a member *position stays as the caller set it, so it may be read only
    // when *removed is set. The call succeeds either way.
    const int32 at = indexOf(id);
    *removed = at >= 0;
    if (at >= 0) {
      *position = at;
      ids.erase(ids.begin() + at);
    }
    return 1;
  }
  int moveRecord_func_alreadyLocked(int32 from, int32 to) override {
    // Both positions have to be those of existing members; a `to` equal to the size is refused,
    // and nothing has been moved by then.
    if (from < 0 || to < 0 || size_t(from) >= ids.size() || size_t(to) >= ids.size()) {
      return uerNoError(kdbeErrNotFound);
    }
    const int32 id = ids[size_t(from)];
    // Because the ID is taken out first, `to` is its place in the finished order: moving from 0 to
    // 2 turns a b c d into b c a d. The last index stays valid, as it is then the end of the
    // shortened vector.
    ids.erase(ids.begin() + from);
    ids.insert(ids.begin() + to, id);
    return 1;
  }
  int recordUpdated_func_alreadyLocked(int32 id, IRecord*, IRecord*, int32* isMember, int32* oldPosition,
                                       int32* newPosition, IPack*, const CStdSet<_GUID>&) override {
    // The order does not depend on what a record contains, so an update never moves it and both
    // positions are the same. They are -1 for an ID that is not a member.
    const int32 at = indexOf(id);
    *isMember = at >= 0;
    *oldPosition = *newPosition = at;
    return 1;
  }
  int setFreesorted() override {
    // The vector is the free order already, so only the step and the mode are recorded and `ids`
    // stays untouched.
    steps.push_back("free order");
    m_sortMode = 2;
    return 1;
  }

  // ---- The restriction steps, noted
  int preselectRecordsUsingQuery(IQuery* query, int32 subCategories) override {
    // A null query adds no step, so a test sees the queries that really restrict. A step reads
    // "live 1" or "view 0", the number being `subCategories` as passed.
    if (query) steps.push_back(nameOf(query) + " " + std::to_string(subCategories));
    return 1;
  }
  int applyLiveQueryAndViewPermissions(int32 subCategories) override {
    // Noted without looking at the queries, so this step appears even when the collection has
    // neither of them.
    steps.push_back("live and view " + std::to_string(subCategories));
    return 1;
  }

  // ---- Locks, counted
  int readLock() override { return ++lockDepth, 1; }
  // These are counters and not locks: they exclude nobody and always succeed. Read and write locks
  // share one depth, so a read lock inside a write lock makes 2, and it is back at 0 only when
  // each has been undone.
  int readUnlock() override { return --lockDepth, 1; }
  int writeLock() override { return ++lockDepth, 1; }
  int writeUnlock() override { return --lockDepth, 1; }

  // ---- Left to the collection of a table
  int findAll() override TEST_COLLECTION_NOT_BUILT;
  int queryNew(IQuery*) override TEST_COLLECTION_NOT_BUILT;
  int queryIn(IQuery*) override TEST_COLLECTION_NOT_BUILT;
  int queryExtend(IQuery*) override TEST_COLLECTION_NOT_BUILT;
  int setUnsorted() override TEST_COLLECTION_NOT_BUILT;
  int setFreeSortDirection(int32) override TEST_COLLECTION_NOT_BUILT;
  int setSorting(const CStdVector<tSortFieldDescriptor>&) override TEST_COLLECTION_NOT_BUILT;
  int getSorting(int32*, int32*, CStdVector<tSortFieldDescriptor>*) override TEST_COLLECTION_NOT_BUILT;
  int countItemsWithValues(const _GUID&, int32*, unsigned*) override TEST_COLLECTION_NOT_BUILT;
  int logUsage(int32, tAssetUsage, const CXString*) override TEST_COLLECTION_NOT_BUILT;
  int getPrincipalTableName(CXString*) override TEST_COLLECTION_NOT_BUILT;
  int getRecordByID(int32, IIDList*, IRecord**) override TEST_COLLECTION_NOT_BUILT;
  int getRecords(IIDList*, IIDList*, IRecordBrowser**) override TEST_COLLECTION_NOT_BUILT;
  int removeRecords(int32, int32, int32*) override TEST_COLLECTION_NOT_BUILT;
  int moveRecordByID(int32, int32, int32*) override TEST_COLLECTION_NOT_BUILT;
  int getRecordPosition(int32, int32*, int32*) override TEST_COLLECTION_NOT_BUILT;
  int clone(ICollection**) override TEST_COLLECTION_NOT_BUILT;
  int findAll_tableAlreadyLocked() override TEST_COLLECTION_NOT_BUILT;
  int getRecordByID_tableAlreadyLocked(int32, IIDList*, IRecord**) override TEST_COLLECTION_NOT_BUILT;
  int getRecordsByID(const int32*, int32, IIDList*, IRecord**) override TEST_COLLECTION_NOT_BUILT;
  int getPrincipalTableName_tableAlreadyLocked(CXString*) override TEST_COLLECTION_NOT_BUILT;
  int cloneCollectionFieldSorting(const _GUID&, ITempFile*, CCollectionSorting**) override TEST_COLLECTION_NOT_BUILT;
  int getIDatabase(IDatabase**) override TEST_COLLECTION_NOT_BUILT;
  int getITable(ITable**) override TEST_COLLECTION_NOT_BUILT;
  // Field changes are accepted with success and leave no trace in `steps`, unlike the methods
  // around them, which fail.
  int fieldAdded(int32, const CXString&, const _GUID&, unsigned) override { return 1; }
  int fieldUpdated(int32, const CXString&, const _GUID&, unsigned) override { return 1; }
  int fieldDeleted(int32, const CXString&, const _GUID&, unsigned) override { return 1; }
  int findAll(const CXString*) override TEST_COLLECTION_NOT_BUILT;
  int queryNew(IQuery*, const CXString*) override TEST_COLLECTION_NOT_BUILT;
  int queryIn(IQuery*, const CXString*) override TEST_COLLECTION_NOT_BUILT;
  int queryExtend(IQuery*, const CXString*) override TEST_COLLECTION_NOT_BUILT;

  // The index in the vector is the position that the events report. Tests may read it directly,
  // without a lock.
  std::vector<int32> ids;
  int lockDepth = 0;
  // The restriction and order steps asked of the collection, in order.
  std::vector<std::string> steps;

 private:
  // Searches from the front and gives -1 for an ID that is not held, which callers use as the
  // membership test.
  int32 indexOf(int32 id) const {
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : int32(found - ids.begin());
  }
  std::string nameOf(IQuery* query) const {
    // Compared by pointer, so an equal query in another object is "other". If one object serves as
    // both queries it is called "live".
    return query == m_liveQuery ? "live" : query == m_viewPermissionQuery ? "view" : "other";
  }

  CInterfacePtr<ITable> m_table;
};

#undef TEST_COLLECTION_NOT_BUILT

struct TestCollectionRelease {
  // The collection is counted by references, so the owner gives up its own instead of deleting an
  // object that others may still hold.
  void operator()(TestCollection* collection) const { collection->ExternalRelease(); }
};
typedef std::unique_ptr<TestCollection, TestCollectionRelease> tTestCollection;

// Writes each collection event down ("added 5 at 2", ...).
class CollectionEventLog : public ICollectionListener, public ListenerEventNotes {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_ICollectionListener || iid == IID_IUnknown ? static_cast<ICollectionListener*>(this) : nullptr;
    // No reference is added for the pointer handed out; the log does not count any. An unknown
    // interface gives a null pointer along with the error.
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The fixed count means that no release can destroy the log. It lives as a member of the fixture
  // and has to outlast whatever it is registered at.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode collectionItemAdded(long long, int32, int32 id, int32 position) override {
    return note("item added " + std::to_string(id) + " at " + std::to_string(position));
  }
  tResultCode collectionItemUpdated(long long, int32, int32 id, int32 from, int32 to, int32 moved,
                                    const CStdSet<_GUID>& fields) override {
    // Record 5 moved from 2 to 0 with one changed field reads "item updated 5 2 0 moved fields 1".
    // Of the fields only the number is written, not which ones.
    return note("item updated " + std::to_string(id) + " " + std::to_string(from) + " " + std::to_string(to) +
                (moved ? " moved" : "") + " fields " + std::to_string(fields.size()));
  }
  tResultCode collectionItemDeleted(long long, int32, int32 id, int32 position) override {
    return note("item deleted " + std::to_string(id) + " at " + std::to_string(position));
  }
  tResultCode collectionContentChanged(long long, int32, int32 count) override {
    return note("content " + std::to_string(count));
  }
  tResultCode collectionSortingChanged(long long, int32, int32 mode, int32 direction,
                                       const CStdVector<tSortFieldDescriptor>& fields) override {
    return note("sorting " + std::to_string(mode) + " " + std::to_string(direction) + " fields " +
                std::to_string(fields.size()));
  }
  // The two catalog events are accepted but not noted, so they neither show in the log nor run
  // `onEvent`.
  tResultCode collectionCatalogAdded(long long, int32) override { return kcomSuccess; }
  tResultCode collectionCatalogRemoved(long long, int32) override { return kcomSuccess; }
};

// The category events, and with `notesAssignments` the category IDs of
// assignment changes ("assigned 3 5"), which every change of a record
// sends.
class CollectionCategoryLog : public CategoryEventLog {
 public:
  tResultCode recordAssignmentChanged(long long, int32, const CStdSet<int32>& ids) override {
    // Checked first, so with the switch off the event leaves no text and does not run `onEvent`
    // either.
    if (!notesAssignments) return kcomSuccess;
    std::string text = "assigned";
    CStdSet<int32>::CIterator walk;
    int32 id = 0;
    // The IDs are written in the order in which the set is walked, not in an order made here.
    walk.initialize(ids);
    while (walk.next(&id)) text += " " + std::to_string(id);
    return note(text);
  }
  // Off unless a test turns it on, which keeps the category texts free of the entries that record
  // changes would add.
  bool notesAssignments = false;
};

class ClosingLog : public IClosingListener, public ListenerEventNotes {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IClosingListener || iid == IID_IUnknown ? static_cast<IClosingListener*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode hasClosed(long long, int32 catalog) override { return note("closed " + std::to_string(catalog)); }
};

// A catalog with "Categories" and "AssetRecords" (whose field 1, "Title",
// has kTitleField as global ID) and collections over them whose events go
// to `items`, `categories` and `closings`; every event checks that the
// collection's lock is not held.
class CollectionTest : public CategoryCatalogTest {
 protected:
  // Lets a test name the title field by global ID, as events and sort fields do, where the field
  // number 1 is used for the record itself.
  static constexpr _GUID kTitleField = {0x3C0F6F1E, 0x8E1B, 0x4C55, {0x9A, 0x61, 0x21, 0x57, 0x0B, 0x7D, 0x42, 0x10}};

  void SetUp() override {
    CategoryCatalogTest::SetUp();
    // The base has opened the catalog by now. The field and its global ID are made under one write
    // lock, and the field comes first because the ID is attached to it.
    ASSERT_EQ(1, database->writeLock());
    ASSERT_EQ(1, database->createField("AssetRecords", 1, "Title", tFieldType{0u, ""})) << takeError();
    ASSERT_EQ(1, database->setGlobalID("AssetRecords", 1, kTitleField)) << takeError();
    ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  }
  void TearDown() override {
    // The collections are registered at the table and the database, so they are closed while the
    // base still has the catalog open. The objects themselves are released at the end.
    for (const tTestCollection& collection : collections) EXPECT_EQ(1, collection->close()) << takeError();
    CategoryCatalogTest::TearDown();
    collections.clear();
  }

  // A new collection, its listeners registered; it stays until the test
  // ends.
  TestCollection* collectionOf(const char* table, std::vector<int32> ids, int holdsAll, IQuery* live = nullptr,
                               IQuery* viewPermission = nullptr) {
    tTestCollection made(new TestCollection);
    // Stays valid when `made` is moved into the vector below, since the move hands over ownership
    // and leaves the object where it is.
    TestCollection* const collection = made.get();
    // EXPECT and not ASSERT, as a function that returns a value cannot use the latter; after a
    // failure the test goes on with the collection.
    EXPECT_EQ(1, collection->initialize(database.get(), table, std::move(ids), holdsAll, live, viewPermission))
        << takeError();
    const auto unlocked = [collection]() { EXPECT_EQ(0, collection->lockDepth) << "an event under the lock"; };
    // The handler belongs to the log and not to the collection, so each call replaces the one
    // before: the check looks at the lock depth of the collection made last.
    items.onEvent = unlocked;
    categories.onEvent = unlocked;
    EXPECT_EQ(1, collection->registerUpdateInterface(IID_ICollectionListener, &items));
    EXPECT_EQ(1, collection->registerUpdateInterface(IID_ICategoriesListener, &categories));
    EXPECT_EQ(1, collection->registerUpdateInterface(IID_IClosingListener, &closings));
    collections.push_back(std::move(made));
    return collection;
  }
  // A new record of "AssetRecords" titled `title`; its ID.
  int addAsset(const char* title) {
    CInterfacePtr<ITable> table;
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(1, database->getTable("AssetRecords", &table)) << takeError();
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(1, title));
    // The table assigns the ID and returns it in `id`, which stays 0 if the addition fails. Table
    // calls answer with a result code, database calls with 1.
    EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  CInterfacePtr<ITable> assets() {
    CInterfacePtr<ITable> table;
    EXPECT_EQ(1, database->getTable("AssetRecords", &table)) << takeError();
    return table;
  }

  CollectionEventLog items;
  CollectionCategoryLog categories;
  ClosingLog closings;
  // Declared after the logs, so any collection still in it when the fixture is destroyed goes
  // first and finds its listeners alive.
  std::vector<tTestCollection> collections;
};

#endif  // VLDBENGINE_TESTS_COLLECTION_TEST_SUPPORT_H
