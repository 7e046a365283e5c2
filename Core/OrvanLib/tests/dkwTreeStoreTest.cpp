// The category tree store: adding in name order, deleting, renaming,
// moving, types and aliases, name checks, repair, ordered rebuilding of the
// chains, and damaged handles.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "CategoryTreeTestSupport.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "dkwCategoryTree.h"

namespace {

using namespace std::string_literals;

constexpr int32 A = tABTree::A, A1 = tABTree::A1, A2 = tABTree::A2, B = tABTree::B;

// Runs `change`, which must fail with `error` naming `param` and leave the
// tree as it was.
template <class Change>
void expectRefused(const Tree& tree, Change change, unsigned error, const char* param = "") {
  // The raw bytes of the tree are compared, so a change in links, cached positions or name storage
  // would be noticed as well as one in the visible names.
  const std::string before = tree.bytes();
  EXPECT_EQ(0, change());
  // The parameter has to be read while the error is still pending, because takeError clears it.
  EXPECT_EQ(param, pendingErrorParam());
  EXPECT_EQ(error, takeError());
  EXPECT_EQ(before, tree.bytes());
}

// ---- Adding

TEST(CategoryTreeAdd, EqualKeysGoFirstAndTheChainFollowsEntryOrder) {
  Tree tree;
  EXPECT_EQ(0, tree.add(0, 1, u"Alpha"));
  EXPECT_EQ(0, tree.add(0, 2, u"alpha"));
  // The index returned is the place in the sorted entries. Apfel belongs between Alpha and beta,
  // at 2; the accented name further down has the same key, goes in front of it and takes over that
  // 2.
  EXPECT_EQ(2, tree.add(0, 3, u"beta"));
  // Accents are stripped for the order too: \u00C4pfel and Apfel share a key.
  EXPECT_EQ(2, tree.add(0, 4, u"Apfel"));
  EXPECT_EQ(2, tree.add(0, 5, u"\u00E4pfel"));
  EXPECT_EQ((std::vector<int32>{2, 1, 5, 4, 3}), tree.ids());
  EXPECT_EQ((std::vector<int32>{2, 1, 5, 4, 3}), tree.kids(0));
  expectSoundTree(tree);
}

TEST(CategoryTreeAdd, ChildrenLinksFlagsAndLevels) {
  Tree tree;
  // Added out of order and under parents that later entries push up.
  tree.add(0, 100, u"m");
  tree.add(100, 110, u"z", kdkwMaster);
  tree.add(100, 120, u"b");
  tree.add(120, 121, u"a");
  tree.add(0, 200, u"c");
  tree.add(121, 122, u"y");
  tree.add(100, 130, u"n");
  expectSoundTree(tree);
  // The children sort as b, n, z, whatever the order in which they were added. Each insertion
  // shifts the entries behind it, so the stored link indexes have to shift with them.
  EXPECT_EQ((std::vector<int32>{120, 130, 110}), tree.kids(100));
  EXPECT_EQ((std::vector<int32>{200, 100}), tree.kids(0));
  EXPECT_EQ(4, tree.level(122));
  // New categories start out expanded, although the flags passed in did not ask for it.
  EXPECT_EQ(kdkwExpanded | kdkwMaster, tree.flags(110));
  EXPECT_EQ(kdkwExpanded | kdkwHasChildren, tree.flags(120));
  int32 parent = 0;
  ASSERT_EQ(1, dkwGetParent(tree.get(), 122, &parent));
  EXPECT_EQ(121, parent);
}

TEST(CategoryTreeAdd, AnExistingIDChangesNothing) {
  tABTree ab;
  const std::string before = ab.tree.bytes();
  // A start value that is neither an index in this tree nor -1 shows that the call writes the
  // output even when it adds nothing.
  int32 index = 7;
  EXPECT_EQ(1, dkwNewKeyword(ab.tree.get(), B, A1, textOf(u"other"), kdkwMaster, &index));
  // Here B exists already, so it is not turned into an alias of A; the call still reports success.
  EXPECT_EQ(1, dkwNewAliasKeyword(ab.tree.get(), 0, B, A, textOf(u"alias"), nullptr));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(before, ab.tree.bytes());
  EXPECT_EQ(0u, takeError());
}

TEST(CategoryTreeAdd, AnUnknownParentIs8009) {
  tABTree ab;
  expectRefused(
      ab.tree, [&] { return dkwNewKeyword(ab.tree.get(), 99, 30, textOf(u"x"), 0, nullptr); }, 8009);
}

TEST(CategoryTreeAdd, NamesAreCutTo256Units) {
  Tree tree;
  tree.add(0, 1, std::u16string(300, u'x'));
  EXPECT_EQ(std::u16string(256, u'x'), tree.name(1));
  expectSoundTree(tree);
}

TEST(CategoryTreeAdd, RunningOutOfMemoryLeavesTheTreeUnchanged) {
  // Each add either fits the capacity already there or needs memory; every
  // one that fails must leave the tree as it was, map included.
  Tree tree;
  int failures = 0;
  for (int32 id = 1; id <= 40; ++id) {
    // Every third name has 200 units and the others 3, so that some adds fit the spare room and
    // others have to grow the storage.
    const std::u16string name = std::u16string(size_t(id % 3 == 0 ? 200 : 3), u'a' + char16_t(id % 26));
    const std::string before = tree.bytes();
    int result = 0;
    {
      // Allocation fails for the call alone. The scope ends before the bytes are compared and
      // before the add is repeated.
      AllocationsFail fail;
      result = dkwNewKeyword(tree.get(), id > 1 ? 1 : 0, id, textOf(name), 0, nullptr);
    }
    if (!result) {
      ++failures;
      EXPECT_EQ(1000u, takeError());
      EXPECT_EQ(before, tree.bytes()) << "add " << id;
      // The failed add is done again with memory available, so the next round starts from a tree
      // that holds all IDs so far.
      tree.add(id > 1 ? 1 : 0, id, name);
    }
    expectSoundTree(tree);
  }
  // Makes sure that the failure path was really taken several times; if all adds had fitted, the
  // checks above would have proved nothing.
  EXPECT_GT(failures, 5);
}

// ---- Deleting

TEST(CategoryTreeDelete, LeavesGoAndParentsLoseTheirChildrenFlag) {
  tABTree ab;
  int32 former = -2;
  // The call reports the index the entry had before it went: A is at 0, so A1 was at 1.
  ASSERT_EQ(1, dkwDeleteKeyword(ab.tree.get(), A1, &former));
  EXPECT_EQ(1, former);
  expectSoundTree(ab.tree);
  EXPECT_EQ((std::vector<int32>{A2}), ab.tree.kids(A));
  ASSERT_EQ(1, dkwDeleteKeyword(ab.tree.get(), A2, nullptr));
  // A2 was the last child, so A loses its children flag. That is what allows A itself to be
  // deleted next, since a category with children is refused.
  EXPECT_EQ(0u, ab.tree.flags(A) & kdkwHasChildren);
  ASSERT_EQ(1, dkwDeleteKeyword(ab.tree.get(), A, nullptr));
  expectSoundTree(ab.tree);
  EXPECT_EQ((std::vector<int32>{B}), ab.tree.ids());
  EXPECT_EQ(0, dkwIDExists(ab.tree.get(), A));
}

TEST(CategoryTreeDelete, ParentsAndUnknownIDsAreRefused) {
  const struct {
    int32 id;
    unsigned error;
    const char* param;
  } cases[] = {{A, 50114, "A"}, {99, 8009, ""}};
  // A has children, and the error names it. For the unknown 99 there is no name to report, so the
  // parameter is empty.
  for (const auto& c : cases) {
    tABTree ab;
    expectRefused(
        ab.tree, [&] { return dkwDeleteKeyword(ab.tree.get(), c.id, nullptr); }, c.error, c.param);
  }
}

TEST(CategoryTreeDelete, RecursiveDeleteTakesTheWholeSubtree) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  ab.tree.add(111, 112, u"deeper");
  ab.tree.add(B, 21, u"B1");
  // The subtree is three levels deep and each deletion shifts the entries that remain, so indexes
  // remembered from before would point to the wrong categories.
  ASSERT_EQ(1, dkwDeleteKeywordRecursive(ab.tree.get(), A));
  expectSoundTree(ab.tree);
  EXPECT_EQ((std::vector<int32>{B, 21}), ab.tree.ids());
  EXPECT_EQ(0, dkwDeleteKeywordRecursive(ab.tree.get(), A));
  EXPECT_EQ(8009u, takeError());
}

