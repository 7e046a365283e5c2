// Access marks of category trees and the ID helpers for permission checks:
// ancestors, descendants, alias originals, ID lists; and trees whose
// parents form a cycle.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CategoryTreeTestSupport.h"
#include "TestErrors.h"
#include "dkwCategoryTree.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

constexpr int32 A = tABTree::A, A1 = tABTree::A1, A2 = tABTree::A2, B = tABTree::B;

// Owns a handle of 32-bit IDs.
class IDList {
 public:
  // An empty vector asks for a handle of zero bytes. That must succeed too, because the ancestor
  // cases below start from an empty list.
  explicit IDList(const std::vector<int32>& ids) {
    EXPECT_EQ(1, ummNewHdlFromPtr(ids.data(), u32(ids.size() * 4), &handle_));
  }
  ~IDList() { ommDisposeHdl(handle_); }
  // The destructor disposes of the handle, so a copied object would dispose of the same handle
  // twice.
  IDList(const IDList&) = delete;
  IDList& operator=(const IDList&) = delete;

  unsigned char** get() const { return handle_; }
  // The length comes from the handle at the time of the call, so a list that the tested function
  // has grown or shrunk is read at its new size.
  std::vector<int32> ids() const {
    std::vector<int32> ids(ommGetHdlSize(handle_) / 4);
    if (!ids.empty()) std::memcpy(ids.data(), *handle_, ids.size() * 4);
    return ids;
  }

 private:
  unsigned char** handle_ = nullptr;
};

// Lists the set in its iterator's order. The expected vectors in this file are written in that
// same order, so they can be compared directly.
std::vector<int> members(const CStdSet<int>& set) {
  std::vector<int> values;
  CStdSet<int>::CIterator it;
  set.iterator(&it);
  for (int value = 0; it.next(&value);) values.push_back(value);
  return values;
}

// Keeps just the three access bits, so that the expanded and has-children flags of an entry do not
// disturb the comparison.
u32 accessMarks(const Tree& tree, int32 id) {
  return tree.flags(id) & (kdkwHidden | kdkwReadOnly | kdkwNoVisibleChildren);
}

