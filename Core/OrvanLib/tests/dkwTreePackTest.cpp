// The pack form of category trees: what the writer puts, round trips, the
// limited form, and the packs the reader refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CategoryTreeTestSupport.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "dkwCategoryTree.h"
#include "upkPack.h"

namespace {

constexpr int32 A = tABTree::A, A1 = tABTree::A1, A2 = tABTree::A2, B = tABTree::B;
// Asks for the size first and then for the values. An empty column skips the second call, since an
// empty vector may have no address to read into.
std::vector<int32> columnOf(const Pack& pack, u32 key) {
  u32 size = 0;
  EXPECT_EQ(1, upkRecGetItemInfo(pack.get(), key, nullptr, &size));
  std::vector<int32> values(size / 4);
  u32 type = 0;
  if (size) {
    EXPECT_EQ(1, upkRecGetPtr(pack.get(), key, &type, values.data(), &size));
  }
  return values;
}

Pack packOfTree(const Tree& tree) {
  unsigned char** pack = nullptr;
  EXPECT_EQ(1, dkwListToPack(tree.get(), &pack));
  return Pack::adopt(pack);
}

// A small catalog: two branches, an alias, and flags of every kind.
tColumns sampleColumns() {
  // Several values here are wrong or spare on purpose. The levels are all 9, categories 5 and 1
  // have children but lack the flag for it, and the originals hold 777 in addition to the one
  // value that alias 3 needs. The names are out of sort order, so a reader that sorted the entries
  // would be caught.
  return {{5, 3, 4, 1, 2},
          {int32(kdkwMaster), int32(kdkwAlias | kdkwHasChildren), int32(kdkwHidden | kdkwReadOnly), 0,
           int32(kdkwDirectory | kdkwURLDirectory | kdkwExpanded)},
          {9, 9, 9, 9, 9},
          {0, 5, 3, 0, 1},
          {2, 777},
          {u"Zebra", u"\u00C4pfel", u"inner", u"one", u"two"}};
}

TEST(CategoryTreePack, TheWriterPutsSixColumnsInEntryOrder) {
  tABTree ab;
  ab.tree.addAlias(B, A1, 30, u"see A1");
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A2, kdkwMaster, nullptr, nullptr));
  const Pack pack = packOfTree(ab.tree);
  const u32 keys[] = {kIDs, kFlags, kLevels, kParents, kOriginals, kNames};
  u32 count = 0;
  ASSERT_EQ(1, upkCountItems(pack.get(), &count));
  ASSERT_EQ(6u, count);
  // The keys are compared by index, so a change in the order of the columns fails here even if
  // their contents are right.
  for (u32 index = 0; index < 6; ++index) {
    u32 key = 0;
    ASSERT_EQ(1, upkRecGetIndKey(pack.get(), index, &key));
    EXPECT_EQ(keys[index], key) << index;
  }
  EXPECT_EQ((std::vector<int32>{A, A1, A2, B, 30}), columnOf(pack, kIDs));
  EXPECT_EQ((std::vector<int32>{0, A, A, 0, B}), columnOf(pack, kParents));
  EXPECT_EQ((std::vector<int32>{1, 2, 2, 1, 2}), columnOf(pack, kLevels));
  // This column has one value for each alias, not one for each entry, so five categories with a
  // single alias give one value.
  EXPECT_EQ((std::vector<int32>{A1}), columnOf(pack, kOriginals));
  EXPECT_EQ(int32(kdkwExpanded | kdkwMaster), columnOf(pack, kFlags)[2]);
  unsigned char** names = nullptr;
  ASSERT_EQ(1, upkRecGetPack(pack.get(), kNames, &names));
  const Pack nameList = Pack::adopt(names);
  // Sizes are counted in bytes: there is room for 16, "see A1" takes 12, and halving the returned
  // size gives its 6 units.
  char16_t units[8] = {};
  u32 type = 0, size = sizeof units;
  ASSERT_EQ(1, upkListGetIndPtr(nameList.get(), 4, &type, units, &size));
  EXPECT_EQ("UChr"_4cc, type);
  EXPECT_EQ(u"see A1", std::u16string(units, size / 2));
}

