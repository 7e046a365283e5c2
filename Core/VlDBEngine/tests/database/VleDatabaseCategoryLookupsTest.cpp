// The read side of the category tree of the catalog database object
// (VleDatabaseObject.h) on a real catalog: children, descendants by the
// related-category modes, ancestors and originals, the tree as a handle and
// as packs (whole, or as one user may see it, read back with the base
// library's store), category subtrees into and out of a collection, read
// access, the state errors, and the completion of a stored tree of an older
// catalog with the names and kinds of the records.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "database/CategoryCatalogTestSupport.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "SessionFakes.h"
#include "common/VlDBEngineErrors.h"
#include "dkwCategoryTree.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

// The three keys address parallel parts of a packed tree: the ids, the flags and a nested pack of
// names share one index, so entry 1 of each belongs to the same category.
constexpr unsigned kIDsKey = "ID# "_4cc;
constexpr unsigned kFlagsKey = "FLG#"_4cc;
constexpr unsigned kNamesKey = "NAM#"_4cc;

// Copies into an ordered standard set, so that comparisons don't depend on the iteration order of
// CStdSet and a failed one prints its ids. The check is an EXPECT because ASSERT can't be used in
// a function that returns a value.
std::set<int> members(const CStdSet<int>& set) {
  std::set<int> out;
  CStdSet<int>::CIterator it;
  int id = 0;
  EXPECT_EQ(1, set.iterator(&it));
  while (it.next(&id)) out.insert(id);
  return out;
}

// Reads in two passes: a null buffer asks only for the number of entries, then the vector of that
// size is filled. A key that is absent fails the test at the first call.
std::vector<int> longs(IPack* pack, unsigned key) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->getLongArray(key, nullptr, &count));
  std::vector<int> values(count);
  EXPECT_EQ(kcomSuccess, pack->getLongArray(key, values.data(), &count));
  return values;
}

// A tree of the store read back from a pack; its handle freed with it.
class CStoreTree {
 public:
  // The pack is flattened into a byte handle, from which dkwPackToList builds the tree. The byte
  // handle is only an intermediate and is disposed here, while the tree lives until the
  // destructor. If the copy fails, the test is marked failed but the constructor runs on.
  explicit CStoreTree(IPack* pack) {
    unsigned char** bytes = nullptr;
    EXPECT_EQ(kcomSuccess, pack->copyToPackHdl(&bytes));
    EXPECT_EQ(1, dkwPackToList(bytes, &m_tree)) << takeError();
    ommDisposeHdl(bytes);
  }
  // Takes over the handle, so the caller must not dispose it as well.
  explicit CStoreTree(unsigned char** tree) : m_tree(tree) {}
  ~CStoreTree() { dkwDispose(m_tree); }
  // A copy would hold the same handle and dispose it a second time.
  CStoreTree(const CStoreTree&) = delete;
  CStoreTree& operator=(const CStoreTree&) = delete;

  unsigned count() const { return dkwCountKeywords(m_tree, 0); }
  bool has(int id) const { return dkwIDExists(m_tree, id) != 0; }
  // An id that is not in the tree fails the test instead of passing as a category without flags,
  // which a plain 0 could not tell apart.
  u32 flags(int id) const {
    u32 flags = 0;
    EXPECT_EQ(1, dkwGetType(m_tree, id, &flags)) << id;
    return flags;
  }

 private:
  unsigned char** m_tree = nullptr;
};

// T with C1 (and its child G), C2 and R, which stands for O; O has OC.
class VleDatabaseCategoryLookupsTest : public CategoryCatalogTest {
 protected:
  // The order matters: each parent must exist before its child, since its id is the argument, and
  // O must exist before R can refer to it. The tests count on exactly these seven categories.
  void SetUp() override {
    CategoryCatalogTest::SetUp();
    top = add(0, "T");
    first = add(top, "C1");
    grandchild = add(first, "G");
    second = add(top, "C2");
    original = add(0, "O");
    originalChild = add(original, "OC");
    related = addRelated(top, original, "R");
  }
  // The copy provides a mutable buffer for appendIDs, and an empty input skips the call, so the
  // result is then simply a list with nothing in it.
  CInterfacePtr<IUnsortedIDList> idList(const std::vector<int>& ids) {
    CInterfacePtr<IUnsortedIDList> list;
    EXPECT_EQ(kcomSuccess, createUnsortedMemIDListInstance(&list));
    std::vector<int> copy = ids;
    if (!copy.empty()) {
      EXPECT_EQ(kcomSuccess, list->appendIDs(copy.data(), int(copy.size())));
    }
    return list;
  }
  // Each call starts with an empty set, so ids found in one mode can't hide a missing id in the
  // next.
  std::set<int> kids(int mode) {
    CStdSet<int> found;
    EXPECT_EQ(1, database->addAllKids(top, static_cast<unsigned char>(mode), &found)) << takeError();
    return members(found);
  }
  // Null pointers stand for the details that are not wanted; only the flags are read.
  unsigned flagsOf(int id) {
    unsigned flags = 0;
    EXPECT_EQ(1, database->getCategoryInfo(id, nullptr, &flags, nullptr, nullptr)) << takeError();
    return flags;
  }

