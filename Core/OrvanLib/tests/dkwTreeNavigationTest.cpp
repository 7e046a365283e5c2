// Reading category trees: the visible and all-categories orders, cached
// positions, walks with procedures, expansion, children, siblings and
// aliases.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "CategoryTreeTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "dkwCategoryTree.h"

namespace {

constexpr int32 A = tABTree::A, A1 = tABTree::A1, A2 = tABTree::A2, B = tABTree::B;

// What a dkwTraverse procedure was told.
struct tReported {
  int32 id;
  int32 position;
  int32 level;
  int visible;
  // Lets EXPECT_EQ compare whole vectors of reports, so one check covers order, positions, levels
  // and visibility.
  bool operator==(const tReported&) const = default;
};

// Runs dkwTraverse and returns its reports in order. The procedure captures nothing, so the vector
// travels through refCon. The position is copied during the walk, which makes the result
// independent of later changes to the entries.
std::vector<tReported> traverse(const Tree& tree, int visibleOnly, u32 start = 0, u32 count = kdkwNoLimit) {
  std::vector<tReported> reported;
  EXPECT_EQ(1, dkwTraverse(
                   tree.get(), visibleOnly, start, count,
                   [](const dkwEntry* entry, int visible, const uisString255*, void* refCon) {
                     static_cast<std::vector<tReported>*>(refCon)->push_back(
                         {entry->id, entry->position, entry->level, visible});
                     return 1;
                   },
                   &reported));
  return reported;
}

// The start value -5 is no position, so an output that the call left unwritten would show up in
// the comparison.
int32 positionOf(const Tree& tree, int visibleOnly, int32 id) {
  int32 position = -5;
  EXPECT_EQ(1, dkwGetKeyword(tree.get(), visibleOnly, id, &position, nullptr, nullptr, nullptr, nullptr));
  return position;
}

TEST(CategoryTreeOrder, VisiblePositionsFollowExpansion) {
  tABTree ab;
  EXPECT_EQ((std::vector<tReported>{{A, 0, 1, 1}, {A1, 1, 2, 1}, {A2, 2, 2, 1}, {B, 3, 1, 1}}), traverse(ab.tree, 1));
  // The walk also stored the position in the entry itself, which is the cache that later tests
  // look at.
  EXPECT_EQ(2, ab.tree.entry(u32(ab.tree.index(A2))).position);
  EXPECT_EQ(4u, dkwCountKeywords(ab.tree.get(), 1));
  ASSERT_EQ(1, dkwCollapse(ab.tree.get(), A));
  // With A collapsed, A1 and A2 leave the visible order and B moves up from 3 to 1. The
  // all-categories count below stays at 4.
  EXPECT_EQ(1, positionOf(ab.tree, 1, B));
  EXPECT_EQ(2u, dkwCountKeywords(ab.tree.get(), 1));
  EXPECT_EQ(4u, dkwCountKeywords(ab.tree.get(), 0));
  int32 position = -5;
  // A category inside a collapsed parent has no visible position: the call returns 0, and no error
  // is raised for it.
  EXPECT_EQ(0, dkwGetKeyword(ab.tree.get(), 1, A1, &position, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, takeError());
}

TEST(CategoryTreeOrder, AHiddenCategoryTakesAPositionButIsNeverReported) {
  tABTree ab;
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A, kdkwHidden, nullptr, nullptr));
  // Hidden A keeps position 0, but A1 and A2 below it get none, so B follows at 1. This holds in
  // the all-categories order as well.
  EXPECT_EQ((std::vector<tReported>{{B, 1, 1, 1}}), traverse(ab.tree, 1));
  EXPECT_EQ((std::vector<tReported>{{B, 1, 1, 1}}), traverse(ab.tree, 0));
  EXPECT_EQ(2u, dkwCountKeywords(ab.tree.get(), 1));
  int32 id = 0;
  // Position 0 exists but belongs to hidden A, and position 2 further down lies past the end. Both
  // give the same error 8009.
  EXPECT_EQ(0, dkwGetIndKeyword(ab.tree.get(), 1, 0, &id, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(8009u, takeError());
  ASSERT_EQ(1, dkwGetIndKeyword(ab.tree.get(), 1, 1, &id, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(B, id);
  EXPECT_EQ(0, dkwGetIndKeyword(ab.tree.get(), 1, 2, &id, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(8009u, takeError());
}

TEST(CategoryTreeOrder, StartAndCountCountHiddenCategoriesToo) {
  tABTree ab;
  EXPECT_EQ((std::vector<tReported>{{A2, 2, 2, 1}, {B, 3, 1, 1}}), traverse(ab.tree, 1, 2, 2));
  EXPECT_EQ((std::vector<tReported>{{A1, 1, 2, 1}}), traverse(ab.tree, 1, 1, 1));
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A1, kdkwHidden, nullptr, nullptr));
  // The count is one of positions, not of reports: start 1 and count 2 cover A1 and A2, and hidden
  // A1 uses up one of the two without being reported.
  EXPECT_EQ((std::vector<tReported>{{A2, 2, 2, 1}}), traverse(ab.tree, 1, 1, 2));
  // A start equal to the number of positions is no failure; the walk succeeds and reports nothing.
  EXPECT_EQ((std::vector<tReported>{}), traverse(ab.tree, 1, 4));
}

TEST(CategoryTreeOrder, TheAllCategoriesOrderGoesIntoCollapsedCategories) {
  tABTree ab;
  ASSERT_EQ(1, dkwCollapse(ab.tree.get(), A));
  // The last number of each report says whether the category is in the visible order. It is 0 for
  // A1 and A2, whose parent is collapsed, although they have positions here.
  EXPECT_EQ((std::vector<tReported>{{A, 0, 1, 1}, {A1, 1, 2, 0}, {A2, 2, 2, 0}, {B, 3, 1, 1}}), traverse(ab.tree, 0));
  // It leaves the cached positions of the visible order alone.
  EXPECT_EQ(0, ab.tree.entry(u32(ab.tree.index(B))).position);
  EXPECT_EQ(2, positionOf(ab.tree, 0, A2));
  EXPECT_EQ(3, positionOf(ab.tree, 0, B));
  int32 id = 0, level = 0;
  u32 flags = 0;
  uisString255 name{};
  ASSERT_EQ(1, dkwGetIndKeyword(ab.tree.get(), 0, 1, &id, nullptr, &flags, &name, &level));
  EXPECT_EQ(A1, id);
  EXPECT_EQ(2, level);
  EXPECT_EQ(kdkwExpanded, flags);
  EXPECT_EQ(u"A1", unitsOf(name));
}

TEST(CategoryTreeOrder, ChangesDropTheCachedPositionsBehindThem) {
  tABTree ab;
  traverse(ab.tree, 1);
  ab.tree.add(A2, 13, u"A2x");
  // The index is looked up at every call, because adding a category can shift the entries behind
  // it.
  const auto cached = [&](int32 id) { return ab.tree.entry(u32(ab.tree.index(id))).position; };
  EXPECT_EQ(1, cached(A1));
  EXPECT_EQ(2, cached(A2));
  // A cached 0 means that the position is not known. The new child took position 3, so the 3
  // stored for B was out of date, while A1 and A2 come before the change and keep theirs.
  EXPECT_EQ(0, cached(B));
  int32 position = 0, parent = 0, level = 0;
  // The lookup finds the cache empty and counts again: A 0, A1 1, A2 2, the new child 3 and B 4.
  // It then stores the 4 in the entry of B.
  ASSERT_EQ(1, dkwGetKeyword(ab.tree.get(), 1, B, &position, &parent, nullptr, nullptr, &level));
  EXPECT_EQ(4, position);
  EXPECT_EQ(0, parent);
  EXPECT_EQ(1, level);
  EXPECT_EQ(4, cached(B));

  // Expanding drops the positions from the category's own on.
  ASSERT_EQ(1, dkwExpand(ab.tree.get(), A2));
  EXPECT_EQ(1, cached(A1));
  EXPECT_EQ(0, cached(A2));
  // An unknown ID fails without an error, yet it still drops the cached positions, the one of A1
  // included.
  EXPECT_EQ(0, dkwExpand(ab.tree.get(), 99));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, cached(A1));
}

TEST(CategoryTreeOrder, AProcedureThatChangesTheTreeLeavesNoStalePositions) {
  tABTree ab;
  // The move happens in the middle of the walk, after positions have been stored for the entries
  // already met. The tree arrives through refCon because the procedure captures nothing.
  const auto moveBUnderA1 = [](const dkwEntry* entry, int, const uisString255*, void* tree) {
    if (entry->id == A2) {
      EXPECT_EQ(1, dkwSetParent(static_cast<unsigned char**>(tree), B, A1, nullptr));
    }
    return 1;
  };
  ASSERT_EQ(1, dkwTraverse(ab.tree.get(), 1, 0, kdkwNoLimit, moveBUnderA1, ab.tree.get()));
  // Positions from before and after the move must not mix, so none may remain cached. The lookups
  // below count afresh in the new order A, A1, B, A2.
  for (u32 index = 0; index < ab.tree.count(); ++index) EXPECT_EQ(0, ab.tree.entry(index).position);
  EXPECT_EQ(2, positionOf(ab.tree, 1, B));
  EXPECT_EQ(3, positionOf(ab.tree, 1, A2));
}

TEST(CategoryTreeWalk, TheDescendFlagSkipsASubtree) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  struct tWalk {
    std::vector<int32> met;
    int32 skip;
    int32 stopAt;
  };
  // Clearing *descend skips the children of this category but goes on with its siblings. Returning
  // 0 ends the whole walk, and dkwTraverse2 then returns 0 as well.
  const auto proc = [](int32 id, u32, const uisString255*, void* refCon, int* descend) {
    auto* walk = static_cast<tWalk*>(refCon);
    walk->met.push_back(id);
    if (id == walk->skip) *descend = 0;
    return id == walk->stopAt ? 0 : 1;
  };
  // A start of 0 walks the whole tree; any other start reports what is below it but not the
  // category itself. In skip and stopAt, 0 means none, since no category has that ID.
  const struct {
    int32 start;
    int32 skip;
    int32 stopAt;
    int result;
    std::vector<int32> met;
  } cases[] = {
      {0, 0, 0, 1, {A, A1, 111, A2, B}}, {0, A1, 0, 1, {A, A1, A2, B}}, {0, A, 0, 1, {A, B}},
      {A, 0, 0, 1, {A1, 111, A2}},       {A1, 0, 0, 1, {111}},          {0, 0, 111, 0, {A, A1, 111}},
  };
  for (const auto& c : cases) {
    tWalk walk{{}, c.skip, c.stopAt};
    EXPECT_EQ(c.result, dkwTraverse2(ab.tree.get(), c.start, proc, &walk));
    EXPECT_EQ(c.met, walk.met) << c.start << " " << c.skip;
  }
  tWalk walk{};
  EXPECT_EQ(0, dkwTraverse2(ab.tree.get(), 99, proc, &walk));
  EXPECT_EQ(8009u, takeError());
}

TEST(CategoryTreeExpansion, ExpandAllAndCollapseAll) {
  tABTree ab;
  ab.tree.add(B, 21, u"B1");
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), B, kdkwMaster, nullptr, nullptr));
  ASSERT_EQ(1, dkwCollapseAll(ab.tree.get()));
  EXPECT_EQ(2u, dkwCountKeywords(ab.tree.get(), 1));
  ASSERT_EQ(1, dkwExpandAll(ab.tree.get()));
  EXPECT_EQ(5u, dkwCountKeywords(ab.tree.get(), 1));

  // With this setting on, collapsing leaves master categories open: A closes, B stays expanded,
  // and A, B and 21 make the count of 3.
  dkwSetMasterCategorySearchPane(1);
  ASSERT_EQ(1, dkwCollapseAll(ab.tree.get()));
  // The setting belongs to no tree, so it is switched back for the tests that follow.
  dkwSetMasterCategorySearchPane(0);
  EXPECT_EQ(0u, ab.tree.flags(A) & kdkwExpanded);
  EXPECT_EQ(kdkwExpanded, ab.tree.flags(B) & kdkwExpanded);
  EXPECT_EQ(3u, dkwCountKeywords(ab.tree.get(), 1));
  EXPECT_EQ(0, dkwCollapse(ab.tree.get(), 99));
  EXPECT_EQ(0u, takeError());
}

