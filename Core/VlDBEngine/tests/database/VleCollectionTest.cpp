// The engine's collection (VleCollection.h) over "AssetRecords" of a real
// catalog, made by the database's createCollection or directly: the set a
// query found, its display order by ID and in free order (forward and
// reversed), records by ID and by position, adding, removing and moving
// records with the events the collection base sends, the restrictions of
// the live filter and the view permission, the temporary file of a
// session, cloning, and closing with the table or the catalog.

#include <gtest/gtest.h>

#include "database/VleCollectionTestSupport.h"

namespace {

// ---- The set and its order

TEST_F(VleCollectionTest, TheCollectionHoldsWhatTheQueryFoundInIDOrder) {
  // The fixture's five records carry the titles A, B, A, C and A, so a query for A finds indexes
  // 0, 2 and 4. Index 1, the B, serves as the record that exists in the table but is no member.
  CVleCollection* const collection = collectionOf(query("A"));
  int32 count = 0, has = 0;
  ASSERT_EQ(1, collection->getCount(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(titled({0, 2, 4}), idsOf(collection));
  // A range is a start and a count: from 1 for 5 in a set of three leaves positions 1 and 2, and a
  // start of 7 leaves nothing. Both are answered as lists, unlike negative values, which fail.
  EXPECT_EQ(titled({2, 4}), idsOf(collection, 1, 5)) << "a range past the end is shorter";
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
  // Each case makes its own collection, so a move or a direction from one case cannot leak into
  // the next. The last row traces as 0, 2, 4 in ID order, then 2, 0, 4 after the move, then 4, 0,
  // 2 when reversed.
  for (const auto& order : cases) {
    CVleCollection* const collection = collectionOf(query("A"));
    if (order.freeOrder) {
      // The old position is optional: the reversed case does without it.
      int32 from = -1;
      // The move comes before the direction is set, so position 0 is the front of the forward
      // order. The reversal afterwards shows the moved record last. The old position is 1 because
      // index 2 is the second member of 0, 2, 4.
      ASSERT_EQ(1, collection->moveRecordByID(records[2], 0, order.direction ? nullptr : &from)) << takeError();
      EXPECT_EQ(order.direction ? -1 : 1, from);
    }
    ASSERT_EQ(1, collection->setFreeSortDirection(order.direction));
    tIDs expected;
    for (const int32 index : order.shown) expected.push_back(records[size_t(index)]);
    EXPECT_EQ(expected, idsOf(collection)) << order.name;
    EXPECT_EQ((tIDs{expected[0], expected[1]}), idsOf(collection, 0, 2)) << order.name;
    // The second window asks for two records where one is left, so clipping at the end is checked
    // in each order and not only in plain ID order.
    EXPECT_EQ(tIDs{expected[2]}, idsOf(collection, 2, 2)) << order.name;
    for (int32 position = 0; position < 3; ++position) {
      EXPECT_EQ(position, positionOf(collection, expected[size_t(position)])) << order.name;
      CInterfacePtr<IRecord> record;
      // The caller must hold the read lock for the _alreadyLocked call. The lookup is checked with
      // EXPECT, not ASSERT, because a failing ASSERT would return from the test with the lock
      // still held. For the same reason the record is examined only after the unlock.
      ASSERT_EQ(1, collection->readLock());
      EXPECT_EQ(1, collection->getIndRecord_alreadyLocked(position, nullptr, &record)) << order.name << takeError();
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
  // The pairs are start and count: a negative start and a negative count each fail as out of
  // range, and the out pointer stays null.
  for (const auto& range : {std::pair<int32, int32>{-1, 2}, {0, -1}}) {
    EXPECT_EQ(0, collection->getIDs(range.first, range.second, &list));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError()) << range.first << " " << range.second;
    EXPECT_FALSE(list);
  }
  ASSERT_EQ(1, collection->readLock());
  // These two positions lie just outside the valid 0 to 2 of a set of three. A bad position is
  // reported as not found, whereas a bad range above is reported as out of range.
  for (const int32 position : {-1, 3}) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(0, collection->getIndRecord_alreadyLocked(position, nullptr, &record)) << position;
    EXPECT_EQ(unsigned(kdbeErrNotFound), takeError()) << position;
    EXPECT_FALSE(record) << position;
  }
  EXPECT_EQ(1, collection->readUnlock());
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(0, collection->getRecordByID(records[1], nullptr, &record)) << "not a member";
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  // Starting from 0 makes the later -1 meaningful: it shows that the failed move writes the old
  // position as "none" and does not leave the caller's value.
  int32 from = 0;
  EXPECT_EQ(0, collection->moveRecordByID(records[1], 0, &from));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  EXPECT_EQ(-1, from);

  CVleCollection* const empty = collectionOf(query("none"));
  EXPECT_EQ(tIDs{}, idsOf(empty, 0, 10));
}

// Records read many at once are the collection's members as a read of each
// gives them; an ID the collection does not hold, or that no record has,
// is null.
TEST_F(VleCollectionTest, ManyRecordsReadAtOnceAreTheMembersAsEachReadGivesThem) {
  CVleCollection* const collection = collectionOf(query("A"));
  // In turn: a member, a record outside the collection, one member asked for twice, and an ID
  // above the created ones. The IDs are neither sorted nor unique, so the answers must follow the
  // slots of the request.
  const std::vector<int32> asked = {records[4], records[1], records[0], records[0], records[4] + 1000};
  std::vector<IRecord*> read(asked.size(), nullptr);
  ASSERT_EQ(1, collection->getRecordsByID(asked.data(), int32(asked.size()), nullptr, read.data())) << takeError();
  for (size_t index = 0; index < asked.size(); ++index) {
    CInterfacePtr<IRecord> alone, many;
    // The bulk read fills an array of raw pointers. Writing through the smart pointer's address,
    // as an out parameter does, makes it the holder of that slot's reference, which is then
    // released at the end of the turn. The repeated ID has two slots, each taken over separately.
    IRecord** slot = &many;
    *slot = read[index];
    // The single read is the yardstick: where it fails, the bulk slot must be null, and where it
    // succeeds, the contents must match. No list of expected members is written out here.
    if (!collection->getRecordByID(asked[index], nullptr, &alone)) {
      EXPECT_EQ(unsigned(kdbeErrNotFound), takeError()) << asked[index];
      EXPECT_FALSE(many) << asked[index];
      continue;
    }
    ASSERT_TRUE(many) << asked[index];
    CInterfacePtr<IPack> expected, got;
    ASSERT_EQ(kcomSuccess, alone->getDataPack(&expected));
    ASSERT_EQ(kcomSuccess, many->getDataPack(&got));
    // The packs are compared by their bytes, so the two reads may return different objects as long
    // as the contents are equal.
    EXPECT_EQ(bytesOf(expected), bytesOf(got)) << asked[index];
  }
  // A count of zero succeeds even with null arrays.
  EXPECT_EQ(1, collection->getRecordsByID(nullptr, 0, nullptr, nullptr));
}

// ---- Adding, removing and moving, with the base's events

TEST_F(VleCollectionTest, AddedRecordsAreAnnouncedAtTheirDisplayPositions) {
  CVleCollection* const collection = collectionOf(query("A"));
  int32 position = -1, added = -1;
  // The calls through m_xICollection answer kcomSuccess, while the class's own methods answer 1
  // for success and 0 for failure. Keep the two apart when changing an assertion.
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[1], &position, &added)) << takeError();
  EXPECT_EQ(1, added);
  EXPECT_EQ(1, position);
  // An ID the table lacks is not an error: the call succeeds and reports 0 added. The event list
  // below holds one entry only, so nothing is announced for it either.
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(987654, &position, &added));
  EXPECT_EQ(0, added) << "the table lacks it";
  EXPECT_EQ(tEvents{"item added " + std::to_string(records[1]) + " at 1"}, items.take());
  EXPECT_EQ(titled({0, 1, 2, 4}), idsOf(collection));
}

