// Query text parsed once per catalog of a multi-catalog collection: each
// catalog reads the text through its own field definitions, in ascending
// catalog ID order, and a failing catalog ends the run. Each case runs in a
// child process with a started library.

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "queries/MultiCatalogQueryTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"

namespace {

const _GUID kSize = testFieldID(1);
const _GUID kOnlyIn3 = testFieldID(2);
const _GUID kOnlyIn7 = testFieldID(3);

// Catalog 7, added first, reads "Size" as text, catalog 3 as a number.
std::vector<tCatalogFields> sevenAndThree() {
  return {{7, {{kSize, "Size", 0, 3}, {kOnlyIn7, "Seven", 0, 1}}},
          {3, {{kSize, "Size", 2, 1}, {kOnlyIn3, "Three", 2, 1}}}};
}

struct tMultiParse {
  int result;
  std::string queries;
  unsigned error;
};

tMultiParse parseInEvery(QueryCatalogs& scope, const char* text, CStdPtrMap<int, IQuery*>* queries) {
  const int result = quMultiQueryFromString(CXString(text), CXString("en_US"), scope.collection, 0, queries);
  const unsigned error = takeError();
  return {result, scope.describe(*queries), error};
}

TEST(MultiCatalogQuery, EachCatalogParsesTheTextWithItsOwnFields) {
  inChildProcess([] {
    QueryCatalogs scope(sevenAndThree());
    ASSERT_TRUE(scope.collection);
    CStdPtrMap<int, IQuery*> queries;
    const tMultiParse size = parseInEvery(scope, "Size == 5 || Size * ", &queries);
    EXPECT_EQ(1, size.result);
    EXPECT_EQ(0u, size.error);
    EXPECT_EQ(
        "3: or Size == Long:5; or Size * -\n"
        "7: or Size == UChr:5; or Size * -",
        size.queries);
    // An empty text makes every catalog find nothing, and the map holds
    // only the new queries.
    CInterfacePtr<IQuery> stale;
    ASSERT_EQ(1, quCreateFindAllQuery(CXString("AssetRecords"), &stale));
    ASSERT_EQ(1, queries.put(99, stale));
    const tMultiParse empty = parseInEvery(scope, "", &queries);
    EXPECT_EQ(1, empty.result);
    EXPECT_EQ("3: nothing\n7: nothing", empty.queries);
  });
}

TEST(MultiCatalogQuery, TheFirstCatalogThatFailsEndsTheRun) {
  inChildProcess([] {
    QueryCatalogs scope(sevenAndThree());
    ASSERT_TRUE(scope.collection);
    CStdPtrMap<int, IQuery*> queries;
    // Catalog 3 comes first although it was added last.
    const tMultiParse seven = parseInEvery(scope, "Three == 1", &queries);
    EXPECT_EQ(0, seven.result);
    EXPECT_EQ("3: or Three == Long:1", seven.queries);
    EXPECT_EQ(45217u, seven.error);
    const tMultiParse three = parseInEvery(scope, "Seven == 1", &queries);
    EXPECT_EQ(0, three.result);
    EXPECT_EQ("", three.queries);
    EXPECT_EQ(45217u, three.error);
    // The parser's options apply in every catalog.
    const int result = quMultiQueryFromString(CXString("Seven == 1"), CXString("en_US"), scope.collection,
                                              kqoUnknownFieldFindsNothing, &queries);
    EXPECT_EQ(1, result) << takeError();
    EXPECT_EQ("3: nothing\n7: or Seven == UChr:1", scope.describe(queries));
  });
}

}  // namespace
