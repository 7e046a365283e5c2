// The saved content of a multi-catalog collection (CCollectionSpec.h): its
// pack form as a table of cases, resolving catalogs through the vector,
// the failures, and random contents saved and loaded back.

#include "CCollectionSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "FourCharCode.h"
#include "ItemIdentifier.h"
#include "support/PackObjects.h"
#include "uerErrors.h"

namespace {

// Plain standard containers hold the expected values, so a test can write content as literals and
// compare it with one EXPECT_EQ. Sets and lists are keyed by catalog ID; the entries keep the raw
// number pairs as they lie in the pack.
typedef std::map<int, std::set<int>> tSets;
typedef std::map<int, std::vector<int>> tLists;
typedef std::vector<tItemIdentifier> tEntries;

// In the record, EXCT holds the set entries as one flat block of number pairs, CTCL holds a nested
// pack with one item per list, and ReLa and PaLa are the keys the two layouts are saved under.
constexpr u32 kEXCT = "EXCT"_4cc;
constexpr u32 kCTCL = "CTCL"_4cc;
constexpr u32 kReLa = "ReLa"_4cc;
constexpr u32 kPaLa = "PaLa"_4cc;

// Adds to what the content already holds and clears nothing first, so a second call on the same
// object keeps catalogs it does not name. An empty inner set or list still puts an entry for its
// catalog.
void fill(CCollectionSpec& content, const tSets& sets, const tLists& lists) {
  for (const auto& [catalogID, items] : sets) {
    auto* set = new CStdSet<int>;
    for (int item : items) set->add(item);
    content.m_itemSets.put(catalogID, set);
  }
  for (const auto& [catalogID, items] : lists) {
    auto* list = new CStdVector<int>;
    for (int item : items) list->add(item);
    content.m_itemLists.put(catalogID, list);
  }
}

tSets setsOf(const CCollectionSpec& content) {
  tSets sets;
  CCollectionSpec::tItemSets::CIterator entries;
  content.m_itemSets.iterator(&entries);
  int catalogID = 0;
  CStdSet<int>* items = nullptr;
  while (entries.next(&catalogID, &items)) {
    CStdSet<int>::CIterator it;
    items->iterator(&it);
    int item = 0;
    // Indexing creates the catalog's entry before any item is read, so a catalog with an empty set
    // shows up as {} and does not compare equal to a catalog that is absent.
    std::set<int>& out = sets[catalogID];
    while (it.next(&item)) out.insert(item);
  }
  return sets;
}

// Keeps item order and repeats, unlike setsOf. As there, an empty list still yields an entry for
// its catalog.
tLists listsOf(const CCollectionSpec& content) {
  tLists lists;
  CCollectionSpec::tItemLists::CIterator entries;
  content.m_itemLists.iterator(&entries);
  int catalogID = 0;
  CStdVector<int>* items = nullptr;
  while (entries.next(&catalogID, &items)) {
    std::vector<int>& out = lists[catalogID];
    for (unsigned i = 0; i < items->size(); ++i) {
      int item = 0;
      items->get(i, &item);
      out.push_back(item);
    }
  }
  return lists;
}

// Order, repeats and -1 all pass through unchanged. They matter because the saved references are
// positions in this vector.
CStdVector<int> vectorOf(const std::vector<int>& ids) {
  CStdVector<int> vector;
  for (int id : ids) vector.add(id);
  return vector;
}

// The keys of a record pack, in order.
std::vector<u32> keysOf(IPack* record) {
  unsigned count = 0;
  record->countItems(&count);
  std::vector<u32> keys(count);
  for (unsigned i = 0; i < count; ++i) record->getIndKey(i, &keys[i]);
  return keys;
}

// Reads the entries back without LoadFromPack, so that the saved form is checked on its own. A
// record without the key gives an empty result.
tEntries entriesOf(IPack* record) {
  unsigned type = 0, size = 0;
  if (comFailed(record->getItemInfo(kEXCT, &type, &size))) return {};
  EXPECT_EQ("Long"_4cc, type);
  // An entry is two 32-bit numbers, a catalog reference and an item, so 24 bytes make three
  // entries.
  tEntries entries(size / 8);
  record->getItemPtr(kEXCT, &type, reinterpret_cast<unsigned char*>(entries.data()), &size);
  return entries;
}

// A record without CTCL gives no items at all, while a saved empty list gives an empty inner
// vector. The tables rely on the difference between {} and {{}, {}}.
std::vector<std::vector<int>> listItemsOf(IPack* record) {
  std::vector<std::vector<int>> items;
  CInterfacePtr<IPack> lists;
  unsigned count = 0;
  if (comFailed(record->getPack(kCTCL, &lists)) || comFailed(lists->countItems(&count))) return items;
  for (unsigned i = 0; i < count; ++i) {
    unsigned type = 0, size = 0;
    // The null buffer asks only for type and size; the data follows in a second call once ids has
    // room for it.
    lists->getIndPtr(i, &type, nullptr, &size);
    EXPECT_EQ("Long"_4cc, type);
    std::vector<int> ids(size / 4);
    if (size) lists->getIndPtr(i, &type, reinterpret_cast<unsigned char*>(ids.data()), &size);
    items.push_back(ids);
  }
  return items;
}

// A record pack with the given 'EXCT' entries and 'CTCL' items.
CInterfacePtr<IPack> packOf(const tEntries& entries, const std::vector<std::vector<int>>& listItems) {
  CInterfacePtr<IPack> record = newRec();
  // Empty entries leave the key out instead of writing an empty item, which is how a case
  // describes a record without that key. The same goes for the lists below, but {{}} still writes
  // one empty list.
  if (!entries.empty()) {
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(kcomSuccess, record->putItemPtr(kEXCT, "Long"_4cc, reinterpret_cast<const unsigned char*>(entries.data()),
                                              unsigned(entries.size() * 8)));
  }
  if (!listItems.empty()) {
    CInterfacePtr<IPack> lists = newList();
    for (const std::vector<int>& ids : listItems) {
      EXPECT_EQ(kcomSuccess,
                lists->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(ids.data()), unsigned(ids.size() * 4)));
    }
    EXPECT_EQ(kcomSuccess, record->putPack(kCTCL, lists));
  }
  return record;
}