  int top = 0, first = 0, grandchild = 0, second = 0, original = 0, originalChild = 0, related = 0;
};

// ---- Single categories, children, descendants and ancestors

TEST_F(VleDatabaseCategoryLookupsTest, ChildrenAreTheDirectOnesAndDescendantsTakeRelatedOnesByMode) {
  CStdSet<int> children;
  // The foreign id 999 must be gone afterwards: getAllKids replaces what the set held instead of
  // adding to it.
  ASSERT_EQ(1, children.add(999));
  ASSERT_EQ(1, database->getAllKids(top, &children)) << takeError();
  EXPECT_EQ((std::set<int>{first, second, related}), members(children));

  // The modes differ only in how they treat R. Mode 1 leaves it out, mode 2 puts O and its child
  // OC in its place, and mode 3 lists R itself without following it to O.
  EXPECT_EQ((std::set<int>{first, grandchild, second}), kids(1));
  EXPECT_EQ((std::set<int>{first, grandchild, second, original, originalChild}), kids(2));
  EXPECT_EQ((std::set<int>{first, grandchild, second, related}), kids(3));

  CStdVector<int> above;
  ASSERT_EQ(1, database->addAllCategoriesAbove(grandchild, &above)) << takeError();
  CStdVector<int> expected;
  ASSERT_EQ(1, expected.add(first));
  ASSERT_EQ(1, expected.add(top));
  EXPECT_TRUE(expected == above) << "nearest first, without the root";
}

