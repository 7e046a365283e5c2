// The sibling order of the category collection's tree copy
// (CCategoryItemCollection.h): the collection's sort order while it sorts
// by fields, the catalog's order otherwise, and which changes make the
// copy resort. Real local catalogs; each case runs in a child process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"

namespace {

constexpr int kDescending = 1;

struct OrderedCategories : CategoriesScope {
  OrderedCategories() : b(engine.add(0, "b")), a(engine.add(0, "a")), c(engine.add(0, "c")) {
    EXPECT_EQ(1, categories->findAll()) << takeError();
  }

  // The three top-level categories of the case in the collection's order.
  std::vector<int> ours() {
    std::vector<int> order;
    for (int id : topLevel())
      if (id == a || id == b || id == c) order.push_back(id);
    return order;
  }

  const int b;
  const int a;
  const int c;
};

TEST(CategoryTreeOrder, SiblingsFollowTheSortOfTheCollectionAndTheCatalogOtherwise) {
  inChildProcess([] {
    OrderedCategories scope;
    EXPECT_EQ((std::vector<int>{scope.a, scope.b, scope.c}), scope.ours());
    ASSERT_EQ(1, scope.categories->setSorting(g_fidCategoryName)) << takeError();
    ASSERT_EQ(1, scope.categories->setSortDirection(kDescending)) << takeError();
    int kind = 0, direction = 0;
    CStdVector<tSortFieldDescriptor> fields;
    ASSERT_EQ(1, scope.categories->getSorting(&kind, &direction, &fields));
    ASSERT_EQ(1, kind);
    EXPECT_EQ((std::vector<int>{scope.c, scope.b, scope.a}), scope.ours());
    ASSERT_EQ(1, scope.categories->setFreesorted()) << takeError();
    EXPECT_EQ((std::vector<int>{scope.a, scope.b, scope.c}), scope.ours());
  });
}

TEST(CategoryTreeOrder, CategoriesLeftOutOfTheCollectionVanishFromWalksAfterAResort) {
  inChildProcess([] {
    OrderedCategories scope;
    ASSERT_EQ(1, scope.categories->setSorting(g_fidCategoryName)) << takeError();
    EXPECT_EQ((std::vector<int>{scope.a, scope.b, scope.c}), scope.ours());
    unsigned removed = 0;
    CStdSet<int> gone;
    gone.add(scope.b);
    ASSERT_EQ(1, scope.categories->removeItemsByID(gone, &removed)) << takeError();
    ASSERT_EQ(1, scope.categories->setSortDirection(kDescending)) << takeError();
    EXPECT_EQ((std::vector<int>{scope.c, scope.a}), scope.ours());
  });
}

// Whether a resort ran shows in the ID lists the collection reads.
TEST(CategoryTreeOrder, OnlyChangedSortFieldsFlagAResort) {
  inChildProcess([] {
    CategoriesScope scope;
    scope.engine.add(0, "a");
    CategoryRecordSet own(scope.client);
    CountingCollectionClient* const counted = new CountingCollectionClient(own.records);
    CInterfacePtr<ICollectionClient> records(counted);
    counted->Release();
    CInterfacePtr<CCategoryItemCollection> collection = collectionOver(scope, own.categories, records);
    ASSERT_TRUE(collection);
    ASSERT_EQ(1, collection->setSorting(g_fidCategoryName)) << takeError();
    int has = 0;
    ASSERT_EQ(1, collection->hasItem(0, &has));
    CStdVector<int> ids;
    ASSERT_EQ(1, collection->getSubCategories(0, &ids));
    CStdSet<_GUID> other, sortField;
    other.add(g_fidCategoryParentID);
    sortField.add(g_fidCategoryName);
    const int before = counted->calls("getRecordIDs");
    EXPECT_EQ(1, collection->collectionItemUpdated(0, 1, 1, 0, 0, 0, other));
    ASSERT_EQ(1, collection->getSubCategories(0, &ids));
    EXPECT_EQ(before, counted->calls("getRecordIDs"));
    EXPECT_EQ(1, collection->collectionItemUpdated(0, 1, 1, 0, 0, 0, sortField));
    ASSERT_EQ(1, collection->getSubCategories(0, &ids));
    EXPECT_LT(before, counted->calls("getRecordIDs"));
    collection->reset();
  });
}

}  // namespace
