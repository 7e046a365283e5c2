// CCategoryIDs (CategoryIDs.h): a record's category IDs moved between the
// categories field, ID lists and sets.

#include "schema/CategoryIDs.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "CInterfacePtr.h"
#include "IDListTestSupport.h"
#include "TestErrors.h"
#include "tables/VleTableTestSupport.h"
#include "comsComponentsFactory.h"

namespace {

// Checks CCategoryIDs by loading it from a record or an ID list and comparing what it holds or
// passes on to a record, list or set. Most tests start with categoriesOf(), which goes through a
// record's field and so keeps order and duplicates. CCategoryIDs methods report success as 1 and
// failure as 0, unlike the record's own calls, which return kcomSuccess.
constexpr unsigned kCategoriesField = 0xFFFFFFFF;

// The IDs of a categories field written as a record stores them.
CCategoryIDs categoriesOf(const std::vector<int>& ids) {
  CCategoryIDs categories;
  EXPECT_EQ(1, categories.initializeFromRecord(recordWithCategories(ids))) << takeError();
  return categories;
}

TEST(CategoryIDs, TheCategoriesFieldHoldsBigEndianIDsAndGoesWhenThereAreNone) {
  // 0x01020304 has four different bytes, so a wrong byte order would show; -1 covers the sign bit.
  const CCategoryIDs read = categoriesOf({5, 0x01020304, -1});
  EXPECT_EQ((std::vector<int>{5, 0x01020304, -1}), read.ids());

  CInterfacePtr<IRecord> record = recordWithCategories({});
  ASSERT_EQ(1, read.putToRecord(record)) << takeError();
  unsigned char bytes[16] = {};
  // Passes the buffer's capacity in and gets the stored length back: 12 bytes for three IDs.
  int size = int(sizeof bytes);
  ASSERT_EQ(kcomSuccess, record->getBinary(kCategoriesField, bytes, &size));
  const std::vector<unsigned char> expected = {0, 0, 0, 5, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(expected, std::vector<unsigned char>(bytes, bytes + size));

  // No IDs: the field is deleted, and a record without it reads as none.
  ASSERT_EQ(1, CCategoryIDs().putToRecord(record)) << takeError();
  int has = 1;
  ASSERT_EQ(kcomSuccess, record->hasFieldEntry(kCategoriesField, &has));
  EXPECT_EQ(0, has);
  // Deleting again, now that the field is gone, must succeed as well.
  ASSERT_EQ(1, CCategoryIDs().putToRecord(record)) << takeError();
  EXPECT_TRUE(categoriesOf({}).ids().empty());
}

TEST(CategoryIDs, IDListsAndSetsTakeAndGiveEveryID) {
  CCategoryIDs categories;
  ASSERT_EQ(1, categories.initializeFromIDList(sortedList({9, 5, 7}))) << takeError();
  EXPECT_EQ((std::vector<int>{5, 7, 9}), categories.ids());

  CInterfacePtr<IIDList> target = sortedList({1});
  ASSERT_EQ(1, categories.addToIDList(target)) << takeError();
  EXPECT_EQ((std::vector<int>{1, 5, 7, 9}), idsOf(target));

  CStdSet<int> set;
  // The 42 must disappear: getIDs replaces the set's content, whereas addToIDList above keeps the
  // target's 1. The double 3 collapses, leaving two IDs.
  ASSERT_EQ(1, set.add(42));
  ASSERT_EQ(1, categoriesOf({3, 1, 3}).getIDs(&set));
  EXPECT_EQ(2u, set.size());
  EXPECT_TRUE(set.contains(1) && set.contains(3));

  EXPECT_EQ(0, categories.initializeFromIDList(nullptr));
  takeError();
  EXPECT_EQ(0, categories.addToIDList(nullptr));
  takeError();
}

TEST(CategoryIDs, IDsThatNoLongerExistAreDroppedAndTheRestSorted) {
  const struct {
    std::vector<int> ids;
    std::vector<int> existing;
    std::vector<int> after;
    // Counts the IDs missing from the list, not the entries lost. {9, 5, 9, 4} against {5, 9}
    // shrinks from four entries to two, yet reports 1: the 4 is missing, the second 9 merely a
    // duplicate. Sorting and merging happen only when something is dropped.
    int removed;
  } cases[] = {
      {{9, 5, 9, 3}, {3, 5, 9}, {9, 5, 9, 3}, 0},  // all kept: untouched
      {{9, 5, 9, 4}, {5, 9}, {5, 9}, 1},
      {{4}, {5}, {}, 1},
      {{}, {5}, {}, 0},
  };
  for (const auto& c : cases) {
    CCategoryIDs categories = categoriesOf(c.ids);
    int removed = -1;
    ASSERT_EQ(1, categories.removeAllThatNotExistInIDList(sortedList(c.existing), &removed)) << takeError();
    EXPECT_EQ(c.removed, removed);
    EXPECT_EQ(c.after, categories.ids());
  }
  int removed = -1;
  CCategoryIDs categories = categoriesOf({1});
  EXPECT_EQ(0, categories.removeAllThatNotExistInIDList(nullptr, &removed));
  takeError();
  // A failed call leaves the IDs as they were.
  EXPECT_EQ((std::vector<int>{1}), categories.ids());
}

}  // namespace