TEST(CategoryTreePack, ARoundTripKeepsEverythingButTheChildrenFlagsItRecomputes) {
  const Tree read = treeOf(packOf(sampleColumns()));
  expectSoundTree(read, false);
  EXPECT_EQ((std::vector<int32>{5, 3, 4, 1, 2}), read.ids());
  // The pack had just the master flag for 5. The children flag comes from 3, which names 5 as its
  // parent.
  EXPECT_EQ(kdkwMaster | kdkwHasChildren, read.flags(5));
  EXPECT_EQ(kdkwAlias | kdkwHasChildren, read.flags(3));
  EXPECT_EQ(kdkwHidden | kdkwReadOnly, read.flags(4));
  EXPECT_EQ(kdkwHasChildren, read.flags(1));
  EXPECT_EQ(u"\u00C4pfel", read.name(3));
  int32 original = 0;
  ASSERT_EQ(1, dkwGetAliasOriginal(read.get(), 3, &original));
  EXPECT_EQ(2, original);
  // The level follows from the parents, 5 then 3 then 4, and the 9 in the pack is ignored.
  EXPECT_EQ(3, read.level(4));

  const Tree again = treeOf(packOfTree(read));
  // The entries alike, word for word (the header holds the map's address).
  const size_t entries = read.count() * kdkwEntrySize;
  EXPECT_EQ(read.bytes().substr(kdkwHeaderSize, entries), again.bytes().substr(kdkwHeaderSize, entries));
  // The names lie behind the entries and are not part of the bytes compared above, so they get a
  // check of their own.
  for (int32 id : read.ids()) EXPECT_EQ(read.name(id), again.name(id));
}

TEST(CategoryTreePack, NamesAreCutTo255UnitsWhenRead) {
  Tree tree;
  tree.add(0, 1, std::u16string(300, u'n'));
  // Adding a name allows 256 units and reading one allows 255, so a name of full length loses its
  // last unit in a round trip.
  EXPECT_EQ(256u, tree.name(1).size());
  const Tree read = treeOf(packOfTree(tree));
  EXPECT_EQ(std::u16string(255, u'n'), read.name(1));
  expectSoundTree(read);
}

TEST(CategoryTreePack, AMissingColumnGivesAnEmptyTree) {
  // A column that is absent altogether is no error and gives an empty tree. A column that is
  // present but too short is refused, as the next test shows.
  for (u32 key : {kIDs, kFlags, kLevels, kParents, kOriginals, kNames}) {
    const Tree read = treeOf(packOf(sampleColumns(), key));
    EXPECT_EQ(0u, read.count());
    EXPECT_EQ(0u, takeError());
  }
}

