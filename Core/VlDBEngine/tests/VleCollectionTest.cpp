// The engine's collection (VleCollection.h) over "AssetRecords" of a real
// catalog, made by the database's createCollection or directly: the set a
// query found, its display order by ID and in free order (forward and
// reversed), records by ID and by position, adding, removing and moving
// records with the events the collection base sends, the restrictions of
// the live filter and the view permission, the temporary file of a
// session, cloning, and closing with the table or the catalog.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CTempFile.h"
#include "CVelmora.h"
#include "CollectionTestSupport.h"
#include "EngineStrings.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "ISessionContext.h"
#include "ItemListener.h"
#include "RecordBrowser.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "VleCollection.h"
#include "scSessionContext.h"

namespace {

// Tests collections over five records titled A, B, A, C, A, whose IDs rise in that order. Most
// tests build a collection from a query, act on it or on its table, and then compare the IDs in
// display order with the events that arrived. Events come from three recorders: the fixture's
// collection listener, the options store for preference listeners, and a log of item events with
// record titles. Taking the events empties the listener's list, so each check covers what happened
// since the last one. The fixture owns the collections it makes and closes them while the catalog
// is still there; tests that create collections through the catalog close them themselves.
typedef std::vector<std::string> tEvents;
typedef std::vector<int32> tIDs;

// The process's options store: every user has no search settings; it
// writes down the preference listeners it is given and dropped.
class RecordingOptionsStore : public IOptionsMgr, public INotifyOptionsMgr {
 public:
  // Each interface has its own base subobject, so the cast has to match the requested ID. IUnknown
  // is answered through IOptionsMgr, which gives the object one identity.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOptionsMgr) *out = static_cast<IOptionsMgr*>(this);
    if (iid == IID_INotifyOptionsMgr) *out = static_cast<INotifyOptionsMgr*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are constant because the store is a member of the fixture: releasing it must not
  // destroy it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode loadOptionsPack(const CXString&, IPack**) override { return kcomFailure; }
  tResultCode saveOptionsPack(const CXString&, IPack*) override { return kcomFailure; }
  // Succeeds without touching the output, which stands for a user who has no settings, as opposed
  // to a failed load.
  tResultCode loadUserOptions(IPack**) override { return kcomSuccess; }
  tResultCode saveUserLRUs(IPack*) override { return kcomFailure; }
  tResultCode newUserSetFromPack(int, const CXString&, int, IPack*) override { return kcomFailure; }
  tResultCode copyUserSet(int, const CXString&, const CXString&, int) override { return kcomFailure; }
  tResultCode renameUserSet(int, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode deleteUserSet(int, const CXString&) override { return kcomFailure; }
  tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged*) override {
    const std::string text = path.getCharBuf();
    // Keeps the part after the last slash: "a/b/SSea" is noted as "listen SSea". A path without a
    // slash is kept whole, because npos + 1 wraps to 0.
    events.push_back("listen " + text.substr(text.rfind('/') + 1));
    return kcomSuccess;
  }
  tResultCode removePreferencesChangeListener(const CXString&, INotifyPrefsChanged*) override { return kcomSuccess; }
  // The removal that leaves a trace; the one for a single path above succeeds without a note.
  tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged*) override {
    events.push_back("stop");
    return kcomSuccess;
  }
  tEvents events;
};

// A collection that applies its live filter and view permission once, as
// the test of a single joining record does, in place of the restriction of
// a whole set that comes later.
class RestrictingCollection : public CVleCollection {
 public:
  RestrictingCollection() : CVleCollection(kByteOrderHost) {}
  // Reads the members, asks getValidItemIDs which of them pass, and removes the rest one by one.
  // It calls the _alreadyLocked variants, so it counts on the lock being held. The range of 1000
  // IDs bounds the size of set it can restrict; the tests use five records.
  int applyLiveQueryAndViewPermissions(int32) override {
    CInterfacePtr<IUnsortedIDList> held;
    int count = 0, got = 0;
    if (!getIDs_alreadyLocked(0, 1000, &held) || comFailed(held->countIDs(&count))) return 0;
    std::vector<int32> ids(size_t(count), 0);
    // An empty set skips the read, as there is no buffer to fill.
    if (count > 0 && comFailed(held->getIDs(0, count, ids.data(), &got))) return 0;
    CStdSet<int> candidates, valid;
    if (!candidates.addAll(ids.data(), unsigned(got)) || !getValidItemIDs(candidates, &valid)) return 0;
    // The loop walks the copied IDs, so the removals inside it cannot disturb the iteration.
    for (const int32 id : ids) {
      int32 removed = 0, position = 0;
      if (!valid.contains(id) && !removeOneRecord_func_alreadyLocked(id, &removed, &position, nullptr, nullptr)) {
        return 0;
      }
    }
    return 1;
  }
};