TEST(CategoryTreeKids, ChildrenAndSiblings) {
  tABTree ab;
  EXPECT_EQ(2u, dkwCountKids(ab.tree.get(), A));
  EXPECT_EQ(2u, dkwCountKids(ab.tree.get(), 0));
  EXPECT_EQ(0u, dkwCountKids(ab.tree.get(), A1));
  EXPECT_EQ(0u, dkwCountKids(ab.tree.get(), 99));
  int32 id = -5;
  ASSERT_EQ(1, dkwGetIndKid(ab.tree.get(), A, 1, &id));
  EXPECT_EQ(A2, id);
  // Child indexes start at 0, so 2 is already past the two children of A.
  EXPECT_EQ(0, dkwGetIndKid(ab.tree.get(), A, 2, &id));
  ASSERT_EQ(1, dkwGetNamedKid(ab.tree.get(), A, textOf(u"A2"), &id));
  EXPECT_EQ(A2, id);
  // Names must match in case, and just the direct children are searched: A2 is not found at the
  // top level.
  EXPECT_EQ(0, dkwGetNamedKid(ab.tree.get(), A, textOf(u"a2"), &id));
  EXPECT_EQ(0, dkwGetNamedKid(ab.tree.get(), 0, textOf(u"A2"), &id));
  // Having no child is a success with -1 as the answer, while an unknown ID returns 0. The sibling
  // calls below make the same distinction.
  ASSERT_EQ(1, dkwGetFirstChild(ab.tree.get(), A2, &id));
  EXPECT_EQ(-1, id);
  ASSERT_EQ(1, dkwGetFirstChild(ab.tree.get(), 0, &id));
  EXPECT_EQ(A, id);
  EXPECT_EQ(0, dkwGetFirstChild(ab.tree.get(), 99, &id));
  ASSERT_EQ(1, dkwGetNextSibling(ab.tree.get(), A, &id));
  EXPECT_EQ(B, id);
  id = -5;
  ASSERT_EQ(1, dkwGetNextSibling(ab.tree.get(), 0, &id));
  EXPECT_EQ(-1, id);
  EXPECT_EQ(0, dkwGetNextSibling(ab.tree.get(), 99, &id));
  EXPECT_EQ(0u, takeError());
}

