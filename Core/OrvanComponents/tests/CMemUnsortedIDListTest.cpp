// The in-memory unsorted record-ID list, made through the components
// factory: positions, lookups, copies from other lists and the pack form.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FourCharCode.h"
#include "IDListTestSupport.h"
#include "ObjectPackTestSupport.h"
#include "OrvanComponentsTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr u32 kIDsKey = "UIDL"_4cc;

class MemUnsortedIDList : public OrvanComponentsTest {};

TEST_F(MemUnsortedIDList, PositionsMustLieInTheList) {
  typedef std::function<tResultCode(IUnsortedIDList*)> tOperation;
  int ids[] = {7, 7};
  // A, B, C, D stand for 1, 2, 3, 4.
  const struct {
    const char* name;
    tIDs before;
    tOperation operation;
    tIDs after;  // the IDs before, when the operation fails with error 11
    bool succeeds;
  } cases[] = {
      {"inserting into an empty list", {}, [](IUnsortedIDList* l) { return l->insertID(4, 0); }, {4}, true},
      {"inserting at the end", {1}, [](IUnsortedIDList* l) { return l->insertID(4, 1); }, {1, 4}, true},
      {"inserting at the front", {1, 2}, [](IUnsortedIDList* l) { return l->insertID(1, 0); }, {1, 1, 2}, true},
      {"inserting past the end", {1}, [](IUnsortedIDList* l) { return l->insertID(4, 2); }, {1}, false},
      {"inserting before the start", {1}, [](IUnsortedIDList* l) { return l->insertID(4, -1); }, {1}, false},
      {"appending duplicates", {7}, [&](IUnsortedIDList* l) { return l->appendIDs(ids, 2); }, {7, 7, 7}, true},
      {"appending a negative count", {7}, [&](IUnsortedIDList* l) { return l->appendIDs(ids, -1); }, {7}, false},
      {"removing", {5, 6, 5}, [](IUnsortedIDList* l) { return l->removeID(2); }, {5, 6}, true},
      {"removing past the end", {5, 6}, [](IUnsortedIDList* l) { return l->removeID(2); }, {5, 6}, false},
      {"moving forward", {1, 2, 3, 4}, [](IUnsortedIDList* l) { return l->moveID(0, 2); }, {2, 3, 1, 4}, true},
      {"moving back", {1, 2, 3, 4}, [](IUnsortedIDList* l) { return l->moveID(3, 1); }, {1, 4, 2, 3}, true},
      {"moving in place", {1, 2, 3}, [](IUnsortedIDList* l) { return l->moveID(1, 1); }, {1, 2, 3}, true},
      {"moving past the end", {1, 2, 3}, [](IUnsortedIDList* l) { return l->moveID(0, 3); }, {1, 2, 3}, false},
      {"moving from past the end", {1, 2, 3}, [](IUnsortedIDList* l) { return l->moveID(3, 0); }, {1, 2, 3}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tUnsortedRef list = unsortedList(c.before);
    EXPECT_EQ(c.succeeds ? kcomSuccess : kcomFailure, c.operation(list));
    EXPECT_EQ(c.succeeds ? 0u : 11u, takeError());
    EXPECT_EQ(c.after, idsOf(list));
  }
}

TEST_F(MemUnsortedIDList, HasIDFindsTheFirstEqualID) {
  const tUnsortedRef list = unsortedList({5, 6, 5});
  const struct {
    int id;
    int present;
    int position;
  } cases[] = {{5, 1, 0}, {6, 1, 1}, {8, 0, -1}};
  for (const auto& c : cases) {
    int present = -1, position = -2;
    EXPECT_EQ(kcomSuccess, list->hasID(c.id, &present, &position));
    EXPECT_EQ(c.present, present) << c.id;
    EXPECT_EQ(c.position, position) << c.id;
  }
}

TEST_F(MemUnsortedIDList, CopyFromTakesEitherKindOfListInItsOrder) {
  const tUnsortedRef list = unsortedList({1});
  ASSERT_EQ(kcomSuccess, list->copyFrom(sortedList({9, -3, 4, 4})));
  EXPECT_EQ(tIDs({-3, 4, 4, 9}), idsOf(list));
  ASSERT_EQ(kcomSuccess, list->copyFrom(unsortedList({8, 2, 8})));
  EXPECT_EQ(tIDs({8, 2, 8}), idsOf(list));
  ASSERT_EQ(kcomSuccess, list->copyFrom(list));
  EXPECT_EQ(tIDs({8, 2, 8}), idsOf(list));

  // Something that is no ID list leaves the list as it was.
  EXPECT_EQ(kcomFailure, list->copyFrom(newPack()));
  EXPECT_EQ(11u, takeError());
  EXPECT_EQ(kcomFailure, list->copyFrom(nullptr));
  EXPECT_EQ(11u, takeError());
  EXPECT_EQ(tIDs({8, 2, 8}), idsOf(list));
}

TEST_F(MemUnsortedIDList, ThePackKeepsTheOrderAndDuplicates) {
  const tUnsortedRef list = unsortedList({9, -4, 9, 2});
  const tPackRef pack = packOf(list);
  EXPECT_EQ((std::vector<std::string>{"UIDL"}), keysOf(pack));
  const tUnsortedRef copy = unsortedList({100});
  ASSERT_EQ(kcomSuccess, loadPack(copy, pack));
  EXPECT_EQ(tIDs({9, -4, 9, 2}), idsOf(copy));

  // An empty list writes no item, and reading that empties a list.
  const tPackRef empty = packOf(unsortedList({}));
  EXPECT_EQ(std::vector<std::string>(), keysOf(empty));
  ASSERT_EQ(kcomSuccess, loadPack(copy, empty));
  EXPECT_EQ(tIDs(), idsOf(copy));

  // A sorted list's pack is no unsorted list's.
  ASSERT_EQ(kcomSuccess, loadPack(copy, packOf(sortedList({1, 2}))));
  EXPECT_EQ(tIDs(), idsOf(copy));
  int has = 1;
  EXPECT_EQ(kcomSuccess, packOf(copy)->hasKey(kIDsKey, &has));
  EXPECT_EQ(0, has);
}

}  // namespace
