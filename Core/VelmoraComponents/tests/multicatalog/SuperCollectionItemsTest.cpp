// The item operations of the multi-catalog collection: reading ranges and
// positions, moving an item by hand, single items and batches added and
// removed through the member collections, and the copy of another list.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "multicatalog/SuperCollectionTestSupport.h"

namespace {

// Order, duplicates and unknown IDs are kept as given, since the batch tests pass such lists on
// purpose.
CStdVector<tItemIdentifier> identifiers(const std::vector<tItem>& items) {
  CStdVector<tItemIdentifier> made;
  for (const auto& [catalogID, recordID] : items) made.add({catalogID, recordID});
  return made;
}

// `first` is a copy, so the caller's list is not changed and calls can be nested.
std::vector<tItem> joined(std::vector<tItem> first, const std::vector<tItem>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The tests expect 1 for a list sorted by a field and 2 after an item was moved by hand. The other
// outputs are not wanted and are passed as null.
int modeOf(ISuperCollectionClient* super) {
  int mode = 0;
  EXPECT_EQ(kcomSuccess, super->getSorting(&mode, static_cast<int*>(nullptr), nullptr));
  return mode;
}

// A progress that refuses to start.
class RefusingProgress : public TestProgress {
 public:
  // Makes a batch fail at its very start, so a test can see whether any member was touched before
  // the progress was set up.
  tResultCode init(const CXString&, int, int) override { return kcomFailure; }
};

// The names are out of order within each catalog and follow from one to the other, Alpha and Bravo
// in `two`, Charlie to Delta and Echo in `three`. A sorted list therefore never looks like one in
// the order of creation.
class SuperCollectionItemsTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    two = newCatalog("Two.vkf", {{"Bravo", 10}, {"Alpha", 20}});
    three = newCatalog("Three.vkf", {{"Echo", 5}, {"Charlie", -1}, {"Delta", 5}});
  }

  // Sorted by record name when opened.
  void sortByName() {
    // Call this before the collection is made, because the options take effect when it is opened.
    options.sortAfterOpen = 1;
    options.sortField = CXString(g_fidRecordName).getCharBuf();
  }

  // Runs `call` outside the session: the test's user may read no record,
  // which the item changes and their events read.
  tResultCode unchecked(const std::function<tResultCode()>& call) {
    // Starts as a failure, so that a call which never ran cannot be taken for a success.
    tResultCode result = kcomFailure;
    outsideSession([&] { result = call(); });
    return result;
  }

  // A list of both catalogs, announcements so far forgotten.
  CInterfacePtr<ISuperCollectionClient> bothCatalogs() {
    // `two` takes positions 0 and 1, `three` positions 2 to 4, unless the options ask for sorting.
    // Dropping the events of the joins lets a test compare its own events exactly.
    CInterfacePtr<ISuperCollectionClient> super = newSuper();
    join(super, two);
    join(super, three);
    events.take();
    return super;
  }

  tCatalog two, three;
};

// ---- Reading

struct tRangeCase {
  const char* name;
  unsigned start;
  unsigned count;
  std::vector<size_t> expected;  // positions in the list of eight
};

// Lets GoogleTest print the name of a failing case instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const tRangeCase& c) { return os << c.name; }

// A range is cut at the end of the list: 10 items from position 5 of eight give 5, 6 and 7. A
// start at or beyond the end is no error and gives an empty list.
const tRangeCase kRangeCases[] = {
    {"Within", 1, 3, {1, 2, 3}}, {"PastTheEnd", 5, 10, {5, 6, 7}}, {"AtTheEnd", 8, 1, {}},
    {"BeyondTheEnd", 20, 5, {}}, {"NoneAsked", 2, 0, {}},
};

class SuperCollectionRanges : public SuperCollectionItemsTest, public testing::WithParamInterface<tRangeCase> {};