TEST_F(VleCollectionTest, ItemListenersAreOfferedTheRecordOfEachChange) {
  CVleCollection* const collection = collectionOf(query("A"));
  ItemEventLog log;
  // The log is a local object that the collection calls back, so it is unregistered at the end of
  // the test, before it goes out of scope.
  ASSERT_EQ(1, collection->registerUpdateInterface(IID_IItemListener, &log));
  ASSERT_EQ(1, collection->addRecordByID(records[1], nullptr, nullptr, nullptr, nullptr, 1)) << takeError();
  int32 removed = 0;
  ASSERT_EQ(1, collection->removeRecordsByID(&records[1], 1, &removed)) << takeError();
  const std::string id = std::to_string(records[1]);
  // The add passes null for its optional arguments and the removal passes nothing but an ID, yet
  // both events show the title B. The deleted event gives position 1, where the record stood
  // before it left.
  EXPECT_EQ((tEvents{"added " + id + " at 1 B B", "deleted " + id + " at 1 B"}), log.events)
      << "a record the change did not bring is read from the table";
  ASSERT_EQ(1, collection->unregisterUpdateInterface(IID_IItemListener, &log));
}

TEST_F(VleCollectionTest, TheBulkAddCountsEveryIDTheTableHolds) {
  CVleCollection* const collection = collectionOf(query("A"));
  // Three of these four IDs are counted, but only index 3 is new, so the set grows from three
  // members to four. The count therefore says how many IDs the table knew, not how many records
  // joined.
  int32 several[] = {records[3], records[3], 999999, records[0]};
  int32 added = -1;
  ASSERT_EQ(1, collection->addRecordsByID(several, 4, &added, nullptr)) << takeError();
  EXPECT_EQ(3, added) << "a repeated ID and a member count, an unknown one does not";
  EXPECT_EQ(titled({0, 2, 3, 4}), idsOf(collection));
  // A bulk add sends one content event with the new size, here 4, in place of an item event for
  // each record.
  EXPECT_EQ(tEvents{"content 4"}, items.take());
}

TEST_F(VleCollectionTest, RemovalsAreAnnouncedWithTheirDisplayPositions) {
  CVleCollection* const collection = collectionOf(query("A"));
  ASSERT_EQ(1, collection->setFreeSortDirection(1));
  int32 removed = -1;
  // With the direction reversed the display order is 4, 2, 0, so positions 0 and 1 are the records
  // with indexes 4 and 2. Positions given to removeRecords are display positions, not places in ID
  // order.
  ASSERT_EQ(1, collection->removeRecords(0, 2, &removed)) << takeError();
  EXPECT_EQ(2, removed);
  // The events run from the highest position down: first position 1, then position 0. Each
  // position is thus still right for a listener that applies the removals one after another; going
  // upwards, the second one would already have shifted.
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
  // The switch to the free order is announced before the move, and the order is announced again
  // after it. The item event carries -1 where an ordinary update carries the record's ID, followed
  // by the old position 2 and the new position 0.
  EXPECT_EQ((tEvents{"sorting 2 0 fields 0", "item updated -1 2 0 moved fields 0", "sorting 2 0 fields 0"}),
            items.take());
  EXPECT_EQ(titled({4, 0, 2}), idsOf(collection));
  int32 mode = -1, direction = -1;
  ASSERT_EQ(1, collection->getSorting(&mode, &direction, nullptr));
  // Mode 2 is what a collection reports in free order; SearchesTellTheListenersAndDropTheFreeOrder
  // shows it going back to 0 after a new search.
  EXPECT_EQ(2, mode);
  EXPECT_EQ(0, direction);
}

TEST_F(VleCollectionTest, TheTablesRecordEventsReachACollectionThatHoldsAll) {
  // A query without a title finds all five records. Such a collection takes in records added to
  // the table later, which is why the D appears at position 5 without any call on the collection.
  CVleCollection* const collection = collectionOf(query());
  const int added = addAsset("D");
  EXPECT_EQ(tEvents{"item added " + std::to_string(added) + " at 5"}, items.take());
  ASSERT_EQ(kcomSuccess, assets()->deleteRecord(records[1]));
  EXPECT_EQ(tEvents{"item deleted " + std::to_string(records[1]) + " at 1"}, items.take());
  EXPECT_EQ(5u, idsOf(collection).size());
}