// ---- Renaming

TEST(CategoryTreeRename, TheEntryMovesWithItsWords) {
  tABTree ab;
  ab.tree.addAlias(B, A2, 30, u"see A2");
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A, kdkwMaster, nullptr, nullptr));
  int32 former = -2, now = -2;
  ASSERT_EQ(1, dkwSetName(ab.tree.get(), A, textOf(u"Z"), &former, &now));
  EXPECT_EQ(0, former);
  // The new index counts the entries after the move: with A taken out, A1, A2, B and 30 fill 0 to
  // 3, and Z comes last at 4.
  EXPECT_EQ(4, now);
  EXPECT_EQ((std::vector<int32>{A1, A2, B, 30, A}), ab.tree.ids());
  EXPECT_EQ(u"Z", ab.tree.name(A));
  EXPECT_EQ(kdkwExpanded | kdkwHasChildren | kdkwMaster, ab.tree.flags(A));
  // The entry went from first to last, yet its children are still found. Links are entry indexes,
  // so they must be renumbered for the move.
  EXPECT_EQ((std::vector<int32>{A1, A2}), ab.tree.kids(A));
  EXPECT_EQ((std::vector<int32>{B, A}), ab.tree.kids(0));
  expectSoundTree(ab.tree);

  // An alias keeps its original; a shorter name shrinks the storage.
  ASSERT_EQ(1, dkwSetName(ab.tree.get(), 30, textOf(u"0"), nullptr, nullptr));
  int32 original = 0;
  ASSERT_EQ(1, dkwGetAliasOriginal(ab.tree.get(), 30, &original));
  EXPECT_EQ(A2, original);
  expectSoundTree(ab.tree);
}