TEST_P(SuperCollectionRanges, YieldWhatTheListHoldsThere) {
  const tRangeCase& c = GetParam();
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  join(super, newCatalog("Four.vkf", {{"Foxtrot", 1}, {"Golf", 2}, {"Hotel", 3}}));
  const std::vector<tItem> all = itemsOf(super);
  ASSERT_EQ(8u, all.size());
  CStdVector<tItemIdentifier> got;
  // This entry must be gone afterwards, also in the cases that expect nothing: the call replaces
  // the content of the list and does not append to it.
  got.add({99, 99});
  ASSERT_EQ(kcomSuccess, super->getItemIdentifiers(c.start, c.count, &got));
  std::vector<tItem> expected;
  for (size_t position : c.expected) expected.push_back(all[position]);
  EXPECT_EQ(expected, itemsIn(got));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, super->countItems(&count));
  EXPECT_EQ(8u, count);
}

INSTANTIATE_TEST_SUITE_P(Reading, SuperCollectionRanges, testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SuperCollectionItemsTest, AnItemsIndexIsItsPositionOrMinusOne) {
  CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
  join(super, two);
  join(super, three);
  CSuperCollectionLocal* const object = objectOf(super);
  // The two items of `two` come first, so the second record of `three` is at 2 + 1 = 3.
  EXPECT_EQ(3, object->getItemIndex(three.id, three.records[1]));
  int index = 7;
  // An unknown record is no failure for the older call. It answers 1 and reports the absence
  // through the index, which is set from 7 to -1.
  EXPECT_EQ(1, object->getItemIndex_deprecatedIn8(two.id, 4711, &index));
  EXPECT_EQ(-1, index);
}

// ---- Moving

struct tMoveCase {
  const char* name;
  unsigned from;
  unsigned to;
  std::vector<size_t> order;  // of the items before the move
  // The positions in the event count as if the item stood at both places for a moment. Moving 0 to
  // 2 inserts before position 3 and gives 0 and 3; moving 3 to 1 inserts at 1, which pushes the
  // old place to 4, and gives 4 and 1.
  int oldPosition;
  int newPosition;
};

std::ostream& operator<<(std::ostream& os, const tMoveCase& c) { return os << c.name; }

// `to` is the index that the item has once the move is done. In "Later" item 0 ends at index 2,
// behind items 1 and 2, which each move up by one.
const tMoveCase kMoveCases[] = {
    {"Later", 0, 2, {1, 2, 0, 3, 4}, 0, 3},
    {"Earlier", 3, 1, {0, 3, 1, 2, 4}, 4, 1},
    {"ToTheEnd", 1, 4, {0, 2, 3, 4, 1}, 1, 5},
    {"InPlace", 2, 2, {0, 1, 2, 3, 4}, 2, 2},
};

class SuperCollectionMoves : public SuperCollectionItemsTest, public testing::WithParamInterface<tMoveCase> {};

// The list starts sorted so that the change of its mode can be seen. A move gives up the sorting
// even when the item stays where it is, and the change of sorting is announced before the item.
TEST_P(SuperCollectionMoves, PutTheItemThereAndLeaveTheListFreeSorted) {
  const tMoveCase& c = GetParam();
  sortByName();
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(1, modeOf(super));
  const std::vector<tItem> before = itemsOf(super);
  ASSERT_EQ(kcomSuccess, super->moveItem(c.from, c.to)) << takeError();
  std::vector<tItem> expected;
  for (size_t position : c.order) expected.push_back(before[position]);
  EXPECT_EQ(expected, itemsOf(super));
  EXPECT_EQ(2, modeOf(super));
  const tItem moved = before[c.from];
  EXPECT_EQ((std::vector<std::string>{"collectionSortingChanged list -1 2 0",
                                      "collectionItemUpdated list " + std::to_string(moved.first) + " " +
                                          std::to_string(moved.second) + " " + std::to_string(c.oldPosition) + " " +
                                          std::to_string(c.newPosition) + " 1"}),
            events.take());
}

