// The category collection's tree copy (CCategoryItemCollection.h) over real
// local catalogs whose trees are built through the engine: paths and their
// colons, lookups, the result set filtered by the tree, the records'
// statistics, the root item and its localised names, loading again after a
// failed load, and the sibling order under the collection's sort. Each case
// runs in a child process with a started library.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CGUIDUtils.h"
#include "CStdMap.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "support/VectorContents.h"

namespace {

// The kind of the catalog's settings among its properties.
constexpr int kSettingsKind = 0;

// A colon inside a name is written twice and a single one separates the parts. For "b" below "a:"
// that gives "a::" plus ":" plus "b", so "a:::b" has to be read from the left, the pair first. The
// top-level "a" and "a:" stand side by side so that a reader who splits at the wrong colon ends at
// another ID or at none.
TEST(CategoryTree, PathsWriteColonsDoubledAndResolveBack) {
  inChildProcess([] {
    CategoriesScope scope;
    const int aColon = scope.engine.add(0, "a:");
    const int b = scope.engine.add(aColon, "b");
    const int a = scope.engine.add(0, "a");
    const int bc = scope.engine.add(a, "b:c");
    struct tCase {
      int id;
      const char* path;
    };
    for (const tCase& c : {tCase{bc, "a:b::c"}, tCase{b, "a:::b"}, tCase{a, "a"}, tCase{aColon, "a::"}}) {
      CXString path;
      EXPECT_EQ(1, scope.categories->getCategoryTreePath(c.id, &path)) << takeError();
      EXPECT_EQ(c.path, utf8Of(path));
      int found = -1;
      EXPECT_EQ(1, scope.categories->getCategoryTreeItemIDByPath(CXString(c.path), &found)) << c.path;
      EXPECT_EQ(c.id, found) << c.path;
    }
  });
}

// Without a start item the search begins at the root, so the empty path yields ID 0; with a start
// item it yields that item's own ID, and a path is then relative to it.
TEST(CategoryTree, TheEmptyPathNamesTheStartAndNamesCompareExactly) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(a, "b");
    int found = -1;
    EXPECT_EQ(1, scope.categories->getCategoryTreeItemIDByPath(CXString(), &found));
    EXPECT_EQ(0, found);
    EXPECT_EQ(1, scope.categories->getCategoryTreeItemIDByPath(scope.item(a), CXString(), &found));
    EXPECT_EQ(a, found);
    EXPECT_EQ(1, scope.categories->getCategoryTreeItemIDByPath(scope.item(a), CXString("b"), &found));
    EXPECT_EQ(b, found);
    // Each path misses for its own reason: "A" and "a:B" differ in case at the first and second
    // part, "b" exists but not at the top level, and "a:b:c" goes on below a leaf. Error 28 is
    // taken on each round so that none is left for the next.
    for (const char* missing : {"A", "a:B", "b", "a:b:c"}) {
      EXPECT_EQ(0, scope.categories->getCategoryTreeItemIDByPath(CXString(missing), &found)) << missing;
      EXPECT_EQ(kCategoryRefused, takeError()) << missing;
    }
  });
}