TEST_F(VleCollectionTest, ABulkAddOnItsOwnPathReportsProgressOncePerFiveHundredIDs) {
  const struct {
    int32 count;
    const char* caption;  // empty: the progress is not used
    // The expected maximum is the count divided by 500, rounded down, plus one; the steps are the
    // count divided by 500, rounded up. So 1000 IDs give a maximum of 3 but only 2 steps, and 1001
    // give 3 and 3. A batch of 50 leaves the progress untouched.
    unsigned long long maximum, steps;
  } cases[] = {{50, "", 0, 0}, {150, "x", 1, 1}, {1000, "x", 3, 2}, {1001, "x", 3, 3}};
  for (const auto& one : cases) {
    CVleCollection* const collection = collectionOf(query("none"));
    std::vector<int32> ids(size_t(one.count), 0);
    // The table holds none of these IDs, so nothing is added, yet the progress still advances: it
    // follows the IDs worked through and not the records that joined.
    for (int32 index = 0; index < one.count; ++index) ids[size_t(index)] = 200000 + index;
    TestProgress progress;
    int32 added = -1;
    ASSERT_EQ(1, collection->addRecordsByID(ids.data(), one.count, &added, &progress)) << takeError();
    EXPECT_EQ(0, added);
    // The caption in the table only says whether one is expected; the text itself comes from the
    // module's string, so the test does not depend on its wording.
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
  // Index 1 is no member, so its update goes unannounced. Index 2 stands at position 1 and is
  // announced with the same old and new position. It stays a member although its title no longer
  // matches the query: a change of content does not run the search again.
  for (const size_t index : {1u, 2u}) {
    ASSERT_EQ(kcomSuccess, assets()->updateRecord(records[index], change, nullptr)) << takeError();
  }
  EXPECT_EQ(tEvents{"item updated " + std::to_string(records[2]) + " 1 1 fields 1"}, items.take());
}

// ---- Restrictions

TEST_F(VleCollectionTest, RestrictedCollectionsHandOutAndAnnounceOnlyTheirOwnRecords) {
  // The arguments are the search, the live filter and the view permission. Either restriction is
  // enough to admit a record here, so the A's and the C remain and the B is left out.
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
  // Taking out the C makes it a record that the restrictions would admit but the set no longer
  // holds. The browser below must therefore go by membership: five IDs asked for, less the B and
  // this C, gives 3.
  ASSERT_EQ(1, collection->removeRecordsByID(&records[3], 1, nullptr)) << takeError();
  // The events so far are dropped here, so the empty list expected at the end covers just the
  // calls that follow.
  items.take();
  ASSERT_EQ(1, collection->getRecords(asked, nullptr, &browser)) << takeError();
  int browsed = 0;
  ASSERT_EQ(kcomSuccess, browser->countRecords(&browsed));
  EXPECT_EQ(3, browsed) << "not B, not the removed C";

  int32 removed = -1;
  ASSERT_EQ(1, collection->removeRecordsByID(&records[1], 1, &removed));
  EXPECT_EQ(0, removed);
  // The C still exists in the table but left the collection above, so deleting it from the table
  // must not reach the collection's listeners.
  ASSERT_EQ(kcomSuccess, assets()->deleteRecord(records[3]));
  EXPECT_EQ(tEvents{}, items.take()) << "records outside the collection are not announced";
}

TEST_F(VleCollectionTest, LiveFilterAndViewPermissionRestrictTogetherOrEachAlone) {
  PrefsRegistry registry;
  setProduct("CollectionTest");
  // Titles A, B, A, C, A; the live filter finds the A's, the view
  // permission the C.
  const struct {
    const char* name;
    bool live, view, legacy;
    tIDs expected;
  } cases[] = {
      {"either", true, true, false, titled({0, 2, 3, 4})},
      {"both (legacy)", true, true, true, tIDs{}},
      {"live filter alone", true, false, false, titled({0, 2, 4})},
      {"live filter alone (legacy)", true, false, true, titled({0, 2, 4})},
      {"view permission alone", false, true, false, titled({3})},
      {"view permission alone (legacy)", false, true, true, titled({3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, CPrefs().setPrefBool(kprefLegacyLiveFilterAndViewPermissionsKey, c.legacy));
    // The conversion is written out because a conditional expression needs one common type for the
    // smart pointer and nullptr. The temporary query lives until the end of the full expression,
    // so the raw pointer stays valid throughout the call.
    CVleCollection* const collection =
        collectionOf(query(), c.live ? query("A").operator IQuery*() : nullptr, c.view ? query("C").operator IQuery*() : nullptr);
    EXPECT_EQ(c.expected, idsOf(collection)) << "created";
    ASSERT_EQ(1, collection->queryNew(query()));
    EXPECT_EQ(c.expected, idsOf(collection)) << "new query";
    // The B's pass neither restriction, so this search leaves the set empty. Extending it by every
    // record must then bring back just the restricted set, which shows that an extension is
    // filtered like a new search.
    ASSERT_EQ(1, collection->queryNew(query("B"), nullptr));
    ASSERT_EQ(1, collection->queryExtend(query(), nullptr));
    EXPECT_EQ(c.expected, idsOf(collection)) << "extended";
    ASSERT_EQ(1, collection->findAll());
    EXPECT_EQ(c.expected, idsOf(collection)) << "find all";
    // A single add passes either query (never both at once) and every user
    // filter, whatever the preference says.
    ASSERT_EQ(1, collection->queryNew(query("B")));
    for (const size_t index : {0, 1, 3}) {
      int32 position = -1, exists = -1;
      ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[index], &position, &exists));
      // The legacy flag is left out of this expression. In the case "both (legacy)" every search
      // above gives an empty set, yet records 0 and 3 are each admitted when added singly. Record
      // 1 passes in no case.
      const bool passes = (c.live && index == 0) || (c.view && index == 3);
      EXPECT_EQ(passes ? 1 : 0, exists) << "record " << index;
    }
  }
}

TEST_F(VleCollectionTest, TheViewPermissionAdmitsOnlyTheCallersOwnKeys) {
  // Records viewable by ann, by bob and by the role staff.
  const auto viewable = [&](const char* holder) {
    CInterfacePtr<ITable> table = assets();
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    // The title V keeps these records out of the searches for A and B below, so they can enter
    // only by way of the view permission.
    EXPECT_EQ(kcomSuccess, record->putString(1, "V"));
    EXPECT_EQ(1, CVleTable::putPermissionsPackToRecord(record, permissionsPack({{holder, "$ViewItem"}})));
    EXPECT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  };
  const int32 ann = viewable("U:{7}:ann"), bob = viewable("U:{8}:bob"), staff = viewable("R:{2}:staff");
  const auto viewers = [&](const char* key) {
    CInterfacePtr<IQuery> made = query();
    // A query without a title finds everything. It is made an ordinary one first, so that the
    // appended condition on the permissions field decides which records it finds.
    EXPECT_EQ(kcomSuccess, made->setSpecial(kQueryOrdinary));
    EXPECT_EQ(kcomSuccess,
              made->appendCondition(kQueryOr, CVleTable::kPermissionsField, nullptr, kQueryFindEqual, CXString(key)));
    return made;
  };
  FakeUserContext context{"U:{7}:ann"};
  context.roles = {"R:{2}:staff"};
  FakeUserInfo user;
  user.setIUserContext(&context);
  const struct {
    // With a user on the thread, a condition counts only if its key is the user's own or one of
    // the user's roles. Ann asking with bob's key thus gets nothing, or just the live filter's B.
    // Without a user the same key is taken as it stands and finds bob's record.
    const char* name;
    const char* key;
    bool withUser, withLive;
    tIDs expected;
  } cases[] = {
      {"another user's key", "U:{8}:bob", true, false, tIDs{}},
      {"another user's key beside a live filter", "U:{8}:bob", true, true, titled({1})},
      {"the caller's key", "U:{7}:ann", true, false, tIDs{ann}},
      {"the caller's role", "R:{2}:staff", true, true, tIDs{records[1], staff}},
      {"no user on the thread", "U:{8}:bob", false, false, tIDs{bob}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SessionScope> session;
    // The scope must cover both the creation, which applies the restrictions, and the single adds,
    // which check them again. It is declared inside the loop, so the user is gone again before the
    // next case.
    if (c.withUser) session = std::make_unique<SessionScope>(&user);
    CVleCollection* const collection =
        collectionOf(query(), c.withLive ? query("B").operator IQuery*() : nullptr, viewers(c.key));
    EXPECT_EQ(c.expected, idsOf(collection));
    // None of the restrictions used here admits an A, so this search empties the set and leaves
    // the single adds to fill it.
    ASSERT_EQ(1, collection->queryNew(query("A")));
    for (const int32 id : {ann, bob, staff}) {
      int32 position = -1, exists = -1;
      ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(id, &position, &exists));
    }
    // The expected members are reused without the B, because the loop above tries only the three
    // records with permissions. For the caller's role, the B and staff's record shrink to staff's
    // record alone.
    tIDs admitted;
    for (const int32 id : c.expected)
      if (id != records[1]) admitted.push_back(id);
    EXPECT_EQ(admitted, idsOf(collection)) << "single adds";
    collection->close();
  }
}

TEST_F(VleCollectionTest, UserFiltersRestrictSearchesAndSingleAdds) {
  PrefsRegistry registry;
  CVleCollection* const collection = collectionOf(query(), query("A"), query("C"));
  // Adding the filter takes effect at once, with no search in between. The live filter and the
  // view permission admit the A's or the C, and the user filter must hold as well, so only index 3
  // remains.
  ASSERT_EQ(1, collection->addFilter(CXString("only C"), query("C")));
  EXPECT_EQ(titled({3}), idsOf(collection));
  ASSERT_EQ(1, collection->findAll());
  EXPECT_EQ(titled({3}), idsOf(collection));
  ASSERT_EQ(1, collection->queryNew(query("A")));
  EXPECT_EQ(tIDs{}, idsOf(collection));
  int32 position = -1, exists = -1;
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[0], &position, &exists));
  EXPECT_EQ(0, exists) << "the live filter admits A, the user filter does not";
  // The new record is an A, which the search and the live filter would accept, but the user filter
  // would not.
  addAsset("A");
  EXPECT_EQ(tIDs{}, idsOf(collection)) << "a filtered collection does not hold all";
}