// Writes each item event down with the titles of the records its provider
// offers: old and new for an addition, old for a deletion ("-" for none).
class ItemEventLog : public IItemListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IItemListener || iid == IID_IUnknown ? static_cast<IItemListener*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  // Two notes make one entry: the first starts it with the old record's title, the second has an
  // empty kind and appends the new one's. Adding a record titled B at position 1 gives "added <id>
  // at 1 B B".
  tResultCode itemAdded(long long, int32, int32 id, int32 position, CItemListenerRecordProvider* records) override {
    IRecord* record = nullptr;
    note("added", id, position, records->getOldRecord(&record) ? record : nullptr);
    note("", id, position, records->getNewRecord(&record) ? record : nullptr);
    return kcomSuccess;
  }
  // Updates leave no entry here; the fixture's own listener is the one that records them.
  tResultCode itemUpdated(long long, int32, int32, int32, int32, CItemListenerRecordProvider*,
                          const CStdSet<_GUID>&) override {
    return kcomSuccess;
  }
  tResultCode itemDeleted(long long, int32, int32 id, int32 position, CItemListenerRecordProvider* records) override {
    IRecord* record = nullptr;
    note("deleted", id, position, records->getOldRecord(&record) ? record : nullptr);
    return kcomSuccess;
  }
  tEvents events;

 private:
  // Takes over the caller's reference to `record` and releases it after reading the title. An
  // empty `kind` extends the last entry, so it must follow a call that pushed one.
  void note(const char* kind, int32 id, int32 position, IRecord* record) {
    CXString title;
    // A title that cannot be read shows as "?", which keeps it apart from "-", where no record was
    // offered.
    if (record && comFailed(record->getString(1, &title))) title = "?";
    if (record) record->Release();
    const std::string text = record ? title.getCharBuf() : "-";
    if (*kind) {
      events.push_back(std::string(kind) + " " + std::to_string(id) + " at " + std::to_string(position) + " " + text);
    } else {
      events.back() += " " + text;
    }
  }
};

struct CollectionRelease {
  // Collections are reference counted, so the owner gives up its reference instead of deleting the
  // object.
  void operator()(CVleCollection* collection) const { collection->ExternalRelease(); }
};
typedef std::unique_ptr<CVleCollection, CollectionRelease> tCollection;

class VleCollectionTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    // Must be in place before a collection is made, because a collection registers its preference
    // listener with this store.
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
    // Titles are searched through their sort index, which the table
    // opens with the catalog.
    ASSERT_EQ(kcomSuccess, assets()->setIndexing(1, 1)) << takeError();
    reopen();
    // Tests name records by their index here: 0, 2 and 4 are the A's, 1 is B and 3 is C.
    for (const char* title : {"A", "B", "A", "C", "A"}) records.push_back(addAsset(title));
  }
  void TearDown() override {
    // Collections are closed while the catalog still exists, but their objects are released after
    // the base has torn it down. The options store is withdrawn last, since a collection that
    // shuts down calls it to drop its listener.
    for (const tCollection& collection : made) collection->close();
    CollectionTest::TearDown();
    made.clear();
    CVelmora::g_pIOptionsMgr = nullptr;
  }

  // A query on "AssetRecords": every record, or those titled `title`.
  CInterfacePtr<IQuery> query(const char* title = nullptr) {
    // This local hides the fixture's vector of the same name.
    CInterfacePtr<IQuery> made;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&made));
    EXPECT_EQ(kcomSuccess, made->setTable("AssetRecords"));
    if (!title) {
      EXPECT_EQ(kcomSuccess, made->setSpecial(kQueryFindAll));
    } else {
      // Field 1 is the title, the same field that SetUp indexes.
      EXPECT_EQ(kcomSuccess, made->appendCondition(kQueryOr, 1, nullptr, kQueryFindEqual, CXString(title)));
    }
    return made;
  }
  // A new collection of what `found` finds, listened to by `items`.
  CVleCollection* collectionOf(IQuery* found, IQuery* live = nullptr, IQuery* view = nullptr) {
    // Registers the result in `made`, so TearDown closes it even when initialize failed. The
    // returned pointer stays valid when later calls grow the vector, because the vector moves the
    // owners and not the collections.
    CInterfacePtr<ITable> table = assets();
    // The restricting variant is used when both restrictions are given; with one or none the plain
    // collection is under test.
    tCollection collection(live && view ? new RestrictingCollection : new CVleCollection(kByteOrderHost));
    EXPECT_EQ(1, collection->initialize(table, found, live, view, catalogTempFile(), database.get())) << takeError();
    EXPECT_EQ(1, collection->registerUpdateInterface(IID_ICollectionListener, &items));
    made.push_back(std::move(collection));
    return made.back().get();
  }
  // One temporary file for the test's collections.
  ITempFile* catalogTempFile() {
    // Created on first use and then kept, so tests with several collections put them all on the
    // same file.
    if (!tempFile) {
      CInterfacePtr<IUnknown> file;
      EXPECT_EQ(1, createTempFile(&file)) << takeError();
      EXPECT_EQ(kcomSuccess, file->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile)));
    }
    return tempFile;
  }
  // The IDs at display positions from `start` on, at most `count` of them. A failed call is
  // reported as a test failure and gives an empty result.
  tIDs idsOf(CVleCollection* collection, int32 start = 0, int32 count = 100) {
    CInterfacePtr<IUnsortedIDList> list;
    int found = 0;
    EXPECT_EQ(1, collection->getIDs(start, count, &list)) << takeError();
    if (!list) return {};
    EXPECT_EQ(kcomSuccess, list->countIDs(&found));
    tIDs ids(size_t(found), 0);
    int got = 0;
    if (found > 0) {
      EXPECT_EQ(kcomSuccess, list->getIDs(0, found, ids.data(), &got));
    }
    return ids;
  }
  // Gives -1 for a record outside the collection. That is a successful lookup with `found` at 0; a
  // failing call is reported separately by the expectation.
  int32 positionOf(CVleCollection* collection, int32 id) {
    int32 position = -1, found = 0;
    EXPECT_EQ(1, collection->getRecordPosition(id, &position, &found)) << takeError();
    return found ? position : -1;
  }
  // Turns indexes of `records` into record IDs, so that expectations do not depend on the numbers
  // the catalog assigns.
  tIDs titled(std::initializer_list<size_t> indexes) {
    tIDs ids;
    for (const size_t index : indexes) ids.push_back(records[index]);
    return ids;
  }

  RecordingOptionsStore options;
  CInterfacePtr<ITempFile> tempFile;
  std::vector<int32> records;
  std::vector<tCollection> made;
};

// ---- The set and its order