TEST_F(VleDatabaseCategoryLookupsTest, InfoOriginalsAndNamedChildren) {
  // The odd start values -1 and 77 are no result expected here, so an output that was never
  // written can be recognised.
  int parent = 0, found = -1, id = 0, stands = 77;
  unsigned flags = 0;
  CXString name;
  ASSERT_EQ(1, database->getCategoryInfo(related, &parent, &flags, &stands, &name)) << takeError();
  EXPECT_EQ(top, parent);
  // The mask 0x7C covers bits 2 to 6, so other flags of the category don't disturb the comparison.
  EXPECT_EQ(kdkwAlias, flags & 0x7C);
  EXPECT_EQ(original, stands);
  EXPECT_STREQ("R", name.getCharBuf());

  // Set again because the lookup succeeds for an ordinary category yet leaves the output as it
  // was; a caller must initialise it.
  stands = 77;
  ASSERT_EQ(1, database->getOriginalCategory(first, &stands)) << takeError();
  EXPECT_EQ(77, stands) << "no related category";
  ASSERT_EQ(1, database->getOriginalCategory(related, &stands)) << takeError();
  EXPECT_EQ(original, stands);

  // The return value tells whether the search ran, and found tells whether there was a match. A
  // name that doesn't exist is therefore a success with found at 0.
  ASSERT_EQ(1, database->findCategoryByName(top, "C2", &found, &id)) << takeError();
  EXPECT_EQ(1, found);
  EXPECT_EQ(second, id);
  ASSERT_EQ(1, database->findCategoryByName(top, "G", &found, &id)) << takeError();
  EXPECT_EQ(0, found) << "G is a grandchild";

  flags = 5;
  EXPECT_EQ(0, database->getCategoryInfo(4711, nullptr, &flags, nullptr, nullptr));
  EXPECT_EQ(unsigned(kdbeErrUnknownCategory), takeError());
  EXPECT_EQ(0u, flags) << "written even when the read failed";

  // The same lookups through the private interface report kcomSuccess where the object's own
  // methods return 1.
  CInterfacePtr<IDBCategoriesPrivate> categories;
  ASSERT_EQ(kcomSuccess,
            database->ExternalQueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  CStdSet<int> children;
  EXPECT_EQ(kcomSuccess, categories->getAllKids(first, &children)) << takeError();
  EXPECT_EQ(std::set<int>{grandchild}, members(children));
  // Parent 0 is the root, so this searches the top level, where O was added.
  EXPECT_EQ(kcomSuccess, categories->findCategoryByName(0, "O", &found, &id)) << takeError();
  EXPECT_EQ(original, id);
}

TEST_F(VleDatabaseCategoryLookupsTest, MissingOutputsAre8034AndAMissingTree8032) {
  CStdSet<int> set;
  CStdVector<int> vector;
  int number = 0;
  unsigned count = 0;
  unsigned char** handle = nullptr;
  CInterfacePtr<IPack> pack;
  // Each entry runs one lookup, with its output or with null, so that one table serves both error
  // cases below.
  const std::vector<std::function<int(CVleDatabaseObject*, bool)>> lookups = {
      [&](CVleDatabaseObject* d, bool given) { return d->getAllKids(top, given ? &set : nullptr); },
      [&](CVleDatabaseObject* d, bool given) { return d->addAllKids(top, 3, given ? &set : nullptr); },
      [&](CVleDatabaseObject* d, bool given) { return d->addAllCategoriesAbove(first, given ? &vector : nullptr); },
      [&](CVleDatabaseObject* d, bool given) { return d->getOriginalCategory(first, given ? &number : nullptr); },
      [&](CVleDatabaseObject* d, bool given) {
        // Only the id output is withheld; the found output is supplied in both cases.
        return d->findCategoryByName(top, "X", &number, given ? &number : nullptr);
      },
      [&](CVleDatabaseObject* d, bool given) { return d->getCategoryTree(given ? &handle : nullptr); },
      [&](CVleDatabaseObject* d, bool given) { return d->countCategories(given ? &count : nullptr); },
      [&](CVleDatabaseObject* d, bool given) { return d->getCategoryTreePack(given ? &pack : nullptr); },
  };
  // The error is taken after each call, so that every lookup is checked against its own error; the
  // index in the message identifies the entry.
  for (size_t i = 0; i < lookups.size(); ++i) {
    EXPECT_EQ(0, lookups[i](database.get(), false)) << i;
    EXPECT_EQ(unsigned(kdbeErrNoCategoryTree), takeError()) << i;
  }
  // A new catalog has no categories table, hence no tree.
  tCategoryCatalog bare(new CVleDatabaseObject);
  ASSERT_EQ(1, bare->newDatabaseFile(fileRefFor(folder.path("bare.vkf")))) << takeError();
  for (size_t i = 0; i < lookups.size(); ++i) {
    EXPECT_EQ(0, lookups[i](bare.get(), true)) << i;
    EXPECT_EQ(unsigned(kdbeErrCategoryTreeMissing), takeError()) << i;
  }
  FakeCollection collection;
  // Assigning read access answers with a different error here than the lookups do on the same
  // catalog.
  EXPECT_EQ(0, bare->assignCategoriesReadAccess(&collection));
  EXPECT_EQ(unsigned(kdbeErrCatalogClosed), takeError());
  EXPECT_EQ(1, bare->close()) << takeError();
}

// ---- The tree as a handle and as packs

TEST_F(VleDatabaseCategoryLookupsTest, TheTreeHandleAndTheWholePackHoldEveryCategory) {
  unsigned char** handle = nullptr;
  ASSERT_EQ(1, database->getCategoryTree(&handle)) << takeError();
  // The handle handed out belongs to the caller, and this object frees it at the end of the test.
  const CStoreTree copy(handle);
  EXPECT_EQ(7u, copy.count());
  // The table must hold as many records as the tree has entries: T, C1, G, C2, O, OC and R.
  EXPECT_EQ(7u, categoryRecords());
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, database->getCategoryTreePack(&pack)) << takeError();
  const CStoreTree whole(pack);
  EXPECT_EQ(7u, whole.count());
  EXPECT_EQ(kdkwAlias, whole.flags(related) & kdkwAlias);
}