// The tree is a with the children b and d, and c below b; the expected IDs, counts and levels
// below all follow from that shape.
TEST(CategoryTree, LookupsAnswerFromTheTree) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(a, "b");
    const int c = scope.engine.add(b, "c");
    const int d = scope.engine.add(a, "d");
    CStdVector<int> ids;
    EXPECT_EQ(1, scope.categories->getCategoryTreePathIDs(c, &ids));
    // The path runs from the topmost ancestor down to the category itself, both included. For ID 0
    // it is empty, and asking with the vector still filled shows that the earlier IDs are dropped.
    EXPECT_EQ((std::vector<int>{a, b, c}), contentsOf(ids));
    EXPECT_EQ(1, scope.categories->getCategoryTreePathIDs(0, &ids));
    EXPECT_TRUE(contentsOf(ids).empty());
    EXPECT_EQ(1, scope.categories->getSubCategories(a, &ids));
    EXPECT_EQ((std::vector<int>{b, d}), contentsOf(ids));
    CStdSet<int> below;
    // Unlike the overload before it, this one collects the whole subtree without its start: b, c
    // and d make three, where the direct children are two.
    EXPECT_EQ(1, scope.categories->getSubCategories(a, 0, &below));
    EXPECT_EQ(3u, below.size());
    int has = -1;
    EXPECT_EQ(1, scope.categories->hasSubCategories(c, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, scope.categories->hasSubCategories(0, &has));
    EXPECT_EQ(1, has);
    int allowed = -1;
    // Moving a below c would close a cycle, since c already lies below a; c may go below d,
    // because d is not among its descendants. A refusal of this kind is an answer in the out
    // parameter, while the call itself still succeeds.
    EXPECT_EQ(1, scope.categories->categoryItemCanBeChildOf(a, c, &allowed));
    EXPECT_EQ(0, allowed);
    EXPECT_EQ(1, scope.categories->categoryItemCanBeChildOf(c, d, &allowed));
    EXPECT_EQ(1, allowed);

    CInterfacePtr<CCategoryItem> item = scope.item(c);
    unsigned level = 0;
    tCategoryType type = 1;
    EXPECT_EQ(1, item->getLevel(&level));
    EXPECT_EQ(3u, level);
    EXPECT_EQ(1, item->getType(&type));
    EXPECT_EQ(kCategoryNormal, type);
    CInterfacePtr<CCategoryItem> parent;
    EXPECT_EQ(1, item->getParentCategoryItem(&parent)) << takeError();
    ASSERT_TRUE(parent);
    int parentID = -1;
    parent->getID(nullptr, &parentID);
    EXPECT_EQ(b, parentID);

    CInterfacePtr<CCategoryItem> sibling;
    // Having no next sibling or no child is a success with a null item, so callers must test the
    // pointer and not just the result. An ID that the tree does not hold is a failure that leaves
    // an error.
    EXPECT_EQ(1, scope.categories->getNextSiblingCategoryItem(d, &sibling));
    EXPECT_FALSE(sibling);
    EXPECT_EQ(1, scope.categories->getFirstChildCategoryItem(c, &sibling));
    EXPECT_FALSE(sibling);
    EXPECT_EQ(0, scope.categories->getCategoryItemByID(c + 100, &sibling));
    EXPECT_NE(0u, takeError());
  });
}

// The name comes from the ancestor at level 1, two steps above "n". The path of that category
// writes the name as "x::y", so the doubled colon must be turned back and must not be taken for
// the end of the first part.
TEST(CategoryTree, TheTopmostParentOfADeepCategoryKeepsTheColonOfItsName) {
  inChildProcess([] {
    CategoriesScope scope;
    const int top = scope.engine.add(0, "x:y");
    const int deep = scope.engine.add(scope.engine.add(top, "m"), "n");
    CXString name;
    EXPECT_EQ(1, CUtils::getTopmostParentCategory(scope.item(deep), &name)) << takeError();
    EXPECT_EQ("x:y", utf8Of(name));
  });
}

// The found set and the tree copy are separate: the copy decides what
// exists. (The catalog's tree pack holds the found categories and their
// ancestors, so a new search reloads the copy.)
TEST(CategoryTree, ItemIDsAndHasItemFollowTheTreeNotTheFoundSet) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    ASSERT_EQ(1, scope.categories->findAll()) << takeError();
    CStdVector<int> ids;
    EXPECT_EQ(1, scope.categories->getItemIDs(0, 100, &ids)) << takeError();
    std::vector<int> found = contentsOf(ids);
    // Dropped from the tree copy only: the found set still holds it.
    EXPECT_EQ(1, scope.categories->categoryDeleted(0, 1, a));
    EXPECT_EQ(1, scope.categories->getItemIDs(0, 100, &ids)) << takeError();
    found.erase(std::find(found.begin(), found.end(), a));
    EXPECT_EQ(found, contentsOf(ids));
    int has = -1;
    EXPECT_EQ(1, scope.categories->hasItem(a, &has));
    EXPECT_EQ(0, has);
    // The cast picks the overload for an asset. A search by no asset succeeds and finds nothing,
    // so the count drops to 0, yet the root's ID 0 is still reported as present because it belongs
    // to the tree and not to the found set.
    ASSERT_EQ(1, scope.categories->find(static_cast<CAsset*>(nullptr))) << takeError();
    int count = -1;
    EXPECT_EQ(1, scope.categories->countItems(&count, nullptr));
    EXPECT_EQ(0, count);
    EXPECT_EQ(1, scope.categories->hasItem(0, &has));
    EXPECT_EQ(1, has);
  });
}