INSTANTIATE_TEST_SUITE_P(Positions, SuperCollectionMoves, testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SuperCollectionItemsTest, AMoveFromOrToBeyondTheListChangesNothing) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  const std::vector<tItem> before = itemsOf(super);
  // With five items the last valid index is 4, so 5 is the nearest bad value for either argument.
  // A refused move neither reorders the list nor announces anything.
  EXPECT_EQ(kcomFailure, super->moveItem(5, 0));
  EXPECT_EQ(kcomFailure, super->moveItem(0, 5));
  EXPECT_EQ(before, itemsOf(super));
  EXPECT_TRUE(events.take().empty());
}

// ---- Single items

TEST_F(SuperCollectionItemsTest, ASingleItemLeavesAndComesBackThroughItsCollection) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  const tItem charlie = three.item(1);
  int removedAt = -7;
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->removeItem(charlie.first, charlie.second, &removedAt); }))
      << takeError();
  // Charlie is the second item of `three`, behind the two of `two`: 2 + 1 = 3. The value is the
  // position in the whole list and not in the member collection.
  EXPECT_EQ(3, removedAt);
  EXPECT_EQ(joined(itemsAt(two, {0, 1}), itemsAt(three, {0, 2})), itemsOf(super));
  // The item must leave the member collection as well as the list, or the two would no longer
  // agree.
  EXPECT_EQ(joined(itemsAt(two, {0, 1}), itemsAt(three, {0, 2})), memberItems());
  EXPECT_EQ(std::vector<std::string>{"collectionItemDeleted list " + std::to_string(charlie.first) + " " +
                                     std::to_string(charlie.second) + " 3"},
            events.take());

  unsigned addedAt = 777;
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->addItem(charlie.first, charlie.second, &addedAt); }))
      << takeError();
  // The item comes back at the end, not at its old position 3, because a list that is not sorted
  // appends.
  EXPECT_EQ(4u, addedAt);
  EXPECT_EQ(joined(itemsAt(two, {0, 1}), itemsAt(three, {0, 2, 1})), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionItemAdded list " + std::to_string(charlie.first) + " " +
                                     std::to_string(charlie.second) + " 4"},
            events.take());

  // A record that is an item already, or that the catalog lacks, is no
  // new item and has no position to tell.
  for (const int recordID : {charlie.second, 4711}) {
    // Both calls succeed without adding. The caller can tell this only by the position, which
    // keeps its 777, so it is set again before each round.
    addedAt = 777;
    EXPECT_EQ(kcomSuccess, unchecked([&] { return super->addItem(three.id, recordID, &addedAt); })) << takeError();
    EXPECT_EQ(777u, addedAt) << recordID;
  }
  EXPECT_EQ(5u, itemsOf(super).size());
  EXPECT_TRUE(events.take().empty());
}

TEST_F(SuperCollectionItemsTest, AListOfOneCatalogTellsTheCollectionsPosition) {
  sortByName();
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  join(super, three);
  int removedAt = -7;
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->removeItem(three.id, three.records[0], &removedAt); }))
      << takeError();
  // Charlie, Delta, Echo.
  EXPECT_EQ(2, removedAt);
  unsigned addedAt = 777;
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->addItem(three.id, three.records[0], &addedAt); }))
      << takeError();
  EXPECT_EQ(2u, addedAt);
  // The item returns to its sorted place. Records 1, 2, 0 are Charlie, Delta and Echo, while the
  // order of creation would be 0, 1, 2.
  EXPECT_EQ(itemsAt(three, {1, 2, 0}), itemsOf(super));
}

TEST_F(SuperCollectionItemsTest, ItemsOfCatalogsThatAreNoMembersAreRefused) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  join(super, two);
  events.take();
  unsigned addedAt = 777;
  // Adding an item of a foreign catalog sets error 6 and leaves the position alone. Removing one
  // fails as well, but sets no error, which the 0 below checks.
  EXPECT_EQ(kcomFailure, unchecked([&] { return super->addItem(three.id, three.records[0], &addedAt); }));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(777u, addedAt);
  int removedAt = -7;
  EXPECT_EQ(kcomFailure, unchecked([&] { return super->removeItem(three.id, three.records[0], &removedAt); }));
  EXPECT_EQ(0u, takeError());
  // This item is in the list, but removeItem needs a place for the position: a null pointer is
  // refused and the item stays.
  EXPECT_EQ(kcomFailure, unchecked([&] { return super->removeItem(two.id, two.records[0], nullptr); }));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(itemsAt(two, {0, 1}), itemsOf(super));
  EXPECT_TRUE(events.take().empty());
}