TEST_F(VleDatabaseCategoryLookupsTest, APackOfSomeCategoriesHandsOutTheirMissingAncestors) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IIDList> parents;
  // G brings in C1 and T, and OC brings in O. With the two requested categories and three
  // ancestors the pack holds 2 + 3 = 5 entries.
  ASSERT_EQ(1, database->getCategoryTreePack(idList({originalChild, grandchild}), -1, &pack, &parents)) << takeError();
  int count = 0;
  ASSERT_EQ(kcomSuccess, parents->countIDs(&count));
  std::vector<int> ancestors(size_t(count), 0);
  int got = 0;
  ASSERT_EQ(kcomSuccess, parents->getIDs(0, count, ancestors.data(), &got));
  std::vector<int> expected = {top, first, original};
  // The parents are expected in ascending order of id; sorting avoids relying on the ids the
  // catalog gave out.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, ancestors);
  {
    const CStoreTree seen(pack);
    EXPECT_EQ(5u, seen.count()) << "an extra ID of -1 adds nothing";
    // An ancestor that was not asked for is there only to connect the tree, and is marked
    // read-only; a requested category is not.
    EXPECT_EQ(kdkwReadOnly, seen.flags(top) & kdkwReadOnly);
    EXPECT_EQ(0u, seen.flags(grandchild) & kdkwReadOnly);
    EXPECT_FALSE(seen.has(second));
  }
  // Drops the first results before the same pointers serve as outputs again.
  pack = nullptr;
  parents = nullptr;
  // This time the extra id names C2, which must appear although the list doesn't contain it.
  ASSERT_EQ(1, database->getCategoryTreePack(idList({originalChild, grandchild}), second, &pack, &parents))
      << takeError();
  EXPECT_TRUE(CStoreTree(pack).has(second));
}

TEST_F(VleDatabaseCategoryLookupsTest, APackOfAllCategoriesLeavesTheParentsAlone) {
  CInterfacePtr<IPack> pack;
  // A marker address that is only compared, never dereferenced. It sits in a plain pointer because
  // a CInterfacePtr would try to release it.
  IIDList* const untouched = reinterpret_cast<IIDList*>(0x1);
  IIDList* parents = untouched;
  // All seven are listed, in no particular order, so no ancestor is missing: the parents output is
  // not written and T is not marked read-only.
  ASSERT_EQ(1, database->getCategoryTreePack(idList({related, originalChild, original, second, grandchild, first, top}),
                                             -1, &pack, &parents))
      << takeError();
  EXPECT_EQ(untouched, parents);
  const CStoreTree seen(pack);
  EXPECT_EQ(7u, seen.count());
  EXPECT_EQ(0u, seen.flags(top) & kdkwReadOnly);
}

// ---- Collections and read access

TEST_F(VleDatabaseCategoryLookupsTest, SubtreesGoIntoACollectionParentsFirstAndOutChildrenFirst) {
  FakeCollection collection;
  ASSERT_EQ(1, database->addCategoryAndAllSubCategoriesToCollection(top, &collection)) << takeError();
  // R goes in as itself; neither O nor OC follows it into the collection.
  EXPECT_EQ((std::vector<int32>{top, first, grandchild, second, related}), collection.ids);
  ASSERT_EQ(1, database->removeCategoryFromCollection(first, &collection)) << takeError();
  // Each removal is a call of its own, G before its parent C1.
  EXPECT_EQ((std::vector<std::vector<int32>>{{grandchild}, {first}}), collection.removals);
  EXPECT_EQ((std::vector<int32>{top, second, related}), collection.ids);
  EXPECT_EQ(0, database->addCategoryAndAllSubCategoriesToCollection(4711, &collection));
  EXPECT_EQ(unsigned(kdbeErrUnknownCategory), takeError());
}

TEST_F(VleDatabaseCategoryLookupsTest, ReadAccessFollowsTheCollectionAndAnEmptyOneLeavesNothingReadable) {
  FakeCollection readable;
  // G lies two levels down and C2 directly under T, so C1 is unreadable itself but needed to reach
  // G.
  readable.ids = {grandchild, second};
  ASSERT_EQ(1, database->assignCategoriesReadAccess(&readable)) << takeError();
  EXPECT_EQ(0u, flagsOf(grandchild) & (kdkwHidden | kdkwReadOnly));
  EXPECT_EQ(0u, flagsOf(second) & (kdkwHidden | kdkwReadOnly));
  EXPECT_EQ(kdkwReadOnly, flagsOf(first) & (kdkwHidden | kdkwReadOnly)) << "an ancestor is shown, not readable";
  // Nothing below O is readable either, so it is hidden and not merely read-only.
  EXPECT_EQ(kdkwHidden, flagsOf(original) & kdkwHidden);

  // An empty collection means that nothing may be read, not that there is no restriction: G and
  // C2, readable a moment ago, become hidden too.
  readable.ids.clear();
  ASSERT_EQ(1, database->assignCategoriesReadAccess(&readable)) << takeError();
  for (const int id : {top, first, grandchild, second, original, originalChild, related}) {
    EXPECT_EQ(kdkwHidden, flagsOf(id) & kdkwHidden) << id;
  }
  EXPECT_EQ(0, database->addAllSubCategories(&readable)) << "a collection without its private part";
  EXPECT_EQ(unsigned(kdbeErrNoInterface), takeError());
}