TEST(CategoryTree, AFindOfAnUnknownCombineModeChangesNothing) {
  inChildProcess([] {
    CategoriesScope scope;
    scope.engine.add(0, "a");
    ASSERT_EQ(1, scope.categories->findAll());
    int before = -1, after = -1;
    EXPECT_EQ(1, scope.categories->countItems(&before, nullptr));
    // The cast picks the query overload, and 3 is the combine mode that is not known. The call
    // reports success all the same, so the unchanged count is what shows that the found set was
    // left alone.
    EXPECT_EQ(1, scope.categories->find(static_cast<IQuery*>(nullptr), 3)) << takeError();
    EXPECT_EQ(1, scope.categories->countItems(&after, nullptr));
    EXPECT_EQ(before, after);
  });
}

TEST(CategoryTree, TheRootIsNamedAfterTheCatalog) {
  inChildProcess([] {
    CategoriesScope scope;
    CInterfacePtr<CCategoryItem> root;
    ASSERT_EQ(1, scope.categories->getCategoryTreeCatalogRootCategory(&root)) << takeError();
    CXString catalogName, name;
    scope.catalog->getName(&catalogName);
    EXPECT_EQ(1, root->getStringValue(g_fidCategoryName, &name)) << takeError();
    EXPECT_EQ(utf8Of(catalogName), utf8Of(name));
    // The start values differ from the expected ones where it matters: a level left at 9, like the
    // text "unchanged" in the path further down, would show an out parameter that was not written.
    tCategoryType type = 0;
    unsigned level = 9;
    root->getType(&type);
    root->getLevel(&level);
    EXPECT_EQ(kCategoryRoot, type);
    EXPECT_EQ(0u, level);
    CInterfacePtr<CCategoryItem> parent;
    // The root has no parent, which is a success with a null item, and its path is the empty text
    // that the lookup by path resolves to ID 0.
    EXPECT_EQ(1, root->getParentCategoryItem(&parent));
    EXPECT_FALSE(parent);
    CXString path("unchanged");
    EXPECT_EQ(1, root->getCategoryTreePath(&path));
    EXPECT_EQ("", utf8Of(path));
  });
}

// The counts come from the catalog's records, for the IDs asked for; the
// flags reach the catalog (4 counts the records of sub-categories too).
TEST(CategoryTree, StatisticsCountTheRecordsOfEachCategory) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(a, "b");
    const int c = scope.engine.add(0, "c");
    // Counted directly, a has the first and third record and b the second and third, so each has
    // 2. With sub-categories a also gets the second record and reaches 3, not 4, because the
    // record assigned to both a and b counts once.
    scope.addAssetRecord({a});
    scope.addAssetRecord({b});
    scope.addAssetRecord({a, b});
    CStdSet<int> ids;
    ids.add(a);
    ids.add(b);
    ids.add(c);
    constexpr unsigned kWithSubCategories = 4;
    const struct {
      unsigned flags;
      std::map<int, unsigned> counts;
    } cases[] = {
        {0, {{a, 2}, {b, 2}, {c, 0}}},
        {kWithSubCategories, {{a, 3}, {b, 2}, {c, 0}}},
    };
    for (const auto& each : cases) {
      CStdMap<int, unsigned> counts;
      ASSERT_EQ(1, scope.categories->getCategoryStatistics(ids, each.flags, &counts)) << takeError();
      std::map<int, unsigned> found;
      // Collecting just the IDs that are present makes an omitted category differ from one with
      // count 0, which must have an entry, as c does. The size comparison then catches entries for
      // IDs that nobody asked for.
      for (const auto& [id, count] : each.counts) {
        unsigned value = 99;
        if (counts.get(id, &value)) found[id] = value;
      }
      EXPECT_EQ(each.counts, found) << each.flags;
      EXPECT_EQ(each.counts.size(), counts.size()) << each.flags;
    }
  });
}