// The lists have a separate expected result after loading because a leading item 0 is lost in
// saving. The sets must come back exactly as they were given.
struct tSaveCase {
  const char* name;
  tSets sets;
  tLists lists;
  std::vector<int> vector;
  tEntries savedEntries;
  std::vector<std::vector<int>> savedLists;
  tLists loadedLists;
};

class CollectionSpecSaving : public ::testing::TestWithParam<tSaveCase> {};

TEST_P(CollectionSpecSaving, WritesThePackFormAndLoadsItBack) {
  const tSaveCase& c = GetParam();
  CCollectionSpec content;
  fill(content, c.sets, c.lists);
  const CStdVector<int> vector = vectorOf(c.vector);
  CInterfacePtr<IPack> record = newRec();
  // The last argument, 1, includes the sets and lists; 0 limits saving and loading to the layouts.
  ASSERT_EQ(1, content.SaveToPack(record, &vector, 1));
  EXPECT_EQ(c.savedEntries, entriesOf(record));
  EXPECT_EQ(c.savedLists, listItemsOf(record));

  CCollectionSpec loaded;
  // The vector must be the one used for saving, since reference 0 means whatever catalog stands
  // first in it.
  ASSERT_EQ(1, loaded.LoadFromPack(record, &vector, 1));
  EXPECT_EQ(c.sets, setsOf(loaded));
  EXPECT_EQ(c.loadedLists, listsOf(loaded));
}