TEST_F(VleCollectionTest, TheCollectionHoldsWhatTheQueryFoundInIDOrder) {
  CVleCollection* const collection = collectionOf(query("A"));
  int32 count = 0, has = 0;
  ASSERT_EQ(1, collection->getCount(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(titled({0, 2, 4}), idsOf(collection));
  // Of the three members at positions 0 to 2, the range from 1 with length 5 leaves positions 1
  // and 2.
  EXPECT_EQ(titled({2, 4}), idsOf(collection, 1, 5)) << "a range past the end is shorter";
  // A start beyond the end is no error either: the call succeeds with an empty list.
  EXPECT_EQ(tIDs{}, idsOf(collection, 7, 5));
  EXPECT_EQ(1, collection->hasRecord(records[1], &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(2, positionOf(collection, records[4]));
  EXPECT_EQ(-1, positionOf(collection, records[1])) << "not a member: found 0, with success";
  EXPECT_EQ((tEvents{"listen SSea"}), options.events) << "a record collection follows the search preferences";
}

TEST_F(VleCollectionTest, DisplayOrderAndPositionsHoldInEveryOrder) {
  const struct {
    const char* name;
    bool freeOrder;
    int32 direction;
    tIDs shown;  // indexes of `records`, in display order
  } cases[] = {{"ID order", false, 0, {0, 2, 4}},
               {"reversed ID order", false, 1, {4, 2, 0}},
               {"free order", true, 0, {2, 0, 4}},
               {"reversed free order", true, 1, {4, 0, 2}}};
  for (const auto& order : cases) {
    // Every case starts from a fresh collection, since a move or a changed direction would carry
    // over into the next one.
    CVleCollection* const collection = collectionOf(query("A"));
    if (order.freeOrder) {
      int32 from = -1;
      // Moving the second A to the front turns 0, 2, 4 into 2, 0, 4; read backwards that is 4, 0,
      // 2, the last case. The reported old position is 1, where the record stood in ID order.
      ASSERT_EQ(1, collection->moveRecordByID(records[2], 0, &from)) << takeError();
      EXPECT_EQ(1, from);
    }
    ASSERT_EQ(1, collection->setFreeSortDirection(order.direction));
    tIDs expected;
    for (const int32 index : order.shown) expected.push_back(records[size_t(index)]);
    EXPECT_EQ(expected, idsOf(collection)) << order.name;
    // Ranges count in display order: for the reversed free order the first two are records 4 and
    // 0, and the next range, cut to one entry, holds record 2.
    EXPECT_EQ((tIDs{expected[0], expected[1]}), idsOf(collection, 0, 2)) << order.name;
    EXPECT_EQ(tIDs{expected[2]}, idsOf(collection, 2, 2)) << order.name;
    for (int32 position = 0; position < 3; ++position) {
      // Checks both directions of the mapping: from ID to position, then from position back to the
      // record.
      EXPECT_EQ(position, positionOf(collection, expected[size_t(position)])) << order.name;
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(1, collection->readLock());
      EXPECT_EQ(1, collection->getIndRecord_alreadyLocked(position, nullptr, &record)) << order.name << takeError();
      // Unlocked before the ASSERT on the record, which would otherwise leave the test with the
      // read lock held.
      EXPECT_EQ(1, collection->readUnlock());
      int id = 0;
      ASSERT_TRUE(record);
      EXPECT_EQ(kcomSuccess, record->getID(&id));
      EXPECT_EQ(expected[size_t(position)], id) << order.name;
    }
  }
}

TEST_F(VleCollectionTest, BadRangesAndPositionsFailAndLoadNothing) {
  CVleCollection* const collection = collectionOf(query("A"));
  CInterfacePtr<IUnsortedIDList> list;
  // A negative start and a negative length are errors, unlike ranges past the end, which are
  // merely cut. One list serves both rounds because neither call may fill it.
  for (const auto& range : {std::pair<int32, int32>{-1, 2}, {0, -1}}) {
    EXPECT_EQ(0, collection->getIDs(range.first, range.second, &list));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError()) << range.first << " " << range.second;
    EXPECT_FALSE(list);
  }
  ASSERT_EQ(1, collection->readLock());
  // The two positions next to the valid range 0 to 2. A bad single position reports "not found",
  // where a bad range reports "out of range".
  for (const int32 position : {-1, 3}) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(0, collection->getIndRecord_alreadyLocked(position, nullptr, &record)) << position;
    EXPECT_EQ(unsigned(kdbeErrNotFound), takeError()) << position;
    EXPECT_FALSE(record) << position;
  }
  EXPECT_EQ(1, collection->readUnlock());
  CInterfacePtr<IRecord> record;
  // The table does hold B; the lookup fails because B is not in this collection.
  EXPECT_EQ(0, collection->getRecordByID(records[1], nullptr, &record)) << "not a member";
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  // Starts at 0 so that the -1 checked below must have been written by the failing call.
  int32 from = 0;
  EXPECT_EQ(0, collection->moveRecordByID(records[1], 0, &from));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  EXPECT_EQ(-1, from);

  CVleCollection* const empty = collectionOf(query("none"));
  EXPECT_EQ(tIDs{}, idsOf(empty, 0, 10));
}

// ---- Adding, removing and moving, with the base's events

TEST_F(VleCollectionTest, AddedRecordsAreAnnouncedAtTheirDisplayPositions) {
  CVleCollection* const collection = collectionOf(query("A"));
  int32 position = -1, added = -1;
  // Goes through the outward interface, which answers with result codes instead of 1 and 0. B's ID
  // lies between those of the first two A's, hence position 1.
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[1], &position, &added)) << takeError();
  EXPECT_EQ(1, added);
  EXPECT_EQ(1, position);
  // An unknown ID is a success with `added` at 0, and the event list below shows that nothing was
  // announced for it.
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(987654, &position, &added));
  EXPECT_EQ(0, added) << "the table lacks it";
  EXPECT_EQ(tEvents{"item added " + std::to_string(records[1]) + " at 1"}, items.take());
  EXPECT_EQ(titled({0, 1, 2, 4}), idsOf(collection));
}