TEST_F(VleCollectionTest, HoldingAllFollowsTheSearches) {
  const struct {
    const char* name;
    // The combined searches join their steps with &&, so the second runs only after the first
    // succeeded, and the result turns into 1 as the assertion below expects.
    std::function<int(CVleCollection*)> search;
    bool holdsAll;
  } cases[] = {
      {"find all", [&](CVleCollection* c) { return c->findAll(); }, true},
      {"new find-all query", [&](CVleCollection* c) { return c->queryNew(query()); }, true},
      {"new query", [&](CVleCollection* c) { return c->queryNew(query("A")); }, false},
      {"find all, then within a query",
       [&](CVleCollection* c) { return c->findAll() && c->queryIn(query("A")); }, false},
      {"find all, then within a find-all query",
       [&](CVleCollection* c) { return c->findAll() && c->queryIn(query()); }, true},
      {"query, then extended by find all",
       [&](CVleCollection* c) { return c->queryNew(query("A")) && c->queryExtend(query()); }, true},
      {"query, then extended by a query",
       [&](CVleCollection* c) { return c->queryNew(query("A")) && c->queryExtend(query("B")); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins from a search for C, so the state of holding all must come from the case's
    // own searches.
    CVleCollection* const collection = collectionOf(query("C"));
    ASSERT_EQ(1, c.search(collection)) << takeError();
    // The size is measured, not written down, because each case adds one more D to the table and
    // the find-all cases meet a larger table each time. No query here looks for D, so the set
    // grows by one only if the collection holds all.
    const size_t before = idsOf(collection).size();
    items.take();
    addAsset("D");
    EXPECT_EQ(before + (c.holdsAll ? 1 : 0), idsOf(collection).size());
    collection->close();
  }
}

TEST_F(VleCollectionTest, SearchesTellTheListenersAndDropTheFreeOrder) {
  CVleCollection* const collection = collectionOf(query());
  int32 from = -1;
  ASSERT_EQ(1, collection->moveRecordByID(records[4], 0, &from));
  items.take();
  ASSERT_EQ(1, collection->queryNew(query("A")));
  // One content event tells of the search; no separate sorting event is sent for the loss of the
  // free order.
  EXPECT_EQ(tEvents{"content 3"}, items.take());
  EXPECT_EQ(titled({0, 2, 4}), idsOf(collection)) << "back in record-ID order";
  int32 mode = -1, direction = -1;
  ASSERT_EQ(1, collection->getSorting(&mode, &direction, nullptr));
  EXPECT_EQ(0, mode);
}

TEST_F(VleCollectionTest, AFailingRestrictionEmptiesTheCollectionForGood) {
  PrefsRegistry registry;
  // A condition on a field that no index answers cannot be searched.
  const auto unsearchable = [&] {
    CInterfacePtr<IQuery> made = query("A");
    EXPECT_EQ(kcomSuccess, made->appendCondition(kQueryAnd, 0x7777, nullptr, kQueryFindEqual, CXString("x")));
    return made;
  };
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both ? "with a view permission" : "live filter alone");
    // The collection is built by hand because its initialization is expected to fail and the
    // object is still needed afterwards.
    tCollection collection(new CVleCollection(kByteOrderHost));
    const CInterfacePtr<IQuery> live = unsearchable();
    CInterfacePtr<ITable> table = assets();
    EXPECT_EQ(0, collection->initialize(table, query(), live, both ? query("C").operator IQuery*() : nullptr,
                                        catalogTempFile(), database.get()));
    EXPECT_EQ(unsigned(kdbeErrSearchNotCompleted), takeError());
    // The listener joins after the failed initialization, so the log holds only what findAll
    // sends.
    ASSERT_EQ(1, collection->registerUpdateInterface(IID_ICollectionListener, &items));
    // The search itself succeeds although the restriction could not be evaluated. The failed live
    // filter counts as admitting nothing, not as absent: alone it gives an empty set, and beside
    // the view permission it leaves the C, index 3.
    ASSERT_EQ(1, collection->findAll()) << takeError();
    EXPECT_EQ(both ? titled({3}) : tIDs{}, idsOf(collection.get()))
        << "the failed live filter admits nothing, the view permission still does";
    EXPECT_EQ(tEvents{both ? "content 1" : "content 0"}, items.take());
    collection->close();
  }
}

