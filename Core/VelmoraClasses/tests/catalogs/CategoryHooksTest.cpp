// What other parts of the library ask of the category collections, on real
// local catalog trees: category paths in query texts and the records they
// find, the category form of the multi-catalog query and the typed lookups
// of the multi-catalog category collection. Each case runs in a child
// process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <string>

#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CStdPtrMap.h"
#include "ChildProcess.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "queries/QueryTestSupport.h"
#include "support/VectorContents.h"
#include "uiuLanguage.h"

namespace {

// The parsed query names the category of the path, and finds the records
// assigned to it (made through the engine).
TEST(CategoryHooks, AQueryTextNamesCategoriesByTheirPathsAndFindsTheirRecords) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a:");
    const int b = scope.engine.add(a, "b");
    EXPECT_EQ("or categories == {" + std::to_string(b) + "} '' flags 0",
              parseQuery(scope.catalog, "Categories == \"a:::b\""));
    EXPECT_EQ("error 28 c", parseQuery(scope.catalog, "Categories == \"a:::c\""));

    const int inB = scope.addAssetRecord({b});
    scope.addAssetRecord({a});
    scope.addAssetRecord({});
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(1, quFromString(CXString("Categories == \"a:::b\""), uiuGetCurrentLocale(), scope.catalog,
                              CXString("AssetRecords"), 0, &query))
        << takeError();
    CInterfacePtr<CRecordItemCollection> records;
    ASSERT_EQ(1, scope.catalog->newRecordItemCollection(query, &records)) << takeError();
    CStdVector<int> found;
    EXPECT_EQ(1, records->getItemIDs(0, 10, &found)) << takeError();
    EXPECT_EQ(std::vector<int>{inB}, contentsOf(found));
    records->reset();
  });
}

// The catalog's category collection as the one member of a multi-catalog
// category collection, over the tree a, a:b.
struct MultiCategoriesScope : CategoriesScope {
  MultiCategoriesScope()
      : a(engine.add(0, "a")), b(engine.add(a, "b")), component(SuperCollectionClientDouble::make()) {
    EXPECT_EQ(1, catalog->getID(&catalogID));
    EXPECT_EQ(1, CMultiCategoryItemCollection::newObject(component, &multi));
    EXPECT_EQ(1, multi->addItemCollection(categories)) << takeError();
  }
  ~MultiCategoriesScope() { multi->reset(); }

  const int a;
  const int b;
  int catalogID = 0;
  CInterfacePtr<SuperCollectionClientDouble> component;
  CInterfacePtr<CMultiCategoryItemCollection> multi;
};

TEST(CategoryHooks, TheMultiCatalogCategoryCollectionFindsItsMembersCategories) {
  inChildProcess([] {
    MultiCategoriesScope scope;
    CInterfacePtr<CCategoryItemCollection> member;
    ASSERT_EQ(1, scope.multi->getCategoryItemCollection(scope.catalogID, &member)) << takeError();
    EXPECT_EQ(static_cast<CCategoryItemCollection*>(scope.categories), static_cast<CCategoryItemCollection*>(member));
    CInterfacePtr<CCategoryItem> item;
    ASSERT_EQ(1, scope.multi->getCategoryItemByID(scope.catalogID, scope.b, &item)) << takeError();
    CXString path;
    EXPECT_EQ(1, item->getCategoryTreePath(&path));
    EXPECT_EQ("a:b", utf8Of(path));
  });
}

// The category name field is named "Category name" where the installation
// has no localised field names: a name with a blank is quoted.
TEST(CategoryHooks, TheCategoryFormOfTheMultiCatalogQueryFindsInTheMembersCategories) {
  inChildProcess([] {
    MultiCategoriesScope scope;
    CStdPtrMap<int, IQuery*> queries;
    ASSERT_EQ(1, quMultiCategoryQueryFromString(CXString("\"Category name\" == a"), uiuGetCurrentLocale(), scope.multi,
                                                0, &queries))
        << takeError();
    EXPECT_EQ(1u, queries.size());
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(1, queries.get(scope.catalogID, &query));
    ASSERT_EQ(1, scope.categories->find(query, kQueryCombineNew)) << takeError();
    CStdVector<int> found;
    EXPECT_EQ(1, scope.categories->getItemIDs(0, 10, &found)) << takeError();
    EXPECT_EQ(std::vector<int>{scope.a}, contentsOf(found));
  });
}

}  // namespace