TEST_F(VleCollectionTest, ItemListenersAreOfferedTheRecordOfEachChange) {
  CVleCollection* const collection = collectionOf(query("A"));
  ItemEventLog log;
  ASSERT_EQ(1, collection->registerUpdateInterface(IID_IItemListener, &log));
  ASSERT_EQ(1, collection->addRecordByID(records[1], nullptr, nullptr, nullptr, nullptr, 1)) << takeError();
  int32 removed = 0;
  ASSERT_EQ(1, collection->removeRecordsByID(&records[1], 1, &removed)) << takeError();
  const std::string id = std::to_string(records[1]);
  // B is the old as well as the new title of the addition, since the provider finds both in the
  // table.
  EXPECT_EQ((tEvents{"added " + id + " at 1 B B", "deleted " + id + " at 1 B"}), log.events)
      << "a record the change did not bring is read from the table";
  // The log is a local that dies with this test, while the collection lives until TearDown, so it
  // must be unregistered first.
  ASSERT_EQ(1, collection->unregisterUpdateInterface(IID_IItemListener, &log));
}

TEST_F(VleCollectionTest, TheBulkAddCountsEveryIDTheTableHolds) {
  CVleCollection* const collection = collectionOf(query("A"));
  // C twice, an ID the table lacks, and an existing member: three IDs count as added, but the set
  // grows by one, from 3 to 4.
  int32 several[] = {records[3], records[3], 999999, records[0]};
  int32 added = -1;
  ASSERT_EQ(1, collection->addRecordsByID(several, 4, &added, nullptr)) << takeError();
  EXPECT_EQ(3, added) << "a repeated ID and a member count, an unknown one does not";
  EXPECT_EQ(titled({0, 2, 3, 4}), idsOf(collection));
  // The bulk path sends one content event for the whole call, not an "item added" for each record.
  EXPECT_EQ(tEvents{"content 4"}, items.take());
}

TEST_F(VleCollectionTest, RemovalsAreAnnouncedWithTheirDisplayPositions) {
  CVleCollection* const collection = collectionOf(query("A"));
  ASSERT_EQ(1, collection->setFreeSortDirection(1));
  int32 removed = -1;
  // The reversed order shows 4, 2, 0, so positions 0 and 1 are records 4 and 2.
  ASSERT_EQ(1, collection->removeRecords(0, 2, &removed)) << takeError();
  EXPECT_EQ(2, removed);
  // The removals are announced from the back, position 1 before position 0, so each announced
  // position still fits the order that the listener holds at that moment.
  EXPECT_EQ((tEvents{"item deleted " + std::to_string(records[2]) + " at 1",
                     "item deleted " + std::to_string(records[4]) + " at 0"}),
            items.take());
  EXPECT_EQ(titled({0}), idsOf(collection));
  ASSERT_EQ(1, collection->removeRecords(3, 2, &removed));
  EXPECT_EQ(0, removed) << "past the end";
}