// The catalog's display names ('DiNm', texts by language) name the root
// in the languages whose localised name field the layout has.
TEST(CategoryTree, TheRootsLocalisedNamesFollowTheCatalogsDisplayNames) {
  inChildProcess([] {
    CategoriesScope scope;
    constexpr unsigned kNamed = 1;
    constexpr unsigned kUnnamed = 2;
    _GUID localised = {};
    // The localised field's ID is derived from the name field and the language. Only language 1
    // gets its field added to the layout, so the text for language 2 has nowhere to go and must be
    // passed over without an error.
    ASSERT_EQ(1, CGUIDUtils::createLanguageFieldUID(g_fidCategoryName, kNamed, &localised));
    addEngineField(engineTable(scope.client, "Categories"), localised);
    CInterfacePtr<IPack> settings;
    ASSERT_EQ(kcomSuccess, scope.client->getProperties(kSettingsKind, &settings)) << takeError();
    CInterfacePtr<IPack> names;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&names));
    names->putString(kNamed, CXString("Bilder"));
    names->putString(kUnnamed, CXString("Images"));
    settings->putPack("DiNm"_4cc, names);
    ASSERT_EQ(kcomSuccess, scope.client->setProperties(kSettingsKind, settings)) << takeError();
    CInterfacePtr<CCategoryItem> root;
    ASSERT_EQ(1, scope.categories->getCategoryTreeCatalogRootCategory(&root)) << takeError();
    CXString name;
    EXPECT_EQ(1, root->getStringValue(localised, &name)) << takeError();
    EXPECT_EQ("Bilder", utf8Of(name));

    // An entry that is no text fails the lookup.
    names->putBool(kUnnamed, 1);
    settings->putPack("DiNm"_4cc, names);
    ASSERT_EQ(kcomSuccess, scope.client->setProperties(kSettingsKind, settings)) << takeError();
    CInterfacePtr<CCategoryItem> again;
    // The entry that is no text belongs to language 2, which has no field in the layout, and the
    // lookup fails nevertheless. A broken entry is therefore not excused by its language being
    // unused.
    EXPECT_EQ(0, scope.categories->getCategoryTreeCatalogRootCategory(&again));
    EXPECT_EQ(kBadArgument, takeError());
  });
}

TEST(CategoryTree, AFailedLoadLeavesNoTreeAndTheNextOperationLoadsAgain) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    CategoryRecordSet own(scope.client);
    CategoriesDouble categories(own.categories);
    // The collection works on a record set of its own through the double, so the failure can be
    // switched on here without touching the collection of the scope.
    CInterfacePtr<CCategoryItemCollection> collection = collectionOver(scope, &categories, own.records);
    ASSERT_TRUE(collection);
    categories.failing.insert("getCategoryTreePack");
    int has = -1;
    EXPECT_EQ(0, collection->hasItem(a, &has));
    EXPECT_EQ(kCategoryRefused, takeError());
    categories.failing.clear();
    EXPECT_EQ(1, collection->hasItem(a, &has)) << takeError();
    EXPECT_EQ(1, has);
    // The double counts refused calls too, so two means one failed and one successful load. It
    // also shows that creating the collection loads no tree and that the failed load was not
    // remembered as done.
    EXPECT_EQ(2, categories.calls("getCategoryTreePack"));
    // The double lives on the stack and its Release merely counts down, so the collection made
    // over it has to be gone before the double is.
    collection->reset();
  });
}

}  // namespace