// ---- Counting and completing an older stored tree

TEST_F(VleDatabaseCategoryLookupsTest, AnOlderStoredTreeTakesNamesAndKindsFromTheRecords) {
  // A record without a name, of the related kind.
  CInterfacePtr<ITable> categories;
  CInterfacePtr<IRecord> nameless;
  int unnamed = 0;
  ASSERT_EQ(1, database->getTable("Categories", &categories)) << takeError();
  ASSERT_EQ(kcomSuccess, createRecordInstance(&nameless));
  ASSERT_EQ(kcomSuccess, nameless->putInteger(kTestCategoryType, 4));
  ASSERT_EQ(kcomSuccess, categories->addRecord(nameless, &unnamed, nullptr)) << takeError();
  categories = nullptr;
  EXPECT_EQ(8u, categoryRecords()) << "every record counts, also one the tree lacks";

  // Expanded and master bits in every entry; the record's Type replaces
  // the kind bits and keeps the others.
  int ids[] = {second, related, unnamed};
  int flags[] = {0x41, 0x41, 0x41};
  CInterfacePtr<IPack> stored;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&stored));
  ASSERT_EQ(kcomSuccess, stored->putLongArray(kIDsKey, ids, 3));
  ASSERT_EQ(kcomSuccess, stored->putLongArray(kFlagsKey, flags, 3));
  // The completion is called directly here, so the test itself holds the read lock around it.
  ASSERT_EQ(1, database->readLock());
  EXPECT_EQ(1, database->addCategoryNamesAndFlagsToPack(stored)) << takeError();
  ASSERT_EQ(1, database->readUnlock());
  // Of 0x41, the bit 0x40 lies within the kind mask 0x7C and is dropped, while 0x01 stays. C2 adds
  // no kind bit and ends at 0x1; R and the nameless record add 4 and end at 0x5.
  EXPECT_EQ((std::vector<int>{0x1, 0x5, 0x5}), longs(stored, kFlagsKey));
  CInterfacePtr<IPack> names;
  ASSERT_EQ(kcomSuccess, stored->getPack(kNamesKey, &names));
  std::vector<std::string> read;
  for (unsigned index = 0; index < 3; ++index) {
    CXString name;
    ASSERT_EQ(kcomSuccess, names->getIndString(index, &name));
    read.push_back(name.getCharBuf());
  }
  EXPECT_EQ((std::vector<std::string>{"C2", "R", "???"}), read);
}

TEST_F(VleDatabaseCategoryLookupsTest, AStoredTreeWithoutNamesLoadsThemFromTheTable) {
  CInterfacePtr<IPack> tree;
  ASSERT_EQ(1, database->getCategoryTreePack(&tree)) << takeError();
  // Without the names item the pack looks like a tree stored by an older catalog, with its other
  // items unchanged.
  ASSERT_EQ(kcomSuccess, tree->deleteItem(kNamesKey));
  // The tree is written under the write lock, which is released before the catalog is reopened.
  ASSERT_EQ(1, database->writeLock());
  ASSERT_EQ(1, database->writeCategoryTree(tree, 0, 1)) << takeError();
  ASSERT_EQ(1, database->writeUnlock(1, __FILE__, __LINE__));
  // Reopening makes the catalog load the stored tree; otherwise names still in memory could
  // satisfy the check below.
  reopen();
  // Missing names are filled in on loading and don't count as damage.
  EXPECT_EQ(0, damaged());
  CXString name;
  ASSERT_EQ(1, database->getCategoryInfo(originalChild, nullptr, nullptr, nullptr, &name)) << takeError();
  EXPECT_STREQ("OC", name.getCharBuf());
}

}  // namespace