TEST(CategoryTreeRename, AnUnknownIDSucceedsUnchanged) {
  tABTree ab;
  const std::string before = ab.tree.bytes();
  int32 former = -2, now = -2;
  // Unlike a deletion, renaming an unknown ID returns 1. The two indexes of -1 are the sign that
  // nothing was renamed.
  EXPECT_EQ(1, dkwSetName(ab.tree.get(), 99, textOf(u"x"), &former, &now));
  EXPECT_EQ(-1, former);
  EXPECT_EQ(-1, now);
  EXPECT_EQ(before, ab.tree.bytes());
}

TEST(CategoryTreeRename, RunningOutOfMemoryLeavesTheTreeUnchanged) {
  tABTree ab;
  const std::string before = ab.tree.bytes();
  {
    AllocationsFail fail;
    // A name of 256 units in place of two needs more storage, so the call has to allocate and
    // fails before it has changed a byte.
    EXPECT_EQ(0, dkwSetName(ab.tree.get(), A1, textOf(std::u16string(256, u'n')), nullptr, nullptr));
  }
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(before, ab.tree.bytes());
}

// ---- Moving

TEST(CategoryTreeMove, ParentsThatAreNotAllowed) {
  const struct {
    const char* name;
    int32 id;
    int32 parent;
    unsigned error;  // of dkwSetParent, naming the parent
    const char* param;
  } cases[] = {
      {"under a descendant", A, A1, 12003, "A1"},   {"under itself", A, A, 12003, "A"},
      {"under an alias", B, 30, 12003, "alias"},    {"under a read-only category", A1, 40, 12003, "locked"},
      {"under an unknown category", A1, 99, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tABTree ab;
    ab.tree.addAlias(0, A, 30, u"alias");
    ab.tree.add(0, 40, u"locked", kdkwReadOnly);
    // The query must refuse by its result alone: in the case of the unknown category, no error may
    // be pending when the checks below read it.
    EXPECT_EQ(0, dkwIsAllowedParent(ab.tree.get(), c.id, c.parent));
    expectRefused(
        ab.tree, [&] { return dkwSetParent(ab.tree.get(), c.id, c.parent, nullptr); }, c.error, c.param);
  }
}

TEST(CategoryTreeMove, TheSubtreeMovesAndLevelsFollow) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  EXPECT_EQ(1, dkwIsAllowedParent(ab.tree.get(), A1, 0));
  int32 index = -2;
  // A1 takes 111 along. Both levels stay as they were, 2 and 3, since A and B are both top-level;
  // the later move to the top raises each by one step.
  ASSERT_EQ(1, dkwSetParent(ab.tree.get(), A1, B, &index));
  EXPECT_EQ(ab.tree.index(A1), index);
  expectSoundTree(ab.tree);
  EXPECT_EQ((std::vector<int32>{A2}), ab.tree.kids(A));
  EXPECT_EQ((std::vector<int32>{A1}), ab.tree.kids(B));
  ASSERT_EQ(1, dkwSetParent(ab.tree.get(), A1, 0, nullptr));
  expectSoundTree(ab.tree);
  // The moved category goes into the top-level chain at its place by name, between A and B, and
  // not at the end.
  EXPECT_EQ((std::vector<int32>{A, A1, B}), ab.tree.kids(0));
  EXPECT_EQ(0u, ab.tree.flags(B) & kdkwHasChildren);
}