TEST(CategoryTreeAccess, ListedCategoriesAndTheirPaths) {
  tABTree ab;
  const int32 ids[] = {A1};
  // Listing A1 leaves it writable. A, on the path to it, becomes read-only but stays visible,
  // while A2 and B, which are neither listed nor on the path, get all three marks.
  ASSERT_EQ(1, dkwAssignReadAccess(ab.tree.get(), ids, 1, 1));
  EXPECT_EQ(kdkwNoVisibleChildren, accessMarks(ab.tree, A1));
  EXPECT_EQ(kdkwReadOnly, accessMarks(ab.tree, A));
  for (int32 id : {A2, B}) EXPECT_EQ(kdkwHidden | kdkwReadOnly | kdkwNoVisibleChildren, accessMarks(ab.tree, id));
  // The 7 and 8 here, like the 99 in the set below, must be gone afterwards: both calls replace
  // what the container held instead of adding to it.
  IDList writable({7, 8});
  ASSERT_EQ(1, dkwGetAllWriteableCategories(ab.tree.get(), writable.get()));
  EXPECT_EQ((std::vector<int32>{A1}), writable.ids());
  CStdSet<int> readOnly;
  readOnly.add(99);
  ASSERT_EQ(1, dkwGetAllReadOnlyKeywords(ab.tree.get(), &readOnly));
  EXPECT_EQ((std::vector<int>{A, A2, B}), members(readOnly));
  // Only A and A1 show; A2 and B keep positions but are never reported.
  EXPECT_EQ(4u, dkwCountKeywords(ab.tree.get(), 1));
  int32 id = 0;
  // Position 2 belongs to the hidden A2, so the lookup fails although the count above is 4.
  EXPECT_EQ(0, dkwGetIndKeyword(ab.tree.get(), 1, 2, &id, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(8009u, takeError());
}

TEST(CategoryTreeAccess, TheResultTellsOfTheLastIDAlone) {
  // The same two IDs give 0 or 1 depending on which comes last: {A1, 99} ends with an unknown ID
  // and fails, {99, A1} succeeds. Neither order leaves an error behind, and an empty list
  // succeeds.
  const struct {
    std::vector<int32> ids;
    int result;
  } cases[] = {{{A1, 99}, 0}, {{99, A1}, 1}, {{}, 1}};
  for (const auto& c : cases) {
    tABTree ab;
    EXPECT_EQ(c.result, dkwAssignReadAccess(ab.tree.get(), c.ids.data(), u32(c.ids.size()), 0));
    EXPECT_EQ(0u, takeError());
  }
  tABTree ab;
  ASSERT_EQ(1, dkwAssignReadAccess(ab.tree.get(), nullptr, 0, 0));
  for (int32 id : ab.tree.ids()) EXPECT_EQ(kdkwHidden, ab.tree.flags(id) & kdkwHidden);
  // A hidden category still takes a position but its children take none, so just A and B are
  // counted.
  EXPECT_EQ(2u, dkwCountKeywords(ab.tree.get(), 1));
}

TEST(CategoryTreeIDs, AllAboveNearestFirst) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  CStdVector<int> above;
  above.add(5);
  ASSERT_EQ(1, dkwAddAllAbove(ab.tree.get(), 111, &above));
  ASSERT_EQ(1, dkwAddAllAbove(ab.tree.get(), B, &above));
  ASSERT_EQ(1, dkwAddAllAbove(ab.tree.get(), A2, &above));
  // The calls append: the 5 stays in front, 111 brings A1 and then A, the top-level B brings
  // nothing, and A2 brings A once more, since duplicates are kept.
  const std::vector<int> expected{5, A1, A, A};
  ASSERT_EQ(expected.size(), above.size());
  for (unsigned i = 0; i < above.size(); ++i) {
    int value = 0;
    above.get(i, &value);
    EXPECT_EQ(expected[i], value);
  }
  EXPECT_EQ(0, dkwAddAllAbove(ab.tree.get(), 99, &above));
  EXPECT_EQ(0u, takeError());
}

// A(A1(111), A2), B with an alias of A; and C with an alias of A2.
struct tAliasTree : tABTree {
  tAliasTree() {
    tree.add(A1, 111, u"deep");
    // Alias 30 leads out of B into the whole A branch. Alias 41 below leads to a leaf of that
    // branch, so the originals reached through the two overlap.
    tree.addAlias(B, A, 30, u"see A");
    tree.add(0, 40, u"C");
    tree.addAlias(40, A2, 41, u"see A2");
  }
};

// In original mode an alias is replaced by its original and that original's subtree: from B, alias
// 30 brings A, A1, A2 and 111 but not 30. If A is already in the set, its subtree is not entered,
// so the set stays {A}.
TEST(CategoryTreeIDs, AllKidsTakeAliasesAsTheModeSays) {
  const struct {
    const char* name;
    int32 id;
    int mode;
    std::vector<int> before;
    std::vector<int> after;
  } cases[] = {
      {"originals and their subtrees", B, kdkwAliasOriginal, {}, {A, A1, A2, 111}},
      {"an original already there brings nothing", B, kdkwAliasOriginal, {A}, {A}},
      {"aliases skipped", B, kdkwSkipAliases, {}, {}},
      {"aliases themselves", B, kdkwAliasItself, {}, {30}},
      {"the whole tree", 0, kdkwAliasItself, {}, {A, A1, A2, B, 30, 40, 41, 111}},
      {"the whole tree, originals", 0, kdkwAliasOriginal, {}, {A, A1, A2, B, 40, 111}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tAliasTree tree;
    CStdSet<int> ids;
    for (int id : c.before) ids.add(id);
    ASSERT_EQ(1, dkwAddAllKids(tree.tree.get(), c.id, c.mode, &ids));
    EXPECT_EQ(c.after, members(ids));
  }
  tAliasTree tree;
  tree.tree.addAlias(B, 999, 31, u"lost");
  CStdSet<int> ids;
  // In original mode, alias 31 fails the call because its original 999 has no entry. An unknown
  // start ID fails as well.
  EXPECT_EQ(0, dkwAddAllKids(tree.tree.get(), B, kdkwAliasOriginal, &ids));
  EXPECT_EQ(0, dkwAddAllKids(tree.tree.get(), 99, kdkwAliasItself, &ids));
}

// The search goes on below the originals it finds: from B it reaches 40 through alias 32, and
// there alias 41 adds A2. Of several originals on one path the deepest stays, because its
// ancestors can be derived from it.
TEST(CategoryTreeIDs, MissingOriginalsKeepTheDeepest) {
  tAliasTree tree;
  tree.tree.addAlias(B, A1, 31, u"see A1");
  tree.tree.addAlias(B, 40, 32, u"see C");
  const struct {
    const char* name;
    int32 id;
    std::vector<int> after;
  } cases[] = {
      // Below B: A, A1 and C; below C: A2. A leaves for A1 and A2.
      {"below a category", B, {A1, A2, 40}},
      {"an alias without children", 30, {A}},
      {"a category without aliases below", A, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStdSet<int> ids;
    ASSERT_EQ(1, dkwGetMissingOriginals(tree.tree.get(), c.id, &ids));
    EXPECT_EQ(c.after, members(ids));
  }
  CStdSet<int> ids;
  EXPECT_EQ(0, dkwGetMissingOriginals(tree.tree.get(), 99, &ids));
  EXPECT_EQ(0u, takeError());
}

TEST(CategoryTreeIDs, SubTreesAreAddedToACleanedList) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  ab.tree.add(B, 21, u"B1");
  IDList some({A1, A1, B, 99});
  ASSERT_EQ(1, dkwAddSubTrees(ab.tree.get(), some.get()));
  // The repeated A1 and the unknown 99 are gone; 111 came in from below A1, and 21 from below B.
  EXPECT_EQ((std::vector<int32>{A1, B, 21, 111}), some.ids());
  IDList tops({A, B});
  ASSERT_EQ(1, dkwAddSubTrees(ab.tree.get(), tops.get()));
  EXPECT_EQ((std::vector<int32>{A, A1, A2, B, 21, 111}), tops.ids());
}

TEST(CategoryTreeIDs, ParentsGoIntoTheAncestorList) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  ab.tree.add(B, 21, u"B1");
  const struct {
    const char* name;
    std::vector<int32> list;
    std::vector<int32> ancestors;
    std::vector<int32> cleanList;
    std::vector<int32> after;
  } cases[] = {
      {"every ancestor", {21, 111}, {}, {21, 111}, {A, A1, B}},
      {"a walk stops at an ancestor already listed", {21, 111}, {A1}, {21, 111}, {A1, B}},
      {"or at one in the first list", {A, 111, 111, 999}, {999}, {A, 111}, {A1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IDList list(c.list), ancestors(c.ancestors);
    // Both handles are changed. In the last case the list loses its duplicate 111 and the unknown
    // 999, and the ancestor list loses 999. The walk up from 111 adds A1 and stops at A, which is
    // in the first list.
    ASSERT_EQ(1, dkwAddAllParents(ab.tree.get(), list.get(), ancestors.get()));
    EXPECT_EQ(c.cleanList, list.ids());
    EXPECT_EQ(c.after, ancestors.ids());
  }
}

TEST(CategoryTreeCycle, AncestorWalksFailInsteadOfLooping) {
  // 1 and 2 are each other's parent; 4 hangs below them; 3 is top-level.
  const tColumns columns{{1, 2, 3, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 1, 0, 1}, {}, {u"a", u"b", u"c", u"d"}};
  // The cycle gets through the reader, because every parent named is in the pack. It is the calls
  // below that have to notice it.
  const Tree tree = treeOf(packOf(columns));
  const struct {
    const char* name;
    int (*call)(unsigned char** tree);
  } cases[] = {
      {"allowed parent", [](unsigned char** t) { return dkwIsAllowedParent(t, 3, 4); }},
      {"move", [](unsigned char** t) { return dkwSetParent(t, 3, 4, nullptr); }},
      {"all above",
       [](unsigned char** t) {
         CStdVector<int> above;
         return dkwAddAllAbove(t, 4, &above);
       }},
      {"read access",
       [](unsigned char** t) {
         // Marking the path to 4 means climbing from 4 to 1, 2 and back to 1, without ever
         // reaching the top level.
         const int32 ids[] = {4};
         return dkwAssignReadAccess(t, ids, 1, 0);
       }},
      {"missing originals",
       [](unsigned char** t) {
         CStdSet<int> ids;
         // Nothing hangs below 3, so the ID put in beforehand is what gives the call an ancestor
         // chain to climb.
         ids.add(4);
         return dkwGetMissingOriginals(t, 3, &ids);
       }},
      {"this and all kids",
       [](unsigned char** t) {
         unsigned char** list = nullptr;
         return dkwGetThisAndAllKids(t, 1, &list);
       }},
      {"subtree walk",
       [](unsigned char** t) {
         return dkwTraverse2(
             t, 2, [](int32, u32, const uisString255*, void*, int*) { return 1; }, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, c.call(tree.get()));
    EXPECT_EQ(1003u, takeError());
  }
  // Walks that need no ancestors still work.
  EXPECT_EQ(1u, dkwCountKeywords(tree.get(), 1));
  // Counting starts at the top level, where 3 is the one category that can be reached. Going down
  // from 1 works too, and 1 turns up in its own result because it is a child of 2.
  CStdSet<int> kids;
  EXPECT_EQ(1, dkwAddAllKids(tree.get(), 1, kdkwAliasItself, &kids));
  EXPECT_EQ((std::vector<int>{1, 2, 4}), members(kids));
}

}  // namespace