TEST_F(VleCollectionTest, AMoveByIDSwitchesToTheFreeOrderAndAnnouncesIt) {
  CVleCollection* const collection = collectionOf(query("A"));
  int32 from = -1;
  ASSERT_EQ(1, collection->moveRecordByID(records[4], 0, &from)) << takeError();
  EXPECT_EQ(2, from);
  // The update carries -1 where other updates have the record ID, then the old and new positions 2
  // and 0. Sorting events come before and after it.
  EXPECT_EQ((tEvents{"sorting 2 0 fields 0", "item updated -1 2 0 moved fields 0", "sorting 2 0 fields 0"}),
            items.take());
  EXPECT_EQ(titled({4, 0, 2}), idsOf(collection));
  int32 mode = -1, direction = -1;
  ASSERT_EQ(1, collection->getSorting(&mode, &direction, nullptr));
  // Mode 2 is the free order; the move sets it without a separate call, and the direction stays 0.
  EXPECT_EQ(2, mode);
  EXPECT_EQ(0, direction);
}

TEST_F(VleCollectionTest, TheTablesRecordEventsReachACollectionThatHoldsAll) {
  // The records are changed through the table from here on, so the events show that the collection
  // follows the table.
  CVleCollection* const collection = collectionOf(query());
  const int added = addAsset("D");
  // The new ID is the highest, so D lands at position 5, behind the five existing records.
  EXPECT_EQ(tEvents{"item added " + std::to_string(added) + " at 5"}, items.take());
  ASSERT_EQ(kcomSuccess, assets()->deleteRecord(records[1]));
  EXPECT_EQ(tEvents{"item deleted " + std::to_string(records[1]) + " at 1"}, items.take());
  EXPECT_EQ(5u, idsOf(collection).size());
}

TEST_F(VleCollectionTest, ABulkAddOnItsOwnPathReportsProgressOncePerFiveHundredIDs) {
  const struct {
    int32 count;
    const char* caption;  // empty: the progress is not used
    // The maximum is count / 500 + 1 and the steps are count / 500 rounded up. For 1000 IDs that
    // gives 3 and 2, for 1001 it gives 3 and 3. A call with 50 IDs does not touch the progress at
    // all.
    unsigned long long maximum, steps;
  } cases[] = {{50, "", 0, 0}, {150, "x", 1, 1}, {1000, "x", 3, 2}, {1001, "x", 3, 3}};
  for (const auto& one : cases) {
    CVleCollection* const collection = collectionOf(query("none"));
    std::vector<int32> ids(size_t(one.count), 0);
    // None of these IDs exists in the table, so nothing is added and the figures depend on the
    // number of IDs alone.
    for (int32 index = 0; index < one.count; ++index) ids[size_t(index)] = 200000 + index;
    TestProgress progress;
    int32 added = -1;
    ASSERT_EQ(1, collection->addRecordsByID(ids.data(), one.count, &added, &progress)) << takeError();
    EXPECT_EQ(0, added);
    // The "x" in a case just marks that a caption is expected; the text itself comes from the
    // module's strings.
    EXPECT_EQ(*one.caption ? utf8Of(dbeModuleString(kdbeStrAddingRecords)) : "", progress.caption) << one.count;
    EXPECT_EQ(one.maximum, progress.maximum) << one.count;
    EXPECT_EQ(one.steps, progress.position) << one.count;
  }
}

TEST_F(VleCollectionTest, UpdatesOfMembersAreAnnouncedAtTheirPositions) {
  collectionOf(query("A"));
  CInterfacePtr<IRecord> change;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
  ASSERT_EQ(kcomSuccess, change->putString(1, "Changed"));
  // Updates B, which is no member, and then the second A, so one event is expected from two
  // updates.
  for (const size_t index : {1u, 2u}) {
    ASSERT_EQ(kcomSuccess, assets()->updateRecord(records[index], change, 1, nullptr)) << takeError();
  }
  // The record keeps its place, 1 before and after, although its new title no longer matches the
  // query: an update does not evaluate the query again here.
  EXPECT_EQ(tEvents{"item updated " + std::to_string(records[2]) + " 1 1 fields 1"}, items.take());
}

// ---- Restrictions