TEST_F(VleCollectionTest, AFailingSearchStillTellsTheListeners) {
  CVleCollection* const collection = collectionOf(query(), query("A"));
  CInterfacePtr<IQuery> unsearchable = query("A");
  ASSERT_EQ(kcomSuccess, unsearchable->appendCondition(kQueryAnd, 0x7777, nullptr, kQueryFindEqual, CXString("x")));
  items.take();
  EXPECT_EQ(0, collection->queryIn(unsearchable));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(1u, items.take().size());
  // The collection began with a search for every record, so a new A would have passed the live
  // filter and joined. It stays out, which shows that the failed search ended that state while the
  // three old members stayed.
  addAsset("A");
  EXPECT_EQ(titled({0, 2, 4}), idsOf(collection)) << "a failed search leaves holding all";
}

TEST_F(VleCollectionTest, FindAllWithTheTableLockedAppliesNoRestriction) {
  CVleCollection* const collection = collectionOf(query(), query("A"));
  ASSERT_EQ(titled({0, 2, 4}), idsOf(collection));
  ASSERT_EQ(1, collection->findAll_tableAlreadyLocked()) << takeError();
  // The live filter admits only the A's, but this variant brings in all five records, the B and
  // the C included.
  EXPECT_EQ(records, idsOf(collection));
  EXPECT_EQ(tEvents{"content 5"}, items.take());
}

// ---- Search statistics

TEST_F(VleCollectionTest, SearchStatisticsCountTheRecordsBeforeAndAfterTheRestrictions) {
  enum : unsigned { kTerms = 1, kBefore, kAfter };
  FakeCatalog statisticsCatalog;
  FakeTable statisticsTable;
  // The fake fields carry the global IDs of the statistics fields; the numbers from the enum are
  // local to this test and serve to read the values back.
  statisticsTable.addField(kTerms, g_fidSearchTerms, 0, "Terms");
  statisticsTable.addField(kBefore, g_fidResultCountBeforeLiveFilter, 2, "Before");
  statisticsTable.addField(kAfter, g_fidResultCount, 2, "After");
  statisticsCatalog.tables["AssetRecords"] = &statisticsTable;
  CStatisticsManager& manager = *CStatisticsManager::getInstance();
  ASSERT_EQ(1, manager.initialize(&statisticsCatalog));
  CVleCollection* const collection = collectionOf(query(), query("A"));
  // A or B: four records found, three left by the live filter.
  CInterfacePtr<IQuery> aOrB = query("A");
  ASSERT_EQ(kcomSuccess, aOrB->appendCondition(kQueryOr, 1, nullptr, kQueryFindEqual, CXString("B")));
  for (const int enabled : {1, 0}) {
    SCOPED_TRACE(enabled ? "statistics on" : "statistics off");
    ASSERT_EQ(1, database->enableStatistics(enabled));
    const size_t before = statisticsTable.added.size();
    {
      // The inner block ends the logger's life with each turn, so the search after the loop runs
      // without one.
      CSearchStatisticsLogger logger;
      ASSERT_EQ(1, collection->queryNew(aOrB)) << takeError();
      // Logging reports success with the statistics switched off too. Only the number of records
      // added to the fake table tells the two cases apart.
      EXPECT_EQ(1, logger.log());
    }
    ASSERT_EQ(before + (enabled ? 1 : 0), statisticsTable.added.size());
    if (enabled) {
      int found = 0, left = 0;
      EXPECT_EQ(kcomSuccess, statisticsTable.added.back()->getLong(kBefore, &found));
      EXPECT_EQ(kcomSuccess, statisticsTable.added.back()->getLong(kAfter, &left));
      EXPECT_EQ(4, found);
      EXPECT_EQ(3, left);
    }
  }
  // Without a logger on the thread the search is the same.
  ASSERT_EQ(1, collection->queryNew(aOrB));
  EXPECT_EQ(titled({0, 2, 4}), idsOf(collection));
  // The manager is one shared instance, while the catalog it was given is a local object. It is
  // closed here, before the fakes go out of scope.
  manager.close();
}

// ---- Category collections

// A collection of categories that shows its master category.
class CategoryCollection : public CVleCollection {
 public:
  CategoryCollection() : CVleCollection(kByteOrderHost) {}
  // The base class keeps this value for its own use and a derived class may read it; -1 means that
  // there is no master category.
  int32 masterCategory() const { return m_masterCategoryID; }
};

