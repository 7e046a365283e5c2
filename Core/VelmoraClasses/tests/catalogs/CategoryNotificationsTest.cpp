// The category collection's announcements (CCategoryItemCollection.h): the
// catalog's changes applied to the tree copy and republished with the
// collection as origin, the channels, and the catalog's collection of all
// categories. Real local catalogs; each case runs in a child process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "intf_ICatalogingListener.h"
#include "support/VectorContents.h"
#include "uiuLanguage.h"

namespace {

constexpr unsigned kRefused = 22;

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// How many events begin with `prefix`.
long countStarting(const std::vector<std::string>& events, const std::string& prefix) {
  return std::count_if(events.begin(), events.end(),
                       [&](const std::string& event) { return event.compare(0, prefix.size(), prefix) == 0; });
}

struct ListenedCategories : CategoriesScope {
  ListenedCategories() {
    EXPECT_EQ(1, categories->registerUpdateInterface(IID_ICategoriesListener, &listener));
  }
  ~ListenedCategories() { categories->unregisterUpdateInterface(IID_ICategoriesListener, &listener); }

  RecordingCategoriesListener listener;
};

TEST(CategoryNotifications, TheCatalogsChangesReachTheTreeAndAreRepublished) {
  inChildProcess([] {
    ListenedCategories scope;
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(0, "b");
    EXPECT_TRUE(contains(scope.topLevel(), b));
    const int c = scope.engine.add(a, "c");
    EXPECT_EQ(kcomSuccess, scope.engine.categories->setCategoryName(c, CXString("d")));
    EXPECT_EQ(kcomSuccess, scope.engine.categories->setParentCategory(c, b));
    CXString path;
    EXPECT_EQ(1, scope.categories->getCategoryTreePath(c, &path)) << takeError();
    EXPECT_EQ("b:d", utf8Of(path));
    EXPECT_EQ(kcomSuccess, scope.engine.categories->deleteCategory(c));
    int has = -1;
    EXPECT_EQ(1, scope.categories->hasItem(c, &has));
    EXPECT_EQ(0, has);
    const std::vector<std::string> events = scope.listener.events();
    // The kind of an added category is the catalog's flag word, passed on.
    for (const std::string& wanted :
         {"categoryAdded " + std::to_string(a) + " " + std::to_string(c) + " ",
          "categoryRenamed " + std::to_string(c) + " d",
          "categoryChangedParent " + std::to_string(c) + " " + std::to_string(b),
          "categoryDeleted " + std::to_string(c)})
      EXPECT_EQ(1, countStarting(events, wanted)) << wanted << " in " << ::testing::PrintToString(events);
    EXPECT_EQ(std::set<long long>{originOf(scope.categories)}, scope.listener.origins());
  });
}

TEST(CategoryNotifications, AnAnnouncementBeforeAnyTreeOperationIsStillRepublished) {
  inChildProcess([] {
    ListenedCategories scope;
    EXPECT_EQ(1, scope.categories->categoryAdded(0, 1, 0, 999, 0, CXString("z")));
    EXPECT_EQ(std::vector<std::string>{"categoryAdded 0 999 0 z"}, scope.listener.events());
    EXPECT_FALSE(contains(scope.topLevel(), 999));
  });
}

TEST(CategoryNotifications, AnAddedCategoryAlreadyInTheTreeStaysOnce) {
  inChildProcess([] {
    ListenedCategories scope;
    const int a = scope.engine.add(0, "a");
    const std::vector<int> before = scope.topLevel();
    EXPECT_EQ(1, scope.categories->categoryAdded(0, 1, 0, a, 0, CXString("a")));
    EXPECT_EQ(before, scope.topLevel());
    EXPECT_EQ(2, countStarting(scope.listener.events(), "categoryAdded 0 " + std::to_string(a) + " "));
  });
}

TEST(CategoryNotifications, AFailingListenerKeepsTheLaterOnesFromThatAnnouncement) {
  inChildProcess([] {
    ListenedCategories scope;
    RecordingCategoriesListener second;
    scope.listener.result = kcomFailure;
    ASSERT_EQ(1, scope.categories->registerUpdateInterface(IID_ICategoriesListener, &second));
    EXPECT_EQ(1, scope.categories->categoryDeleted(0, 1, 77));
    EXPECT_EQ(1u, scope.listener.events().size());
    EXPECT_TRUE(second.events().empty());
    scope.categories->unregisterUpdateInterface(IID_ICategoriesListener, &second);
  });
}

TEST(CategoryNotifications, AResetTreeIsReadAgain) {
  inChildProcess([] {
    ListenedCategories scope;
    const int a = scope.engine.add(0, "a");
    EXPECT_TRUE(contains(scope.topLevel(), a));
    EXPECT_EQ(1, scope.categories->categoryDeleted(0, 1, a));
    EXPECT_FALSE(contains(scope.topLevel(), a));
    EXPECT_EQ(1, scope.categories->categoryTreeReset(0, 1));
    EXPECT_TRUE(contains(scope.topLevel(), a));
  });
}

std::vector<int> pathIDs(CCategoryItemCollection* collection, int id) {
  CStdVector<int> ids;
  EXPECT_EQ(1, collection->getCategoryTreePathIDs(id, &ids)) << takeError();
  return contentsOf(ids);
}

// Announcements of changes made at once on two threads may arrive in
// another order than the catalog made them. A move announced late (here by
// hand) leaves the copy unlike the catalog; the catalog's next change that
// the copy cannot take then makes it read the tree again.
TEST(CategoryNotifications, AnAnnouncementTheCopyCannotTakeMakesItReadTheTreeAgain) {
  inChildProcess([] {
    CategoriesScope scope;
    IDBCategories* const catalog = scope.engine.categories;
    // A deletion: the copy still has a sub-category that the catalog moved.
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(0, "b");
    const int c = scope.engine.add(a, "c");
    scope.topLevel();
    EXPECT_EQ(kcomSuccess, catalog->setParentCategory(c, b));
    EXPECT_EQ(1, scope.categories->categoryChangedParent(0, 1, c, a));
    EXPECT_EQ(kcomSuccess, catalog->deleteCategory(a));
    int has = -1;
    EXPECT_EQ(1, scope.categories->hasItem(a, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ((std::vector<int>{b, c}), pathIDs(scope.categories, c));
    // A move that would make a cycle in the copy.
    const int d = scope.engine.add(0, "d");
    const int e = scope.engine.add(0, "e");
    EXPECT_EQ(1, scope.categories->categoryChangedParent(0, 1, e, d));
    EXPECT_EQ(kcomSuccess, catalog->setParentCategory(d, e));
    EXPECT_EQ(std::vector<int>{e}, pathIDs(scope.categories, e));
    EXPECT_EQ((std::vector<int>{e, d}), pathIDs(scope.categories, d));
  });
}

// A listener of every kind that logs what reaches it.
class CatalogingProbe final : public ICatalogingListener {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = this;
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose) override { return heard(); }
  tResultCode catalogingFinished(const long long&, const _GUID&, int32) override { return heard(); }
  tResultCode countingAssets(const long long&, const _GUID&, unsigned) override { return heard(); }
  tResultCode assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32) override { return heard(); }
  tResultCode assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32) override {
    return heard();
  }
  tResultCode assetIgnored(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override { return heard(); }
  tResultCode assetFailed(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    return heard();
  }
  tResultCode assetWarned(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    return 0;
  }

  int events = 0;

 private:
  tResultCode heard() {
    ++events;
    return kcomSuccess;
  }
};

TEST(CategoryNotifications, ACatalogingListenerIsAcceptedAndHearsNothing) {
  inChildProcess([] {
    CategoriesScope scope;
    CatalogingProbe probe;
    EXPECT_EQ(1, scope.categories->registerUpdateInterface(IID_ICatalogingListener, &probe));
    const _GUID run = {1, 2, 3, {4}};
    scope.categories->catalogingStarted(0, run, 0);
    scope.categories->catalogingFinished(0, run, 0);
    EXPECT_EQ(0, probe.events);
    EXPECT_EQ(1, scope.categories->unregisterUpdateInterface(IID_ICatalogingListener, &probe));
  });
}

// ---- The catalog's collection of all categories

TEST(AllCategories, TheCatalogHandsOutOnePerCatalogAlsoToRacingThreads) {
  inChildProcess([] {
    CategoriesScope scope;
    CAllCategoriesItemCollection* made[2] = {nullptr, nullptr};
    std::thread first([&] { EXPECT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&made[0])); });
    std::thread second([&] { EXPECT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&made[1])); });
    first.join();
    second.join();
    ASSERT_TRUE(made[0]);
    EXPECT_EQ(made[0], made[1]);
    CAllCategoriesItemCollection* again = nullptr;
    EXPECT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&again));
    EXPECT_EQ(made[0], again);
    for (CAllCategoriesItemCollection* each : {made[0], made[1], again}) each->Release();
  });
}