TEST_F(VleCollectionTest, RestrictedCollectionsHandOutAndAnnounceOnlyTheirOwnRecords) {
  // The query finds all five, the live filter passes the A's and the view permission passes C. A
  // record stays if either one passes it, so B alone drops out.
  CVleCollection* const collection = collectionOf(query(), query("A"), query("C"));
  ASSERT_EQ(titled({0, 2, 3, 4}), idsOf(collection)) << "the live filter or the view permission";
  int32 position = -1, exists = -1;
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[1], &position, &exists));
  EXPECT_EQ(0, exists) << "B passes neither";

  // Every record asked for; only the members are handed out.
  CInterfacePtr<IIDList> asked;
  CInterfacePtr<IRecordBrowser> browser;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&asked));
  for (const int32 id : records) {
    int present = 0, position = 0;
    ASSERT_EQ(kcomSuccess, asked->addID(id, &present, &position));
  }
  // Takes C out of the collection but not out of the table, so that it can be asked for, and later
  // deleted, as a non-member.
  ASSERT_EQ(1, collection->removeRecordsByID(&records[3], 1, nullptr)) << takeError();
  // Discards the event of that removal; the last check of this test expects an empty list.
  items.take();
  ASSERT_EQ(1, collection->getRecords(asked, nullptr, &browser)) << takeError();
  int browsed = 0;
  ASSERT_EQ(kcomSuccess, browser->countRecords(&browsed));
  EXPECT_EQ(3, browsed) << "not B, not the removed C";

  int32 removed = -1;
  ASSERT_EQ(1, collection->removeRecordsByID(&records[1], 1, &removed));
  EXPECT_EQ(0, removed);
  // C is still in the table until now. Its deletion must stay silent, as the collection gave it up
  // earlier.
  ASSERT_EQ(kcomSuccess, assets()->deleteRecord(records[3]));
  EXPECT_EQ(tEvents{}, items.take()) << "records outside the collection are not announced";
}

TEST_F(VleCollectionTest, ARestrictionThatCannotBeAppliedYetFailsTheCollection) {
  const struct {
    const char* name;
    bool live, view;
  } cases[] = {{"live filter", true, false}, {"view permission", false, true}};
  for (const auto& restriction : cases) {
    CInterfacePtr<ITable> table = assets();
    // Built by hand because collectionOf expects initialize to succeed, and with a single
    // restriction it must fail here.
    tCollection collection(new CVleCollection(kByteOrderHost));
    const CInterfacePtr<IQuery> restricting = query("A");
    // The conversion is spelled out so that both arms of the conditional are plain IQuery
    // pointers.
    EXPECT_EQ(0, collection->initialize(table, query(), restriction.live ? restricting.operator IQuery*() : nullptr,
                                        restriction.view ? restricting.operator IQuery*() : nullptr, catalogTempFile(),
                                        database.get()))
        << restriction.name;
    EXPECT_EQ(unsigned(kdbeErrNotImplemented), takeError()) << restriction.name;
    // This collection is not in `made`, so TearDown would not close it.
    collection->close();
  }
}

// ---- Temporary files, cloning, closing