// ---- Batches

TEST_F(SuperCollectionItemsTest, ABatchLeavesTheMembersAndTheListAndIgnoresWhatIsNoItem) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  // Of the five entries only two remove something. The second mention of Charlie, the record 4711
  // and the unknown catalog are passed over without failing the call, so 5 - 2 = 3 items are left.
  const CStdVector<tItemIdentifier> leaving =
      identifiers({two.item(0), three.item(1), three.item(1), {three.id, 4711}, {three.id + 50, 1}});
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->removeItems(leaving); })) << takeError();
  const std::vector<tItem> left = joined(itemsAt(two, {1}), itemsAt(three, {0, 2}));
  EXPECT_EQ(left, itemsOf(super));
  EXPECT_EQ(left, memberItems());
  // The whole batch gives one event with the new number of items, not one event for each item.
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 3"}, events.take());
}

TEST_F(SuperCollectionItemsTest, ABatchIsAppendedInItsOrderWithoutWhatCannotBeNew) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(kcomSuccess, unchecked([&] {
              return super->removeItems(identifiers({two.item(0), three.item(0), three.item(2)}));
            }));
  events.take();
  // Of seven entries three are new. The unknown catalog, the item still listed, the repeated item
  // and the missing record fall out, and the others keep their order even though they alternate
  // between the catalogs.
  CStdVector<tItemIdentifier> batch = identifiers(
      {three.item(2), {three.id + 50, 1}, two.item(1), two.item(0), three.item(2), {three.id, 4711}, three.item(0)});
  TestProgress progress;
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->addItems(batch, &progress); })) << takeError();
  const std::vector<tItem> added = {three.item(2), two.item(0), three.item(0)};
  // addItems changes its argument: afterwards the batch holds just the items that were added, so
  // the caller can see what was left out.
  EXPECT_EQ(added, itemsIn(batch));
  EXPECT_EQ(joined(joined(itemsAt(two, {1}), itemsAt(three, {1})), added), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 5"}, events.take());
  EXPECT_FALSE(progress.captions.empty());
}

TEST_F(SuperCollectionItemsTest, ABatchJoinsASortedListInItsPlaces) {
  sortByName();
  // With one member, the entry of `two` is ignored both in removing and in adding, and three items
  // remain. With both there are five.
  for (const bool several : {false, true}) {
    SCOPED_TRACE(several ? "several catalogs" : "one catalog");
    CInterfacePtr<ISuperCollectionClient> super = newSuper();
    join(super, three);
    if (several) join(super, two);
    ASSERT_EQ(kcomSuccess, unchecked([&] {
                return super->removeItems(identifiers({three.item(1), three.item(2), two.item(1)}));
              }));
    events.take();
    CStdVector<tItemIdentifier> batch = identifiers({three.item(2), two.item(1), three.item(1)});
    // The progress is optional; a null pointer is accepted.
    ASSERT_EQ(kcomSuccess, unchecked([&] { return super->addItems(batch, nullptr); })) << takeError();
    // Alpha, Bravo, Charlie, Delta, Echo.
    const std::vector<tItem> sorted =
        several ? std::vector<tItem>{two.item(1), two.item(0), three.item(1), three.item(2), three.item(0)}
                : itemsAt(three, {1, 2, 0});
    EXPECT_EQ(sorted, itemsOf(super));
    EXPECT_EQ(1, modeOf(super));
    EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 " + std::to_string(sorted.size())},
              events.take());
    // Closes the list and forgets the members, so that nothing of the first round is counted in
    // the second.
    super->close();
    members.clear();
  }
}