// In CatalogsByID the vector {7, 3} puts catalog 7 at position 0 and catalog 3 at position 1.
// Catalog 3 has the lower ID, so its entry {1, 5} comes first, followed by {0, 1} and {0, 2}. Item
// 0 of a set is written as -1 and read back as 0. A list drops a leading 0, so {0, 12, 5} becomes
// {12, 5}, but keeps a trailing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionSpecSaving,
    ::testing::Values(
        // Entries are grouped by ascending catalog ID, then take the
        // catalog's position in the vector.
        tSaveCase{"CatalogsByID", {{7, {2, 1}}, {3, {5}}}, {{7, {}}, {3, {}}}, {7, 3},
                  {{1, 5}, {0, 1}, {0, 2}}, {{}, {}}, {{7, {}}, {3, {}}}},
        tSaveCase{"ItemZero", {{3, {0, 4}}}, {{3, {4}}}, {3}, {{0, -1}, {0, 4}}, {{4}}, {{3, {4}}}},
        tSaveCase{"LeadingZeroOfAList", {}, {{3, {0, 12, 5}}}, {3}, {}, {{12, 5}}, {{3, {12, 5}}}},
        tSaveCase{"TrailingZeroOfAList", {}, {{3, {12, 0}}}, {3}, {}, {{12, 0}}, {{3, {12, 0}}}},
        tSaveCase{"ListsInVectorOrder", {}, {{2, {1}}, {9, {8, 7}}}, {9, 2}, {}, {{8, 7}, {1}},
                  {{2, {1}}, {9, {8, 7}}}}),
    [](const ::testing::TestParamInfo<tSaveCase>& info) { return std::string(info.param.name); });

// The record is built by hand from entries and listItems, so a case can hold references that
// saving would not write. The loads field is the expected return value; sets and lists are checked
// even when it is 0.
struct tLoadCase {
  const char* name;
  tEntries entries;
  std::vector<std::vector<int>> listItems;
  std::vector<int> vector;
  int loads;
  tSets sets;
  tLists lists;
};

class CollectionSpecLoading : public ::testing::TestWithParam<tLoadCase> {};

TEST_P(CollectionSpecLoading, ResolvesCatalogsThroughTheVector) {
  const tLoadCase& c = GetParam();
  CInterfacePtr<IPack> record = packOf(c.entries, c.listItems);
  CCollectionSpec content;
  // Catalog 99 is in no expected result, so each case also shows that loading content replaces
  // what was there, even when the load fails.
  fill(content, {{99, {1}}}, {{99, {1}}});
  const CStdVector<int> vector = vectorOf(c.vector);
  EXPECT_EQ(c.loads, content.LoadFromPack(record, &vector, 1));
  EXPECT_EQ(c.sets, setsOf(content));
  EXPECT_EQ(c.lists, listsOf(content));
  // Clears the error a failing case may leave behind, so that it does not reach the next test.
  uerResetError();
}

// An entry whose reference finds -1 in the vector is skipped and reading goes on: GoneCatalog
// still gets item 3 after losing item 2. A reference outside the vector is treated differently.
// Before the first usable entry it is skipped, but after one it ends the reading, so {0, 1}, {-1,
// 2}, {0, 3} yields only item 1. Neither makes the load fail. For a repeated catalog the set items
// are merged, while the later list replaces the earlier one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionSpecLoading,
    ::testing::Values(
        // A catalog that is gone (-1 in the vector) loses its entries and
        // its list.
        tLoadCase{"GoneCatalog", {{0, 1}, {1, 2}, {0, 3}}, {{5}, {6}}, {7, -1}, 1, {{7, {1, 3}}}, {{7, {5}}}},
        tLoadCase{"LeadingUnknownReferences", {{-1, 1}, {-1, 2}, {0, 3}}, {}, {4}, 1, {{4, {3}}}, {}},
        tLoadCase{"UnknownReferenceEndsTheEntries", {{0, 1}, {-1, 2}, {0, 3}}, {}, {4}, 1, {{4, {1}}}, {}},
        tLoadCase{"ReferencePastTheVector", {{0, 1}, {1, 2}, {0, 3}}, {}, {4}, 1, {{4, {1}}}, {}},
        tLoadCase{"NegativeReference", {{-5, 1}}, {}, {4}, 1, {}, {}},
        // A catalog named twice keeps its later list.
        tLoadCase{"RepeatedCatalog", {{0, 1}, {1, 2}}, {{1}, {2}}, {4, 4}, 1, {{4, {1, 2}}}, {{4, {2}}}},
        tLoadCase{"EmptyListItem", {}, {{}}, {4}, 1, {}, {{4, {}}}},
        // More lists than catalogs: the lists read so far stay.
        tLoadCase{"MoreListsThanCatalogs", {}, {{1}, {2}}, {4}, 0, {}, {{4, {1}}}},
        tLoadCase{"NoContentKeys", {}, {}, {4}, 1, {}, {}}),
    [](const ::testing::TestParamInfo<tLoadCase>& info) { return std::string(info.param.name); });