TEST_F(VleCollectionTest, CollectionsOfOneSessionShareItsTemporaryFile) {
  CInterfacePtr<IDatabase> catalog;
  ASSERT_EQ(kcomSuccess, database->ExternalQueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog)));
  CInterfacePtr<ICollection> outside;
  // Made before there is a current session, to show that a collection also works without one.
  ASSERT_EQ(kcomSuccess, catalog->createCollection(query("A"), nullptr, nullptr, &outside)) << takeError();
  CInterfacePtr<ISessionContext> session;
  ASSERT_EQ(1, scCreateSessionContext(nullptr, reinterpret_cast<void**>(&session)));
  ASSERT_EQ(1, scSetCurrentSessionContext(session));
  CInterfacePtr<ICollection> first, second;
  ASSERT_EQ(kcomSuccess, catalog->createCollection(query("A"), nullptr, nullptr, &first)) << takeError();
  ASSERT_EQ(kcomSuccess, catalog->createCollection(query(), nullptr, nullptr, &second)) << takeError();
  // The session made its file for the first collection: asking again
  // creates nothing.
  CInterfacePtr<IUnknown> shared;
  // The creator passed here fails, so the call can succeed only if the session already has its
  // file.
  EXPECT_EQ(kcomSuccess, session->getTempFile([](IUnknown**) { return 0; }, &shared));
  EXPECT_TRUE(shared);
  CInterfacePtr<ITempFile> file;
  ASSERT_EQ(kcomSuccess, shared->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&file)));
  int32 count = 0;
  EXPECT_EQ(kcomSuccess, outside->getCount(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(kcomSuccess, first->getCount(&count));
  // The two collections on the shared file keep separate contents: three A's here, all five
  // records in the second.
  EXPECT_EQ(3, count);
  EXPECT_EQ(kcomSuccess, second->getCount(&count));
  EXPECT_EQ(5, count);
  // The session is a local, so the thread must stop using it before the test ends.
  ASSERT_EQ(1, scSetCurrentSessionContext(nullptr));
  for (ICollection* collection :
       {static_cast<ICollection*>(outside), static_cast<ICollection*>(first), static_cast<ICollection*>(second)}) {
    EXPECT_EQ(kcomSuccess, collection->close());
  }
}

TEST_F(VleCollectionTest, AFreeOrderCloneCopiesTheOrderAndLivesOnItsOwn) {
  CVleCollection* const collection = collectionOf(query("A"));
  int32 from = -1;
  // Puts the source in the order 4, 0, 2, which differs from ID order; a clone that lost the free
  // order would show 0, 2, 4.
  ASSERT_EQ(1, collection->moveRecordByID(records[4], 0, &from)) << takeError();
  CInterfacePtr<ICollection> copy;
  ASSERT_EQ(1, collection->clone(&copy)) << takeError();
  CInterfacePtr<IUnsortedIDList> list;
  ASSERT_EQ(kcomSuccess, copy->getIDs(0, 10, &list));
  tIDs ids(3, 0);
  int got = 0;
  ASSERT_EQ(kcomSuccess, list->getIDs(0, 3, ids.data(), &got));
  EXPECT_EQ(titled({4, 0, 2}), ids);
  int32 removed = 0;
  // Removes record 4 from the copy; the source must still list all three afterwards.
  ASSERT_EQ(kcomSuccess, copy->removeRecords(0, 1, &removed));
  EXPECT_EQ(titled({4, 0, 2}), idsOf(collection)) << "the source keeps its records";
  // The clone is not among the fixture's collections and is closed here, before the catalog goes.
  EXPECT_EQ(kcomSuccess, copy->close());
}

TEST_F(VleCollectionTest, AfterTheTableClosedTheCollectionReportsItGone) {
  CVleCollection* const collection = collectionOf(query("A"));
  CInterfacePtr<ITablePrivate> table;
  ASSERT_EQ(kcomSuccess, assets()->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&table)));
  // Closes the table underneath the collection, which itself is not closed until TearDown.
  ASSERT_EQ(kcomSuccess, table->close()) << takeError();
  EXPECT_EQ(0, collection->checkConsistency(nullptr));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  CInterfacePtr<ITable> gone;
  EXPECT_EQ(0, collection->getITable(&gone));
  // Clears the pending error so that it does not reach the next check; the exact code is not part
  // of this test.
  takeError();
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(0, collection->getRecordByID(records[0], nullptr, &record));
  takeError();
  // The "stop" shows that the collection dropped its preference listener when the table closed,
  // without a close() of its own.
  EXPECT_EQ((tEvents{"listen SSea", "stop"}), options.events);
}

TEST_F(VleCollectionTest, ACollectionKeptPastItsCatalogFailsClosedAndReleasesSafely) {
  CInterfacePtr<ICollection> kept;
  {
    // The scope ends this reference to the catalog before the database closes, which leaves the
    // collection as the one object the test still holds.
    CInterfacePtr<IDatabase> catalog;
    ASSERT_EQ(kcomSuccess, database->ExternalQueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog)));
    ASSERT_EQ(kcomSuccess, catalog->createCollection(query("A"), nullptr, nullptr, &kept)) << takeError();
  }
  ASSERT_EQ(1, database->close()) << takeError();
  database.reset();
  int32 count = -1;
  EXPECT_NE(kcomSuccess, kept->getCount(&count));
  // The code says that the collection is closed, although the test has closed just the database so
  // far.
  EXPECT_EQ(unsigned(kdbeErrCollectionClosed), takeError());
  CInterfacePtr<IUnsortedIDList> list;
  EXPECT_NE(kcomSuccess, kept->getIDs(0, 1, &list));
  takeError();
  // Closing after the catalog is gone still succeeds, so an owner may call it without checking
  // first.
  EXPECT_EQ(kcomSuccess, kept->close());
}

}  // namespace