TEST(CategoryTreePack, DamagedPacksGiveNoTree) {
  const struct {
    const char* name;
    void (*damage)(tColumns& columns);
  } cases[] = {
      {"an ID too few", [](tColumns& c) { c.ids.pop_back(); }},
      {"a parent too many", [](tColumns& c) { c.parents.push_back(0); }},
      {"a flag word too few", [](tColumns& c) { c.flags.pop_back(); }},
      {"a level too few", [](tColumns& c) { c.levels.pop_back(); }},
      {"an original too few", [](tColumns& c) { c.originals.clear(); }},
      {"a parent not in the pack", [](tColumns& c) { c.parents[4] = 99; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tColumns columns = sampleColumns();
    c.damage(columns);
    // Starts from an address that is not null, so the check below proves that a failed call clears
    // the output.
    unsigned char** tree = reinterpret_cast<unsigned char**>(1);
    EXPECT_EQ(0, dkwPackToList(packOf(columns).get(), &tree));
    EXPECT_EQ(nullptr, tree);
    EXPECT_EQ(1003u, takeError());
  }
}

// The number of values often looks right here, so comparing counts is not enough. There are five
// shorts for five IDs, and the 21 bytes of levels still give five when divided by four, with one
// byte left over.
TEST(CategoryTreePack, PacksOfTheWrongShapeGiveNoTree) {
  const struct {
    const char* name;
    void (*damage)(const Pack& pack);
  } cases[] = {
      {"IDs of another type",
       [](const Pack& p) {
         const int16_t shorts[] = {5, 3, 4, 1, 2};
         upkRecPutPtr(p.get(), kIDs, "Shrt"_4cc, shorts, sizeof shorts);
       }},
      {"a 'Long' column of broken values",
       [](const Pack& p) { upkRecPutPtr(p.get(), kLevels, kLong, "abcdefghijklmnopqrstu", 21); }},
      {"names in a record", [](const Pack& p) { upkRecPutPack(p.get(), kNames, Pack::record().get()); }},
      {"a name that is no text",
       [](const Pack& p) {
         Pack names = Pack::list();
         // There are as many items as there are categories, so the item type is all that gives
         // them away.
         for (int i = 0; i < 5; ++i) upkListAppendPtr(names.get(), kText, "name", 4);
         upkRecPutPack(p.get(), kNames, names.get());
       }},
      {"a list that claims more names than it holds",
       [](const Pack& p) {
         Pack names = Pack::list();
         upkListAppendString(names.get(), textOf(u"only"));
         // Word 1 of a pack is its item count. It now agrees with the five IDs while one name is
         // there, so the fault shows when the second name is fetched.
         reinterpret_cast<u32*>(*names.get())[1] = 5;
         upkRecPutPack(p.get(), kNames, names.get());
       }},
      {"an item running past the pack", [](const Pack& p) { reinterpret_cast<u32*>(*p.get())[2] = 1u << 20; }},
      {"a list pack", [](const Pack& p) { reinterpret_cast<u32*>(*p.get())[0] = kList; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pack pack = packOf(sampleColumns());
    c.damage(pack);
    unsigned char** tree = nullptr;
    EXPECT_EQ(0, dkwPackToList(pack.get(), &tree));
    EXPECT_EQ(nullptr, tree);
    EXPECT_EQ(1003u, takeError());
  }
}

// Reads back the limited pack of the A/B tree for these arrays (null: not
// given).
Tree limitedTree(const std::vector<int32>* first, const std::vector<int32>* second) {
  // A null array means that none was given, which differs from an empty one. An empty vector may
  // return null as its data, so it needs an address of its own.
  static const int32 kNoIDs = 0;  // the address of an empty array
  auto address = [](const std::vector<int32>* ids) { return !ids ? nullptr : ids->empty() ? &kNoIDs : ids->data(); };
  auto count = [](const std::vector<int32>* ids) { return ids ? u32(ids->size()) : 0; };
  tABTree ab;
  unsigned char** pack = nullptr;
  EXPECT_EQ(1,
            dkwListToLimitedPack(ab.tree.get(), address(first), count(first), address(second), count(second), &pack));
  return treeOf(Pack::adopt(pack));
}

TEST(CategoryTreePack, TheLimitedFormMarksWhatIsOutsideTheArrays) {
  const u32 marks = kdkwReadOnly | kdkwNoVisibleChildren;
  const std::vector<int32> onlyA1{A1}, listed{A, A1}, justB{B}, rest{A2, B}, none{};
  {
    SCOPED_TRACE("first array alone: all written, those outside it read-only");
    const Tree read = limitedTree(&onlyA1, nullptr);
    EXPECT_EQ((std::vector<int32>{A, A1, A2, B}), read.ids());
    // A1 is a leaf, yet it has no mark: without a second array the children marks are not set at
    // all.
    EXPECT_EQ((std::vector<u32>{kdkwReadOnly, 0, kdkwReadOnly, kdkwReadOnly}),
              (std::vector<u32>{read.flags(A) & marks, read.flags(A1) & marks, read.flags(A2) & marks,
                                read.flags(B) & marks}));
  }
  {
    SCOPED_TRACE("both arrays: only listed categories; those without listed children marked");
    const Tree read = limitedTree(&listed, &justB);
    // A2 is in neither array and is left out of the pack. B is in the second array alone, which
    // makes it read-only, and it has no listed child, so it gets both marks.
    EXPECT_EQ((std::vector<int32>{A, A1, B}), read.ids());
    EXPECT_EQ(0u, read.flags(A) & marks);
    EXPECT_EQ(kdkwNoVisibleChildren, read.flags(A1) & marks);
    EXPECT_EQ(marks, read.flags(B) & marks);
  }
  {
    SCOPED_TRACE("both arrays covering the tree: no children marks");
    const Tree read = limitedTree(&listed, &rest);
    EXPECT_EQ(4u, read.count());
    // Even the leaves A1, A2 and B stay unmarked here, because nothing was left out of the pack.
    for (int32 id : read.ids()) EXPECT_EQ(0u, read.flags(id) & kdkwNoVisibleChildren) << id;
  }
  {
    SCOPED_TRACE("an empty first array holds nothing");
    const Tree read = limitedTree(&none, nullptr);
    // Compare the null array, which would mean no restriction by that list: an empty one lists
    // nobody, so all four categories become read-only.
    for (int32 id : read.ids()) EXPECT_EQ(kdkwReadOnly, read.flags(id) & marks) << id;
  }
}

}  // namespace