TEST(CollectionSpec, WithoutContentOnlyTheLayoutsTravel) {
  CCollectionSpec content;
  fill(content, {{3, {1}}}, {{3, {1}}});
  content.m_firstLayout = newRec();
  content.m_secondLayout = newRec();
  // Each layout gets its own key, so swapped layouts would fail the lookups at the end.
  content.m_firstLayout->putLong("Wdth"_4cc, 640);
  content.m_secondLayout->putLong("Hght"_4cc, 480);
  const CStdVector<int> vector = vectorOf({3});
  CInterfacePtr<IPack> record = newRec();
  ASSERT_EQ(1, content.SaveToPack(record, &vector, 0));
  EXPECT_EQ((std::vector<u32>{kReLa, kPaLa}), keysOf(record));

  CCollectionSpec loaded;
  fill(loaded, {{5, {2}}}, {{5, {2}}});
  // This record has content but no layouts. With the flag at 0 the load succeeds, leaves catalog 5
  // as it was and sets no first layout.
  ASSERT_EQ(1, loaded.LoadFromPack(packOf({{0, 9}}, {{9}}), &vector, 0));
  EXPECT_EQ((tSets{{5, {2}}}), setsOf(loaded));
  EXPECT_EQ((tLists{{5, {2}}}), listsOf(loaded));
  EXPECT_FALSE(loaded.m_firstLayout);

  ASSERT_EQ(1, loaded.LoadFromPack(record, &vector, 0));
  int value = 0;
  // Stops the test here if a layout is missing, because the next lines call through both.
  ASSERT_TRUE(loaded.m_firstLayout && loaded.m_secondLayout);
  EXPECT_EQ(kcomSuccess, loaded.m_firstLayout->getLong("Wdth"_4cc, &value));
  EXPECT_EQ(640, value);
  EXPECT_EQ(kcomSuccess, loaded.m_secondLayout->getLong("Hght"_4cc, &value));
  EXPECT_EQ(480, value);
}

// Each catalog in the vector needs a list, even an empty one. Catalog 8 has none, so saving
// returns 0; the entries are already in the record by then, but no CTCL is attached, not even for
// catalog 3.
TEST(CollectionSpec, ACatalogWithoutAListFailsBeforeTheLists) {
  CCollectionSpec content;
  fill(content, {{3, {1}}}, {{3, {1}}});
  const CStdVector<int> vector = vectorOf({3, 8});
  CInterfacePtr<IPack> record = newRec();
  EXPECT_EQ(0, content.SaveToPack(record, &vector, 1));
  EXPECT_EQ((std::vector<u32>{kEXCT}), keysOf(record));
  uerResetError();
}