TEST_F(VleCollectionTest, CategorySearchesSetTheMasterCategoryAndAddSubCategoriesByPreference) {
  PrefsRegistry registry;
  CInterfacePtr<ITable> categories;
  // An ASSERT that fails inside a helper returns only from the helper. This wrapper ends the test
  // as well, so nothing below runs on a table that was not opened.
  ASSERT_NO_FATAL_FAILURE(openCategoriesByName(categories));
  // The first argument is the parent, with 0 for the top level. The tree is Parent over Kid over
  // Grand, with Other standing beside Parent.
  const int parent = add(0, "Parent"), kid = add(parent, "Kid"), grand = add(kid, "Grand"), other = add(0, "Other");
  for (const bool addsSubCategories : {false, true}) {
    SCOPED_TRACE(addsSubCategories ? "adding sub-categories" : "found categories only");
    // The preference is set before the collection is made, because the live filter is already
    // applied during initialization and must add the sub-categories, or not, by this setting.
    ASSERT_EQ(1, CPrefs().setPrefBool(kprefFindAddsSubCategoriesKey, addsSubCategories));
    CInterfacePtr<IQuery> everything = categoriesNamed();
    tCollection made(new CategoryCollection);
    auto* const collection = static_cast<CategoryCollection*>(made.get());
    ASSERT_EQ(1, collection->initialize(categories, everything, categoriesNamed("Kid"), nullptr, catalogTempFile(),
                                        database.get()))
        << takeError();
    const std::set<int32> kidTree = addsSubCategories ? std::set<int32>{kid, grand} : std::set<int32>{kid};
    EXPECT_EQ(kidTree, membersOf(collection)) << "the live filter";
    EXPECT_EQ(-1, collection->masterCategory()) << "the live filter names no master category";

    // This releases the first collection. The pointer taken from it above must not be used from
    // here on.
    made.reset(new CategoryCollection);
    auto* const plain = static_cast<CategoryCollection*>(made.get());
    ASSERT_EQ(1, plain->initialize(categories, everything, nullptr, nullptr, catalogTempFile(), database.get()));
    ASSERT_EQ(1, plain->queryNew(categoriesNamed("Kid")));
    EXPECT_EQ(kidTree, membersOf(plain));
    // A restriction that leaves one category (as the master-category query
    // of a name does) makes it the master category; the next search resets
    // it.
    ASSERT_EQ(1, plain->findAll());
    ASSERT_EQ(1, plain->preselectRecordsUsingQuery(categoriesNamed("Parent"), 0)) << takeError();
    EXPECT_EQ(parent, plain->masterCategory());
    // Without sub-categories the set is Parent alone and gains Other. With them it is Parent, Kid
    // and Grand, and Other makes four.
    ASSERT_EQ(1, plain->queryExtend(categoriesNamed("Other")));
    EXPECT_EQ(-1, plain->masterCategory()) << "every search resets it";
    const std::set<int32> extended =
        addsSubCategories ? std::set<int32>{parent, kid, grand, other} : std::set<int32>{parent, other};
    EXPECT_EQ(extended, membersOf(plain));
    // Under the category-tree filter a restriction keeps the ancestors
    // that show the found category as a tree.
    ASSERT_EQ(1, plain->addFilter(CXString(CVleCollection::kCategoryTreeFilterName), everything));
    ASSERT_EQ(1, plain->findAll());
    ASSERT_EQ(1, plain->preselectRecordsUsingQuery(categoriesNamed("Grand"), 0)) << takeError();
    // The ancestors Parent and Kid stay whichever way the preference is set; Other, which lies on
    // no path to Grand, is dropped.
    EXPECT_EQ((std::set<int32>{parent, kid, grand}), membersOf(plain));
    plain->close();
  }
}

// A user filter named as the category-tree filter merges the ancestors of
// the found categories into a restriction: never into the view
// permission's. As a user the view permission does not admit (only the
// found category) and as one it admits (the whole tree, as before).
TEST_F(VleCollectionTest, TheCategoryTreeFilterNeverWidensTheViewPermission) {
  PrefsRegistry registry;
  CInterfacePtr<ITable> categories;
  ASSERT_NO_FATAL_FAILURE(openCategoriesByName(categories));
  const int parent = add(0, "Parent"), kid = add(parent, "Kid"), grand = add(kid, "Grand");
  // The cases below keep plain pointers to these two queries, so the smart pointers must outlive
  // the loop.
  CInterfacePtr<IQuery> everything = categoriesNamed(), onlyGrand = categoriesNamed("Grand");
  struct tCase {
    const char* name;
    IQuery* view;
    std::set<int32> expected;
  };
  for (const tCase& c : {tCase{"the view permission admits one category", onlyGrand, {grand}},
                         tCase{"it admits every category", everything, {parent, kid, grand}}}) {
    tCollection made(new CategoryCollection);
    auto* const collection = static_cast<CategoryCollection*>(made.get());
    ASSERT_EQ(1, collection->initialize(categories, everything, nullptr, c.view, catalogTempFile(), database.get()))
        << takeError();
    ASSERT_EQ(1, collection->addFilter(CXString(CVleCollection::kCategoryTreeFilterName), everything));
    ASSERT_EQ(1, collection->findAll()) << takeError();
    // In the first case the tree filter would want Parent and Kid around Grand, but the view
    // permission admits neither, so only Grand is shown. In the second it admits all of them and
    // the tree is complete.
    EXPECT_EQ(c.expected, membersOf(collection)) << c.name;
    collection->close();
  }
}

// Field statistics count what the collection's restrictions admit: the
// user filters, the live filter and the view permission as the collection
// joins them; never the records they hide, and not only the search result
// (titles A, B, A, C, A).
TEST_F(VleCollectionTest, FieldStatisticsCountWhatTheRestrictionsAndUserFiltersAdmit) {
  PrefsRegistry registry;
  setProduct("CollectionTest");
  struct tCase {
    const char* name;
    const char* found;  // null: every record
    bool restricted, legacy;
    const char* filter;  // a user filter's title, or null
    unsigned count;
  } cases[] = {
      {"no restriction", nullptr, false, false, nullptr, 5},
      {"a filter hides all but C", nullptr, false, false, "C", 1},
      {"the filter, whatever the search found", "B", false, false, "C", 1},
      {"live filter A or view permission C", "B", true, false, nullptr, 4},
      {"and a filter of A", "B", true, false, "A", 3},
      {"both must match (legacy)", nullptr, true, true, nullptr, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, CPrefs().setPrefBool(kprefLegacyLiveFilterAndViewPermissionsKey, c.legacy));
    CVleCollection* const collection =
        collectionOf(c.found ? query(c.found) : query(), c.restricted ? query("A").operator IQuery*() : nullptr,
                     c.restricted ? query("C").operator IQuery*() : nullptr);
    if (c.filter) {
      ASSERT_EQ(1, collection->addFilter(CXString("only one title"), query(c.filter)));
    }
    // The set is noted after the filter was added, since that may change it, and before the
    // statistics run. For the search B under live filter A or view permission C it is empty, while
    // the statistics still count 4.
    const tIDs shown = idsOf(collection);
    unsigned count = 0;
    tItemFieldStatisticsEntry range{};
    ASSERT_EQ(1, collection->getItemFieldValueRange(1, &count, &range)) << takeError();
    EXPECT_EQ(c.count, count);
    // The catalog-name field counts every record of the selection.
    CStdVector<tItemFieldStatisticsEntry> entries;
    ASSERT_EQ(1, collection->addTopItemFieldStatistics(0xFFFFFFFB, 1, &range, &entries)) << takeError();
    tItemFieldStatisticsEntry entry{};
    // One entry is expected in every case, also in the legacy case where the restrictions admit
    // nothing; its item count is then 0.
    ASSERT_EQ(1u, entries.size());
    ASSERT_EQ(1, entries.get(0, &entry));
    EXPECT_EQ(c.count, entry.itemCount);
    EXPECT_EQ(shown, idsOf(collection)) << "the set stays as the search left it";
    collection->close();
  }
}