// The call creates the list handle and the caller disposes of it. The list holds four bytes for
// each ID, parents before their children.
std::vector<int32> thisAndAllKids(const Tree& tree, int32 id) {
  unsigned char** list = nullptr;
  EXPECT_EQ(1, dkwGetThisAndAllKids(tree.get(), id, &list));
  std::vector<int32> ids(ommGetHdlSize(list) / 4);
  std::memcpy(ids.data(), *list, ids.size() * 4);
  ommDisposeHdl(list);
  return ids;
}

TEST(CategoryTreeKids, ThisAndAllKidsWhateverTheMarks) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  ASSERT_EQ(1, dkwCollapse(ab.tree.get(), A));
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A1, kdkwHidden, nullptr, nullptr));
  EXPECT_EQ((std::vector<int32>{A, A1, 111, A2}), thisAndAllKids(ab.tree, A));
  // For the whole tree the list starts with the 0 that stands for the top level.
  EXPECT_EQ((std::vector<int32>{0, A, A1, 111, A2, B}), thisAndAllKids(ab.tree, 0));
  unsigned char** list = nullptr;
  EXPECT_EQ(0, dkwGetThisAndAllKids(ab.tree.get(), 99, &list));
  EXPECT_EQ(nullptr, list);
}

TEST(CategoryTreeAliases, AliasesOfAnOriginalInEntryOrder) {
  tABTree ab;
  ab.tree.addAlias(B, A1, 31, u"second");
  ab.tree.addAlias(0, A1, 30, u"first");
  ab.tree.addAlias(0, A2, 32, u"other");
  EXPECT_EQ(2u, dkwCountAliases(ab.tree.get(), A1));
  EXPECT_EQ(0u, dkwCountAliases(ab.tree.get(), B));
  int32 id = 0;
  ASSERT_EQ(1, dkwGetIndAlias(ab.tree.get(), A1, 1, &id));
  // Entry order is name order: "first" comes before "second", so alias 31 has index 1 although it
  // was added first.
  EXPECT_EQ(31, id);
  EXPECT_EQ(0, dkwGetIndAlias(ab.tree.get(), A1, 2, &id));
  CStdSet<int> aliases;
  // The result is a set of two, so the 99 put in here must be replaced and not kept.
  aliases.add(99);
  ASSERT_EQ(1, dkwGetAllAliasKeywords(ab.tree.get(), A1, &aliases));
  EXPECT_EQ(2u, aliases.size());
  EXPECT_EQ(1, aliases.contains(30));
  EXPECT_EQ(1, aliases.contains(31));
}

}  // namespace
