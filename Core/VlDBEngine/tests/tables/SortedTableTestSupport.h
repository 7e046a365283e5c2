// The table "Sorted" of the sorting tests: one sort-indexed field of each
// key kind (text, integer, date, real, 64-bit integer and an enumeration of
// the list "Colors"), its records numbered 1 to kRecords, and the words the
// text field takes.

#ifndef VLDBENGINE_TESTS_SORTED_TABLE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_SORTED_TABLE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tables/VleTableTestSupport.h"

namespace sorted_table {

constexpr unsigned kName = 11;
constexpr unsigned kNumber = 12;
constexpr unsigned kDate = 13;
constexpr unsigned kReal = 14;
constexpr unsigned kLong = 15;
constexpr unsigned kColor = 16;
constexpr int kRecords = 40;
inline const char* const kWords[] = {"delta", "alpha", "echo", "bravo", "charlie"};

// Creates the table's entry and its sort-indexed fields in `master`.
inline void defineSortedTable(CDBMasterTable* master) {
  ASSERT_EQ(1, master->createTableEntry("Sorted", 1));
  const std::vector<std::pair<unsigned, u32>> fields = {{kName, 0}, {kNumber, 2}, {kDate, 4},
                                                        {kReal, 3}, {kLong, 9},   {kColor, 7}};
  for (const auto& [field, type] : fields) {
    ASSERT_EQ(1, master->createField("Sorted", field, CXString(("F" + std::to_string(field)).c_str()),
                                     tFieldType{type, type == 7 ? "Colors" : ""}));
    ASSERT_EQ(1, master->setSimpleIndexing("Sorted", field, kSortIndex));
  }
}

}  // namespace sorted_table

#endif  // VLDBENGINE_TESTS_SORTED_TABLE_TEST_SUPPORT_H
