// The order of a string-enumeration field's IDs (StringEnumOrder.h) over a
// string-list table double, real option packs of OrvanComponents and the
// committed locales (English 1, Swedish 7) for the alphabetical order.

#include "items/StringEnumOrder.h"

#include <gtest/gtest.h>

#include <vector>

#include "InstalledLocales.h"
#include "items/StringEnumTestSupport.h"

namespace {

constexpr unsigned kLanguage = 1;
constexpr unsigned kOther = 7;

using StringEnumOrderTest = InstalledLocales;

// Table order 4, 2, 9, 5; names in English and Swedish, where "ä" comes
// after "z".
CStringListTableDouble table() {
  return CStringListTableDouble({{4, {{kLanguage, "b"}, {kOther, "z"}}},
                                 {2, {{kLanguage, "A"}, {kOther, "y"}}},
                                 {9, {{kLanguage, "a"}, {kOther, "x"}}},
                                 {5, {{kLanguage, "C"}, {kOther, "w"}}},
                                 {6, {{kLanguage, "ä"}, {kOther, "ä"}}}});
}

TEST_F(StringEnumOrderTest, OrdersBySortType) {
  const std::vector<int> tableOrder = {4, 2, 9, 5, 6};
  struct {
    const char* what;
    int type;
    std::map<unsigned, std::vector<int>> orders;
    unsigned language;
    std::vector<int> expected;
    int32 sortType;
  } const cases[] = {
      {"no order", -100, {}, kLanguage, tableOrder, 0},
      {"no sort type: shared order", -1, {{0, {6, 5, 9, 2, 4}}}, kOther, {6, 5, 9, 2, 4}, 0},
      {"shared order for every language",
       0,
       {{0, {6, 5, 9, 2, 4}}, {kOther, {2, 4, 5, 9, 6}}},
       kOther,
       {6, 5, 9, 2, 4},
       0},
      {"shared type without shared order", 0, {{kOther, {2, 4, 5, 9, 6}}}, kOther, tableOrder, 0},
      {"own order of the language", 2, {{0, {6, 5, 9, 2, 4}}, {kOther, {2, 4, 5, 9, 6}}}, kOther, {2, 4, 5, 9, 6}, 2},
      {"language without an order", 2, {{kOther, {2, 4, 5, 9, 6}}}, kLanguage, tableOrder, 0},
      {"deleted ID dropped, new IDs appended", 0, {{0, {9, 3, 4, 6}}}, kLanguage, {9, 4, 6, 2, 5}, 0},
      {"ID stored twice placed once", 2, {{kOther, {5, 5, 4}}}, kOther, {5, 4, 2, 9, 6}, 2},
      {"unknown sort type", 3, {{0, {6, 5, 9, 2, 4}}}, kLanguage, tableOrder, 0},
      // Case ignored: A and a tie and keep their table order.
      {"alphabetical", 1, {}, kLanguage, {2, 9, 6, 4, 5}, 1},
      {"alphabetical in Swedish", 1, {}, kOther, {5, 9, 2, 4, 6}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = table();
    auto option = c.type == -100 ? CInterfacePtr<IPack>() : sortOption(c.type, c.orders);
    std::vector<int> ids = {99};
    int32 sortType = -1;
    ASSERT_EQ(1, computeStringEnumOrder(&list, option, c.language, &ids, &sortType));
    EXPECT_EQ(c.expected, ids);
    EXPECT_EQ(c.sortType, sortType);
  }
}

// An entry without a name in the language is not before any other, nor any
// other before it: first in the table, it stays first.
TEST_F(StringEnumOrderTest, UnreadableNamesKeepTableOrder) {
  auto list = table();
  list.entries.insert(list.entries.begin(), {3, {}});
  std::vector<int> ids;
  int32 sortType = -1;
  ASSERT_EQ(1, computeStringEnumOrder(&list, sortOption(1, {}), kLanguage, &ids, &sortType));
  EXPECT_EQ(6u, ids.size());
  EXPECT_EQ(3, ids.front());
}

TEST_F(StringEnumOrderTest, TableFailuresFail) {
  auto list = table();
  list.entries.push_back({0, {}});
  list.unreadable = 0;
  std::vector<int> ids;
  int32 sortType = -1;
  EXPECT_EQ(0, getUnsortedStringEnumIDs(&list, &ids));
  EXPECT_EQ(0, computeStringEnumOrder(&list, sortOption(0, {{0, {1}}}), kLanguage, &ids, &sortType));
}

}  // namespace