// Without a vector the catalog IDs stand for themselves in the sets; lists
// cannot be named.
TEST(CollectionSpec, WithoutAVectorSetsKeepTheirCatalogIDs) {
  CCollectionSpec content;
  fill(content, {{3, {1}}, {8, {2}}}, {});
  CInterfacePtr<IPack> record = newRec();
  ASSERT_EQ(1, content.SaveToPack(record, nullptr, 1));
  EXPECT_EQ((tEntries{{3, 1}, {8, 2}}), entriesOf(record));
  CCollectionSpec loaded;
  ASSERT_EQ(1, loaded.LoadFromPack(record, nullptr, 1));
  EXPECT_EQ((tSets{{3, {1}}, {8, {2}}}), setsOf(loaded));

  // The sets from before are still in content; adding one list is what turns the successful save
  // into a failure. Loading fails likewise once the record has a list and there is no vector to
  // name its catalog.
  fill(content, {}, {{3, {1}}});
  EXPECT_EQ(0, content.SaveToPack(newRec(), nullptr, 1));
  EXPECT_EQ(0, loaded.LoadFromPack(packOf({}, {{1}}), nullptr, 1));
  uerResetError();
}

// Items of a truncated entry or ID are not read.
TEST(CollectionSpec, PartialEntriesAreIgnored) {
  CInterfacePtr<IPack> record = newRec();
  const int32 entries[3] = {0, 5, 0};
  // Eleven bytes hold one whole entry, {0, 5}, and three bytes of a second. The six bytes of the
  // list below start at the 5 and hold one whole ID and half of another.
  ASSERT_EQ(kcomSuccess, record->putItemPtr(kEXCT, "Long"_4cc, reinterpret_cast<const unsigned char*>(entries), 11));
  CInterfacePtr<IPack> lists = newList();
  ASSERT_EQ(kcomSuccess, lists->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(entries + 1), 6));
  ASSERT_EQ(kcomSuccess, record->putPack(kCTCL, lists));
  CCollectionSpec content;
  const CStdVector<int> vector = vectorOf({4});
  ASSERT_EQ(1, content.LoadFromPack(record, &vector, 1));
  EXPECT_EQ((tSets{{4, {5}}}), setsOf(content));
  EXPECT_EQ((tLists{{4, {5}}}), listsOf(content));
}

TEST(CollectionSpec, RandomContentsTravelWhole) {
  // The fixed seed repeats the same number sequence on each run, so a failing round can be
  // reproduced.
  std::mt19937 random(103);
  for (int round = 0; round < 50; ++round) {
    std::vector<int> catalogs;
    tSets sets;
    tLists lists;
    const int catalogCount = int(random() % 4) + 1;
    for (int c = 0; c < catalogCount; ++c) {
      // Each catalog draws from its own range, 1 to 1000, then 1001 to 2000 and so on, so no ID
      // occurs twice or is 0.
      const int catalogID = int(random() % 1000) + 1 + c * 1000;
      catalogs.push_back(catalogID);
      std::set<int>& set = sets[catalogID];
      // Creates the list even if no item follows. Saving needs one for each catalog in the vector,
      // so empty lists stay while empty sets are erased below.
      std::vector<int>& list = lists[catalogID];
      const int itemCount = int(random() % 20);
      for (int i = 0; i < itemCount; ++i) {
        const int item = int(random() % 5000);
        set.insert(item);
        // A list that does not start with item 0.
        if (item || !list.empty()) list.push_back(item);
      }
      // A catalog without items has no entries to come back from.
      if (set.empty()) sets.erase(catalogID);
    }
    // The IDs were made in ascending order. Shuffling separates a catalog's position from its rank
    // by ID, so confusing the two would show up.
    std::shuffle(catalogs.begin(), catalogs.end(), random);
    CCollectionSpec content;
    fill(content, sets, lists);
    const CStdVector<int> vector = vectorOf(catalogs);
    CInterfacePtr<IPack> record = newRec();
    ASSERT_EQ(1, content.SaveToPack(record, &vector, 1));
    CCollectionSpec loaded;
    ASSERT_EQ(1, loaded.LoadFromPack(record, &vector, 1));
    EXPECT_EQ(sets, setsOf(loaded)) << "round " << round;
    EXPECT_EQ(lists, listsOf(loaded)) << "round " << round;
  }
}

}  // namespace