// ---- Types and aliases

TEST(CategoryTreeType, OnlyTheTypeBitsChange) {
  tABTree ab;
  int32 index = -2, parentIndex = -2;
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A, 0xFFFFFFFF, &index, &parentIndex));
  // All 32 bits are passed in, but just those in kdkwTypeBits are taken over. The expanded and
  // children flags describe the state of the tree and survive this call as well as the next one
  // with 0.
  EXPECT_EQ(kdkwExpanded | kdkwHasChildren | kdkwTypeBits, ab.tree.flags(A));
  EXPECT_EQ(0, index);
  // A is top-level and has no parent entry, which is reported as -1. The unknown ID below gets the
  // same value for its own index, together with a result of 0.
  EXPECT_EQ(-1, parentIndex);
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A, 0, nullptr, nullptr));
  EXPECT_EQ(kdkwExpanded | kdkwHasChildren, ab.tree.flags(A));
  EXPECT_EQ(0, dkwSetType(ab.tree.get(), 99, 0, &index, nullptr));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(0u, takeError());
}

TEST(CategoryTreeType, HidingTheLastVisibleChildMarksTheParent) {
  tABTree ab;
  int32 parentIndex = -2;
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A1, kdkwHidden, nullptr, &parentIndex));
  EXPECT_EQ(ab.tree.index(A), parentIndex);
  // A2 can still be seen, so the mark is not set yet. It appears once A2 is hidden too.
  EXPECT_EQ(0u, ab.tree.flags(A) & kdkwNoVisibleChildren);
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A2, kdkwHidden | kdkwReadOnly, nullptr, nullptr));
  EXPECT_EQ(kdkwNoVisibleChildren, ab.tree.flags(A) & kdkwNoVisibleChildren);
  // A visible child added later clears the mark.
  ab.tree.add(A, 13, u"A3");
  EXPECT_EQ(0u, ab.tree.flags(A) & kdkwNoVisibleChildren);
}