// ---- The usage log

TEST_F(VleCollectionTest, AUseStampsTheRecordAndAddsOneHistoryEntry) {
  enum : unsigned { kLastUsage = 2, kHistory = 3, kMissingHistory = 4 };
  enum tUser { kNoUser, kUser, kUserWithoutContext };
  // The type of a field that names a table.
  constexpr u32 kTableField = 10;
  // The history table's fields, by ID: host item, date, usage, text, user.
  const _GUID* const historyFields[] = {&g_fidHostItemID, &g_fidDate, &g_fidAssetUsage,
                                        &g_fidAssetUsageAdditionalInformation, &g_fidUserUniqueIdentifier};
  // The tables, fields and identifiers are changed under the catalog's write lock, which is held
  // across the whole set-up and released once at its end.
  ASSERT_EQ(1, database->writeLock());
  CInterfacePtr<ITable> made;
  ASSERT_EQ(1, database->createTableWithFieldProperties("UsageHistory", &made)) << takeError();
  for (unsigned id = 1; id <= 5; ++id) {
    // Fields 1 to 3 are created as one type and read back as integers below; fields 4 and 5 are
    // created as the other and read as strings.
    ASSERT_EQ(1, database->createField("UsageHistory", id, ("F" + std::to_string(id)).c_str(),
                                       tFieldType{id >= 4 ? 0u : 2u, ""}))
        << takeError();
    ASSERT_EQ(1, database->setGlobalID("UsageHistory", id, *historyFields[id - 1])) << takeError();
  }
  // The record table's last-usage field and two history fields, one naming
  // a table that is not there; a field carries its identifier only while a
  // case wants it, else one that nothing looks for.
  const char* const qualifiers[] = {"UsageHistory", "Missing"};
  for (unsigned id = kLastUsage; id <= kMissingHistory; ++id) {
    // Field 2 is the last-usage field. Fields 3 and 4 name a table as their qualifier, and the
    // index shifts by 3, so field 3 gets "UsageHistory" and field 4 gets "Missing".
    ASSERT_EQ(1, database->createField("AssetRecords", id, ("F" + std::to_string(id)).c_str(),
                                       tFieldType{id == kLastUsage ? 2u : kTableField, id == kLastUsage ? "" : qualifiers[id - 3]}))
        << takeError();
  }
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  made = nullptr;
  const auto carry = [&](unsigned id, bool wanted, const _GUID& guid) {
    // The stand-by identifier is built from the field's number, so no two fields of the table end
    // up with the same one.
    const _GUID unused = {0x5D1A0000u + id, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    ASSERT_EQ(1, database->setGlobalID("AssetRecords", id, wanted ? guid : unused)) << takeError();
  };
  const struct {
    const char* name;
    bool lastUsage;
    const char* history;  // null: no history field
    tUser user;
    int logged;
    const char* entry;  // "host date usage text user" of the one entry, or null
  } cases[] = {
      {"no user on the thread", true, "UsageHistory", kNoUser, 1, "R 1 3 print -"},
      {"every field", true, "UsageHistory", kUser, 1, "R 1 3 print U:{7}:ann"},
      {"no last-usage field", false, "UsageHistory", kUser, 1, "R 1 3 print U:{7}:ann"},
      {"no history field", true, nullptr, kUser, 1, nullptr},
      {"a history table that is not there", true, "Missing", kUser, 0, nullptr},
      {"a user without a user context", true, "UsageHistory", kUserWithoutContext, 0, nullptr},
  };
  FakeUserContext context{"U:{7}:ann"};
  FakeUserInfo user, contextless;
  user.setIUserContext(&context);
  // An error left by the set-up would make the check for an error in the failing cases pass
  // without cause.
  EXPECT_EQ(0u, takeError());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, database->writeLock());
    carry(kLastUsage, c.lastUsage, g_fidAssetLastUsageDate);
    // Both history fields lose the identifier first, then at most one gets it back. Otherwise a
    // field from the case before could still be found and the entry would go to the wrong table.
    carry(kHistory, false, g_fidAssetUsageHistory);
    carry(kMissingHistory, false, g_fidAssetUsageHistory);
    if (c.history) carry(std::string(c.history) == "Missing" ? kMissingHistory : kHistory, true, g_fidAssetUsageHistory);
    ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
    CInterfacePtr<ITable> history;
    ASSERT_EQ(1, database->getTable("UsageHistory", &history)) << takeError();
    // The history table keeps its entries from case to case, so its IDs are taken before the call
    // and subtracted from those after it. What remains is what this case added.
    CInterfacePtr<IIDList> before, after;
    ASSERT_EQ(kcomSuccess, createMemIDListInstance(&before));
    ASSERT_EQ(kcomSuccess, history->searchAll(before));

    CVleCollection* const collection = collectionOf(query("B"));
    std::unique_ptr<SessionScope> session;
    // The user is on the thread only for the logging itself: the scope starts after the collection
    // is made and ends before the results are read.
    if (c.user != kNoUser) session = std::make_unique<SessionScope>(c.user == kUser ? &user : &contextless);
    const unsigned start = oiuCurrentTime();
    const CXString text("print");
    EXPECT_EQ(c.logged, collection->logUsage(records[1], tAssetUsage(3), &text));
    if (!c.logged) {
      EXPECT_NE(0u, takeError());
    }
    session.reset();

    CInterfacePtr<IRecord> stamped;
    int used = 0;
    ASSERT_EQ(kcomSuccess, assets()->getRecord(records[1], nullptr, &stamped));
    // This also runs for the cases that answer 0, so the record must bear a stamp even where the
    // history entry could not be written.
    if (c.lastUsage) {
      ASSERT_EQ(kcomSuccess, stamped->getInteger(kLastUsage, &used));
      EXPECT_LE(start, unsigned(used));
    }
    ASSERT_EQ(kcomSuccess, createMemIDListInstance(&after));
    ASSERT_EQ(kcomSuccess, history->searchAll(after));
    ASSERT_EQ(kcomSuccess, after->subtract(before));
    int added = 0;
    ASSERT_EQ(kcomSuccess, after->countIDs(&added));
    // A missing history field is no failure: the call answers 1 and adds nothing. A history field
    // whose table is missing, or a user without a context, answers 0 and adds nothing either.
    ASSERT_EQ(c.entry ? 1 : 0, added);
    if (c.entry) {
      int id = 0, got = 0, host = 0, date = 0, usage = 0;
      CXString comment, uid;
      CInterfacePtr<IRecord> entry;
      ASSERT_EQ(kcomSuccess, after->getIDs(0, 1, &id, &got));
      ASSERT_EQ(kcomSuccess, history->getRecord(id, nullptr, &entry));
      entry->getInteger(1, &host);
      entry->getInteger(2, &date);
      entry->getInteger(3, &usage);
      entry->getString(4, &comment);
      // Without a user the entry has no value in field 5 and reading it fails; the dash stands for
      // that in the compared text.
      if (comFailed(entry->getString(5, &uid))) uid = "-";
      EXPECT_EQ(records[1], host);
      EXPECT_LE(start, unsigned(date));
      // "R 1" is fixed text on both sides, because the host and the date vary and are checked
      // separately above. With usage 3, the text print and no user the result is "R 1 3 print -".
      std::string described = std::string("R 1 ") + std::to_string(usage) + " " + comment.getCharBuf() + " " +
                              uid.getCharBuf();
      EXPECT_EQ(c.entry, described);
    }
    collection->close();
  }
}

