// What other parts of the library ask of the category collections, on real
// local catalog trees: category paths in query texts and the typed lookups
// of the multi-catalog category collection. Each case runs in a child process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <string>

#include "CMultiItemCollection.h"
#include "ChildProcess.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "queries/QueryTestSupport.h"

namespace {

TEST(CategoryHooks, AQueryTextNamesCategoriesByTheirPaths) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a:");
    const int b = scope.engine.add(a, "b");
    EXPECT_EQ("or categories == {" + std::to_string(b) + "} '' flags 0",
              parseQuery(scope.catalog, "Categories == \"a:::b\""));
    EXPECT_EQ("error 28 c", parseQuery(scope.catalog, "Categories == \"a:::c\""));
  });
}

TEST(CategoryHooks, TheMultiCatalogCategoryCollectionFindsItsMembersCategories) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(a, "b");
    int id = 0;
    ASSERT_EQ(1, scope.catalog->getID(&id));
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    CInterfacePtr<CMultiCategoryItemCollection> multi;
    ASSERT_EQ(1, CMultiCategoryItemCollection::newObject(component, &multi));
    ASSERT_EQ(1, multi->addItemCollection(scope.categories)) << takeError();
    CInterfacePtr<CCategoryItemCollection> member;
    ASSERT_EQ(1, multi->getCategoryItemCollection(id, &member)) << takeError();
    EXPECT_EQ(static_cast<CCategoryItemCollection*>(scope.categories), static_cast<CCategoryItemCollection*>(member));
    CInterfacePtr<CCategoryItem> item;
    ASSERT_EQ(1, multi->getCategoryItemByID(id, b, &item)) << takeError();
    CXString path;
    EXPECT_EQ(1, item->getCategoryTreePath(&path));
    EXPECT_EQ("a:b", utf8Of(path));
    multi->reset();
  });
}

}  // namespace