TEST(CategoryTreeAlias, MakingAnAliasRedirectsItsAliases) {
  tABTree ab;
  ab.tree.addAlias(B, A1, 30, u"see A1");
  ab.tree.addAlias(0, A1, 31, u"also A1");
  ASSERT_EQ(1, dkwSetType(ab.tree.get(), A1, kdkwDirectory | kdkwPathDirectory | kdkwMaster, nullptr, nullptr));
  int32 index = -2;
  ASSERT_EQ(1, dkwSetAlias(ab.tree.get(), A1, A2, &index));
  EXPECT_EQ(ab.tree.index(A1), index);
  // The two directory bits are dropped when A1 becomes an alias, while the master bit stays.
  EXPECT_EQ(kdkwExpanded | kdkwAlias | kdkwMaster, ab.tree.flags(A1));
  for (int32 alias : {A1, 30, 31}) {
    int32 original = 0;
    // Aliases 30 and 31 pointed to A1, which is now an alias itself. They are moved on to A2, so
    // no alias leads to another alias.
    ASSERT_EQ(1, dkwGetAliasOriginal(ab.tree.get(), alias, &original));
    EXPECT_EQ(A2, original) << alias;
  }
  // An alias made an alias again redirects nobody.
  ASSERT_EQ(1, dkwSetAlias(ab.tree.get(), 30, A, nullptr));
  ASSERT_EQ(1, dkwSetAlias(ab.tree.get(), A1, B, nullptr));
  int32 original = 0;
  ASSERT_EQ(1, dkwGetAliasOriginal(ab.tree.get(), 31, &original));
  // Alias 31 was sent to A2 by the first call and no longer refers to A1, so turning A1 towards B
  // does not affect it.
  EXPECT_EQ(A2, original);
  EXPECT_EQ(0, dkwGetAliasOriginal(ab.tree.get(), B, &original));
  EXPECT_EQ(0, dkwSetAlias(ab.tree.get(), 99, A, nullptr));
  EXPECT_EQ(0u, takeError());
}

// ---- Name checks

TEST(CategoryTreeNames, ExactNamesAndMasterCategories) {
  // Tools and TOOLS share one sort key, and so do the three names from Arger on. Finding the key
  // is therefore not enough, and the names themselves have to be compared.
  Tree tree;
  tree.add(0, 1, u"Tools", kdkwMaster);
  tree.add(0, 2, u"TOOLS");
  tree.add(0, 3, u"\u00C4rger");
  tree.add(0, 4, u"Arger");
  tree.add(0, 5, u"arger", kdkwMaster);
  const struct {
    std::u16string name;
    int exists;
  } names[] = {
      {u"Tools", 1},
      {u"TOOLS", 1},
      {u"tools", 0},
      {u"Tool", 0},
      // Equal keys in either order are all looked at.
      {u"Arger", 1},
      {u"\u00C4rger", 1},
      {u"\u00E4rger", 0},
  };
  for (const auto& n : names) {
    EXPECT_EQ(n.exists, dkwNameExists(tree.get(), textOf(n.name))) << &n - names;
  }

  const struct {
    std::u16string name;
    int32 ignored;
    // A master name is matched without regard to case but with its accents: ARGER finds 5, the
    // accented form finds nothing. With 1 ignored, "tools" is not found, because category 2 is no
    // master. The name $All exists in any spelling of case and has ID 0.
    int exists;
    int32 id;
  } masters[] = {
      {u"$All", 7, 1, 0},  {u"$aLL", 7, 1, 0},        {u"tools", 0, 1, 1},    {u"tools", 1, 0, -5},
      {u"ARGER", 0, 1, 5}, {u"\u00C4RGER", 0, 0, -5}, {u"Nothing", 0, 0, -5},
  };
  for (const auto& m : masters) {
    // When nothing is found the output is left alone, so the table expects this -5 back.
    int32 id = -5;
    EXPECT_EQ(m.exists, dkwMasterCategoryExists(tree.get(), m.ignored, textOf(m.name), &id)) << &m - masters;
    EXPECT_EQ(m.id, id) << &m - masters;
  }
  EXPECT_EQ(1, dkwMasterCategoryExists(tree.get(), 0, textOf(u"$ALL"), nullptr));
}

