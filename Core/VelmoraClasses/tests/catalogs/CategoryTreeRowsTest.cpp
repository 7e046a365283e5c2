// The rows of an expandable tree view, the name search and the tree order
// of ID sets over the category collection's tree copy
// (CCategoryItemCollection.h), on real local catalogs. Each case runs in a
// child process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "ChildProcess.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "support/VectorContents.h"

namespace {

constexpr unsigned kNoRow = 28;

// a with the sub-categories A and b, b with c; beside the catalog's own.
struct RowCategories : CategoriesScope {
  RowCategories()
      : a(engine.add(0, "a")), upperA(engine.add(a, "A")), b(engine.add(a, "b")), c(engine.add(b, "c")) {}

  CStdSet<int> expanded(std::initializer_list<int> ids) {
    CStdSet<int> set;
    for (int id : ids) set.add(id);
    return set;
  }

  const int a;
  const int upperA;
  const int b;
  const int c;
};

TEST(CategoryTreeRows, TheRootAloneIsVisibleUntilItIsExpanded) {
  inChildProcess([] {
    RowCategories scope;
    const std::vector<int> top = scope.topLevel();
    unsigned visible = 0, all = 0;
    ASSERT_EQ(1, scope.categories->countCategoryTreeItems(scope.expanded({}), &visible, &all)) << takeError();
    EXPECT_EQ(1u, visible);
    EXPECT_EQ(1u + unsigned(top.size()) + 3u, all);
    ASSERT_EQ(1, scope.categories->countCategoryTreeItems(scope.expanded({0}), &visible, nullptr));
    EXPECT_EQ(1u + unsigned(top.size()), visible);
    CStdVector<int> ids;
    EXPECT_EQ(1, scope.categories->getCategoryTreeItemIDs(0, 1, scope.expanded({}), 0, &ids));
    EXPECT_EQ(std::vector<int>{0}, contentsOf(ids));
    CInterfacePtr<CCategoryItem> first;
    ASSERT_EQ(1, scope.categories->getCategoryTreeItemByIndex(1, scope.expanded({}), &first)) << takeError();
    int id = -1;
    first->getID(nullptr, &id);
    EXPECT_EQ(top.front(), id);
  });
}

TEST(CategoryTreeRows, RowsAndCategoriesTranslateOnlyWhereTheyAreShown) {
  inChildProcess([] {
    RowCategories scope;
    const std::vector<int> topLevel = scope.topLevel();
    const unsigned top = unsigned(topLevel.size());
    const unsigned aRow = unsigned(std::find(topLevel.begin(), topLevel.end(), scope.a) - topLevel.begin()) + 1;
    unsigned row = 0;
    EXPECT_EQ(0, scope.categories->getCategoryTreeItemIndex(scope.c, scope.expanded({0, scope.a}), &row));
    EXPECT_EQ(kNoRow, takeError());
    ASSERT_EQ(1, scope.categories->getCategoryTreeItemIndex(scope.c, scope.expanded({0, scope.a, scope.b}), &row))
        << takeError();
    EXPECT_EQ(aRow + 3, row);
    CStdVector<int> ids;
    EXPECT_EQ(1, scope.categories->getCategoryTreeItemIDs(aRow, 4, scope.expanded({scope.a, scope.b}), 0, &ids));
    EXPECT_EQ((std::vector<int>{scope.a, scope.upperA, scope.b, scope.c}), contentsOf(ids));
    CInterfacePtr<CCategoryItem> beyond;
    EXPECT_EQ(0, scope.categories->getCategoryTreeItemByIndex(top + 1, scope.expanded({}), &beyond));
    EXPECT_EQ(kNoRow, takeError());
    EXPECT_EQ(1, scope.categories->getCategoryTreeItemIndex(0, scope.expanded({}), &row));
    EXPECT_EQ(0u, row);
  });
}

TEST(CategoryTreeRows, ReadOnlyAncestorsTakeTheirRowButAreSkipped) {
  inChildProcess([] {
    RowCategories scope;
    ASSERT_EQ(1, scope.categories->find(static_cast<CAsset*>(nullptr))) << takeError();
    int position = 0, valid = 0;
    ASSERT_EQ(1, scope.categories->addItemByID(scope.c, &position, &valid)) << takeError();
    scope.categories->destroyCategoryTree();
    CStdVector<int> ids;
    ASSERT_EQ(1, scope.categories->getCategoryTreeItemIDs(1, 3, scope.expanded({scope.a, scope.b}), 1, &ids))
        << takeError();
    EXPECT_EQ(std::vector<int>{scope.c}, contentsOf(ids));
    CInterfacePtr<CCategoryItem> ancestor = scope.item(scope.a);
    int disabled = 0;
    ancestor->isDisabled(&disabled);
    EXPECT_EQ(1, disabled);
  });
}

TEST(CategoryTreeRows, NamesAreFoundByTheQueryOperations) {
  inChildProcess([] {
    RowCategories scope;
    struct tCase {
      tQueryFindOperation op;
      tStringComparisonMode mode;
      const char* pattern;
      std::vector<int> found;
    };
    const tCase cases[] = {
        {kQueryFindLess, kStringCompareExact, "z", {}},
        {kQueryFindEqual, kStringCompareIgnoreCase, "a", {scope.upperA}},
        {kQueryFindEqual, kStringCompareExact, "a", {}},
        {kQueryFindEqual, kStringCompareExact, "A", {scope.upperA}},
        {kQueryFindNotEqual, kStringCompareExact, "A", {scope.b, scope.c}},
        {kQueryFindContains, kStringCompareExact, "c", {scope.c}},
        {kQueryFindBeginsWith, kStringCompareIgnoreCase, "B", {scope.b}},
    };
    for (const tCase& c : cases) {
      CStdVector<int> ids;
      ASSERT_EQ(1, scope.categories->getCategoryTreeItemIDsByName(scope.a, c.op, c.mode, CXString(c.pattern), &ids))
          << takeError();
      EXPECT_EQ(c.found, contentsOf(ids)) << c.op << " " << c.mode << " " << c.pattern;
    }
    CStdVector<int> ids;
    ASSERT_EQ(1, scope.categories->getCategoryTreeItemIDsByName(-1, kQueryFindEqual, kStringCompareIgnoreCase,
                                                                CXString("a"), &ids));
    EXPECT_EQ((std::vector<int>{scope.a, scope.upperA}), contentsOf(ids));
  });
}

TEST(CategoryTreeRows, IDSetsComeInTreeOrderRootFirstAbsentOnesDropped) {
  inChildProcess([] {
    RowCategories scope;
    CStdSet<int> ids = scope.expanded({scope.c, 0, scope.a, 999});
    CStdVector<int> sorted;
    ASSERT_EQ(1, scope.categories->sortCategoryIDsAccordingToCategoryTree(ids, &sorted)) << takeError();
    EXPECT_EQ((std::vector<int>{0, scope.a, scope.c}), contentsOf(sorted));
  });
}

}  // namespace