// ---- Temporary files, cloning, closing

TEST_F(VleCollectionTest, CollectionsOfOneSessionShareItsTemporaryFile) {
  CInterfacePtr<IDatabase> catalog;
  ASSERT_EQ(kcomSuccess, database->ExternalQueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog)));
  CInterfacePtr<ICollection> outside;
  // This collection is made while no session is current; it must count its records just like the
  // two that share a session's file.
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
  // The callback that would create a file makes none and returns 0, so a result can only be the
  // file the session already has.
  EXPECT_EQ(kcomSuccess, session->getTempFile([](IUnknown**) { return 0; }, &shared));
  EXPECT_TRUE(shared);
  CInterfacePtr<ITempFile> file;
  ASSERT_EQ(kcomSuccess, shared->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&file)));
  int32 count = 0;
  EXPECT_EQ(kcomSuccess, outside->getCount(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(kcomSuccess, first->getCount(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(kcomSuccess, second->getCount(&count));
  EXPECT_EQ(5, count);
  // The session is no longer current when the collections are closed below, and closing must
  // succeed all the same.
  ASSERT_EQ(1, scSetCurrentSessionContext(nullptr));
  // The casts turn the smart pointers into plain ones of a single type, which the braced list
  // needs. The loop takes over no ownership.
  for (ICollection* collection :
       {static_cast<ICollection*>(outside), static_cast<ICollection*>(first), static_cast<ICollection*>(second)}) {
    EXPECT_EQ(kcomSuccess, collection->close());
  }
}

TEST_F(VleCollectionTest, AFreeOrderCloneCopiesTheOrderAndLivesOnItsOwn) {
  CVleCollection* const collection = collectionOf(query("A"));
  int32 from = -1;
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
  // Position 0 of the copy is the record with index 4, the one moved to the front. It goes from
  // the copy only; the source still shows it first.
  ASSERT_EQ(kcomSuccess, copy->removeRecords(0, 1, &removed));
  EXPECT_EQ(titled({4, 0, 2}), idsOf(collection)) << "the source keeps its records";
  EXPECT_EQ(kcomSuccess, copy->close());
}

// An options store that cannot load the user's options: one whose user
// never had any.
class OptionlessStore final : public RecordingOptionsStore {
 public:
  tResultCode loadUserOptions(IPack**) override { return kcomFailure; }
};

// A collection is made without reading the user's search settings: its
// clone takes them from its source, and is made where they cannot be read.
TEST_F(VleCollectionTest, ACloneIsMadeWhereTheUsersOptionsCannotBeLoaded) {
  CVleCollection* const collection = collectionOf(query("A"));
  OptionlessStore optionless;
  // The source is made before the store is exchanged, so only the cloning runs without loadable
  // options. The global pointer refers to a local object from here on and is set back before the
  // test ends.
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&optionless);
  CInterfacePtr<ICollection> copy;
  ASSERT_EQ(1, collection->clone(&copy)) << takeError();
  int32 count = 0;
  EXPECT_EQ(kcomSuccess, copy->getCount(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(kcomSuccess, copy->close());
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
}

TEST_F(VleCollectionTest, AfterTheTableClosedTheCollectionReportsItGone) {
  CVleCollection* const collection = collectionOf(query("A"));
  CInterfacePtr<ITablePrivate> table;
  // The table's private interface offers the close used here. The collection is not told to close
  // itself; it has to notice from the table.
  ASSERT_EQ(kcomSuccess, assets()->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&table)));
  ASSERT_EQ(kcomSuccess, table->close()) << takeError();
  EXPECT_EQ(0, collection->checkConsistency(nullptr));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  CInterfacePtr<ITable> gone;
  EXPECT_EQ(0, collection->getITable(&gone));
  takeError();
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(0, collection->getRecordByID(records[0], nullptr, &record));
  takeError();
  // The added "stop" shows that the collection ended its listening to the options when the table
  // closed, without a call to its own close.
  EXPECT_EQ((tEvents{"listen SSea", "stop"}), options.events);
}

TEST_F(VleCollectionTest, ACollectionKeptPastItsCatalogFailsClosedAndReleasesSafely) {
  CInterfacePtr<ICollection> kept;
  {
    CInterfacePtr<IDatabase> catalog;
    ASSERT_EQ(kcomSuccess, database->ExternalQueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog)));
    ASSERT_EQ(kcomSuccess, catalog->createCollection(query("A"), nullptr, nullptr, &kept)) << takeError();
  }
  ASSERT_EQ(1, database->close()) << takeError();
  database.reset();
  int32 count = -1;
  EXPECT_NE(kcomSuccess, kept->getCount(&count));
  EXPECT_EQ(unsigned(kdbeErrCollectionClosed), takeError());
  CInterfacePtr<IUnsortedIDList> list;
  EXPECT_NE(kcomSuccess, kept->getIDs(0, 1, &list));
  takeError();
  // Closing a collection that the catalog has already closed still succeeds, so a holder may
  // follow its normal order of release without asking first.
  EXPECT_EQ(kcomSuccess, kept->close());
}

}  // namespace