TEST_F(SuperCollectionItemsTest, ABatchWhoseProgressCannotStartChangesNothing) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  ASSERT_EQ(kcomSuccess, unchecked([&] { return super->removeItems(identifiers({two.item(0)})); }));
  events.take();
  CStdVector<tItemIdentifier> batch = identifiers({two.item(0)});
  RefusingProgress progress;
  // The progress refuses before any member is changed, so the list and the member collections both
  // stay at four items and nothing is announced.
  EXPECT_EQ(kcomFailure, unchecked([&] { return super->addItems(batch, &progress); }));
  // Clears the error without checking it, as only the failure itself matters here.
  takeError();
  EXPECT_EQ(4u, itemsOf(super).size());
  EXPECT_EQ(4u, memberItems().size());
  EXPECT_TRUE(events.take().empty());
}

// A progress whose user asks to stop once the first member has begun
// (after the batch's own caption, a member's).
class CancelingProgress : public TestProgress {
 public:
  // With one caption, the batch's own, the answer is still 0. From the second caption on, when the
  // first member is at work, it is 1.
  tResultCode getCanceled(int* canceled) override {
    *canceled = captions.size() > 1;
    return kcomSuccess;
  }
};

// The members do not stop for a cancellation; the batch stops before the
// next member, which keeps its items in the list also when it is sorted.
TEST_F(SuperCollectionItemsTest, ACanceledBatchLeavesTheMembersAfterTheCurrentOneAsTheyWere) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "free");
    options.sortAfterOpen = sorted ? 1 : -1;
    options.sortField = sorted ? CXString(g_fidRecordName).getCharBuf() : "";
    CInterfacePtr<ISuperCollectionClient> super = newSuper();
    join(super, two);
    join(super, three);
    ASSERT_EQ(kcomSuccess, unchecked([&] {
                return super->removeItems(identifiers({two.item(0), three.item(0), three.item(2)}));
              }));
    // The batch names an item of `three` first, yet only the one of `two` gets in: the work goes
    // member by member in the order of joining, not in the order of the batch.
    CStdVector<tItemIdentifier> batch = identifiers({three.item(2), two.item(0), three.item(0)});
    CancelingProgress progress;
    // A cancellation counts as success. What was done until then stays, and the batch is cut down
    // to the one item that was added.
    ASSERT_EQ(kcomSuccess, unchecked([&] { return super->addItems(batch, &progress); })) << takeError();
    EXPECT_EQ(std::vector<tItem>{two.item(0)}, itemsIn(batch));
    std::vector<tItem> listed = itemsOf(super), held = memberItems();
    // The order differs between the free and the sorted round, so both sides are sorted to compare
    // only which items they hold. Of five items three left and one came back, which makes three.
    std::sort(listed.begin(), listed.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, listed);
    EXPECT_EQ(3u, listed.size());
    super->close();
    members.clear();
  }
}

// ---- Copying another list

TEST_F(SuperCollectionItemsTest, ACloneTakesTheSourcesItemsInItsOrder) {
  CInterfacePtr<ISuperCollectionClient> super = bothCatalogs();
  CInterfacePtr<ISuperCollectionClient> source = newSuper();
  addAll(source, three);
  // Moves the first item to the end, so that the source is in an order that no catalog has by
  // itself and the clone must copy.
  ASSERT_EQ(kcomSuccess, source->moveItem(0, 2));
  const std::vector<tItem> order = itemsOf(source);
  events.take();
  ASSERT_EQ(kcomSuccess, super->cloneItemIDs(source)) << takeError();
  EXPECT_EQ(order, itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 3"}, events.take());
  // The member collections are left as they are.
  EXPECT_EQ(5u, memberItems().size());

  // A list cloned from itself keeps its items.
  ASSERT_EQ(kcomSuccess, super->cloneItemIDs(super)) << takeError();
  EXPECT_EQ(order, itemsOf(super));
  events.take();

  CInterfacePtr<ISuperCollectionClient> empty = newSuper();
  // The same copy is made through the engine side of both lists. An empty source is valid: it
  // empties the target and is announced with a count of 0.
  ASSERT_EQ(kcomSuccess, engineSideOf(super)->cloneItemIDs(engineSideOf(empty))) << takeError();
  EXPECT_TRUE(itemsOf(super).empty());
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 0"}, events.take());
}

}  // namespace