TEST(AllCategories, SearchesAreRefusedAndQueriesAnsweredWithoutChangingIt) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    scope.engine.add(0, "b");
    CInterfacePtr<CAllCategoriesItemCollection> all;
    ASSERT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&all)) << takeError();
    int before = -1;
    EXPECT_EQ(1, all->countItems(&before, nullptr));
    EXPECT_EQ(0, all->findAll());
    EXPECT_EQ(kRefused, takeError());
    EXPECT_EQ(0, all->find(static_cast<IQuery*>(nullptr), kQueryCombineNew));
    EXPECT_EQ(kRefused, takeError());
    EXPECT_EQ(0, all->find(static_cast<CAsset*>(nullptr)));
    EXPECT_EQ(kRefused, takeError());
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(1, quFromString(CXString(g_fidCategoryName) + " == a", uiuGetCurrentLocale(), scope.catalog, CXString("Categories"), 0, &query))
        << takeError();
    CStdSet<int> ids;
    EXPECT_EQ(1, all->getCategoryItemIDs(query, 0, &ids)) << takeError();
    EXPECT_TRUE(ids.contains(a));
    EXPECT_EQ(1u, ids.size());
    int after = -1;
    EXPECT_EQ(1, all->countItems(&after, nullptr));
    EXPECT_EQ(before, after);
  });
}

TEST(AllCategories, ACreationElsewhereReachesItsListenersBeforeTheCallReturns) {
  inChildProcess([] {
    CategoriesScope scope;
    CInterfacePtr<CAllCategoriesItemCollection> all;
    ASSERT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&all)) << takeError();
    RecordingCategoriesListener listener;
    ASSERT_EQ(1, all->registerUpdateInterface(IID_ICategoriesListener, &listener));
    CInterfacePtr<CCategoryItem> root, made;
    ASSERT_EQ(1, scope.categories->getCategoryTreeCatalogRootCategory(&root));
    ASSERT_EQ(1, scope.categories->createCategoryItem(root, CXString(), CXString("n"), &made)) << takeError();
    int id = 0;
    made->getID(nullptr, &id);
    const std::vector<std::string> events = listener.events();
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "categoryAdded 0 " + std::to_string(id) + " 0 n"));
    EXPECT_EQ(std::set<long long>{originOf(all)}, listener.origins());
    all->unregisterUpdateInterface(IID_ICategoriesListener, &listener);
  });
}

}  // namespace