// The names b, a and 0 run against the sort order, so the entries come out as 1, 2, 3 just when
// each one is appended. The child process reports the outcome through its exit code.
TEST(CategoryTreeNames, UnsortedModeAppendsForTheWholeProcess) {
  // The mode cannot be switched off, so it is tried in a child process.
  EXPECT_EXIT(
      {
        dkwSetUnsortedMode();
        Tree tree;
        tree.add(0, 1, u"b");
        tree.add(0, 2, u"a");
        tree.add(1, 3, u"0");
        std::exit(tree.ids() == std::vector<int32>{1, 2, 3} && tree.kids(0) == std::vector<int32>{1, 2} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- Repair and ordered chains

TEST(CategoryTreeRepair, RebuildsLinksMapFlagsOffsetsAndLevels) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  ab.tree.add(A2, 30, u"orphan");
  Tree& tree = ab.tree;
  tree.header().firstTopLevel = 3;
  // Wrecks whatever can be derived from the rest: each entry links to itself, the children flag is
  // inverted, and offsets, levels and positions are overwritten. IDs, parents and the names
  // themselves are left as the source for the repair.
  for (u32 index = 0; index < tree.count(); ++index) {
    tEntry& entry = tree.entry(index);
    entry.firstChild = entry.nextSibling = int32(index);
    entry.flags ^= kdkwHasChildren;
    entry.nameOffset = 7;
    entry.level = entry.position = 7;
  }
  // This parent has no entry. The repair makes such a category top-level and sets its parent to 0.
  tree.entry(u32(tree.index(30))).parentID = 999;
  std::memset(*tree.header().idMap, 0xFF, tree.count() * kdkwIDPairSize);
  ASSERT_EQ(1, dkwRepair(tree.get()));
  expectSoundTree(tree);
  EXPECT_EQ((std::vector<int32>{A, B, 30}), tree.kids(0));
  EXPECT_EQ(0, tree.entry(u32(tree.index(30))).parentID);
}

TEST(CategoryTreeRepair, AHandleTooSmallIsGrownButItsNamesAreMissing) {
  Tree tree;
  tree.header().count = 2;
  EXPECT_EQ(0, dkwRepair(tree.get()));
  EXPECT_EQ(1003u, takeError());
  // The handle keeps its new size for two entries although the repair fails for want of their
  // names.
  EXPECT_GE(ommGetHdlSize(tree.get()), dkwEntryOffset(2));
}

struct tIDSequence {
  std::vector<int32> ids;
  size_t next = 0;
  // Hands out the IDs one at a time and then -1, which ends the build. It is static because it is
  // passed as a plain function, with the sequence in refCon.
  static int32 proc(void* refCon) {
    auto* sequence = static_cast<tIDSequence*>(refCon);
    return sequence->next < sequence->ids.size() ? sequence->ids[sequence->next++] : -1;
  }
};

TEST(CategoryTreeBuildHierarchy, ChainsRunInReverseAndSkipWhatIsNotReturned) {
  tABTree ab;
  ab.tree.add(A1, 111, u"deep");
  // Every ID returned goes to the front of its parent's chain, so A followed by B gives B, A. The
  // unknown 99 and the second A1 are passed over, and A1 may come before its parent A.
  tIDSequence sequence{{A1, 99, A, A1, B, 111}};
  ASSERT_EQ(1, dkwBuildHierarchy(ab.tree.get(), tIDSequence::proc, &sequence));
  EXPECT_EQ((std::vector<int32>{B, A}), ab.tree.kids(0));
  EXPECT_EQ((std::vector<int32>{A1}), ab.tree.kids(A));
  EXPECT_EQ((std::vector<int32>{111}), ab.tree.kids(A1));
  EXPECT_EQ(1u, ab.tree.header().orderFlag);
  int32 level = 0;
  ASSERT_EQ(1, dkwGetKeyword(ab.tree.get(), 0, 111, nullptr, nullptr, nullptr, nullptr, &level));
  EXPECT_EQ(3, level);
  // The visited mark is what tells the build that A1 was already placed. It must be cleared at the
  // end, or a later build would skip these entries.
  for (u32 index = 0; index < ab.tree.count(); ++index) EXPECT_EQ(0u, ab.tree.entry(index).flags & kdkwVisited);
  // A2 was left out of every chain: walks do not meet it.
  EXPECT_EQ(4u, dkwCountKeywords(ab.tree.get(), 1));
}

TEST(CategoryTreeBuildHierarchy, AMissingParentEndsTheBuild) {
  tABTree ab;
  ab.tree.entry(u32(ab.tree.index(A2))).parentID = 999;
  tIDSequence sequence{{A, A2, B}};
  EXPECT_EQ(0, dkwBuildHierarchy(ab.tree.get(), tIDSequence::proc, &sequence));
  EXPECT_EQ(1003u, takeError());
  // The build stops at A2 after A has been marked, so the marks have to be cleared on failure too.
  for (u32 index = 0; index < ab.tree.count(); ++index) EXPECT_EQ(0u, ab.tree.entry(index).flags & kdkwVisited);
}

// ---- Damaged handles

TEST(CategoryTreeDamage, OutOfRangeIndexesAndOffsetsFailLookups) {
  // In the tree used here the entries are A, A1, A2 and B at 0 to 3. Each case damages one value
  // and then makes a call that has to use it; the call must return 0 with error 1003.
  const struct {
    const char* name;
    void (*damage)(Tree& tree);
    int (*read)(unsigned char** tree);
  } cases[] = {
      {"first child beyond the entries", [](Tree& t) { t.entry(0).firstChild = 100; },
       [](unsigned char** h) { return int(dkwCountKids(h, A)); }},
      {"negative next sibling", [](Tree& t) { t.entry(1).nextSibling = -5; },
       [](unsigned char** h) { return int(dkwCountKids(h, A)); }},
      {"a chain that loops", [](Tree& t) { t.entry(3).nextSibling = 0; },
       [](unsigned char** h) { return int(dkwCountKeywords(h, 1)); }},
      {"a child that is its own child", [](Tree& t) { t.entry(0).firstChild = 0; },
       [](unsigned char** h) {
         // Entry 0 is now its own first child, so going down from it would meet A again without
         // end.
         return dkwTraverse2(
             h, 0, [](int32, u32, const uisString255*, void*, int*) { return 1; }, nullptr);
       }},
      {"name offset beyond the handle", [](Tree& t) { t.entry(3).nameOffset = 1u << 30; },
       [](unsigned char** h) {
         // Asking for the name makes the lookup follow the broken offset; the ID and the links of
         // B are still intact.
         uisString255 name;
         return dkwGetKeyword(h, 0, B, nullptr, nullptr, nullptr, &name, nullptr);
       }},
      {"name offset inside the entries", [](Tree& t) { t.entry(3).nameOffset = 28; },
       [](unsigned char** h) { return dkwNameExists(h, textOf(u"B")); }},
      {"name longer than 256 units",
       [](Tree& t) { std::memcpy(*t.get() + t.entry(0).nameOffset, "\xFF\xFF\x00\x00", 4); },
       [](unsigned char** h) {
         // The first four bytes of a stored name are its length, and the value written over them
         // is above 256 in either byte order. Comparing names at the top level has to read that of
         // A first.
         int32 kid = 0;
         return dkwGetNamedKid(h, 0, textOf(u"A"), &kid);
       }},
      {"ID map index beyond the entries",
       [](Tree& t) { reinterpret_cast<tdkwIDPair*>(*t.header().idMap)[0].index = 77; },
       [](unsigned char** h) { return dkwIDExists(h, A); }},
      {"count beyond the handle", [](Tree& t) { t.header().count = 1000; },
       [](unsigned char** h) { return dkwIDExists(h, A); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a new tree, since the damage stays in the handle.
    tABTree ab;
    c.damage(ab.tree);
    EXPECT_EQ(0, c.read(ab.tree.get()));
    EXPECT_EQ(1003u, takeError());
  }
}

TEST(CategoryTreeDamage, ChangesLeaveOutOfRangeLinksAlone) {
  tABTree ab;
  ab.tree.entry(u32(ab.tree.index(A2))).nextSibling = INT32_MAX;
  // The entry goes in before A2, whose broken link must not be renumbered;
  // the walk that recomputes the levels then meets it.
  EXPECT_EQ(0, dkwNewKeyword(ab.tree.get(), 0, 1, textOf(u"0 first"), 0, nullptr));
  EXPECT_EQ(1003u, takeError());
  // The new entry at 0 moves all others up by one, and links that are in range grow by one with
  // them. Adding one to INT32_MAX would overflow, so this link must keep its value. The index of
  // A2 is looked up again because it has shifted too.
  EXPECT_EQ(INT32_MAX, ab.tree.entry(u32(ab.tree.index(A2))).nextSibling);
}

}  // namespace
