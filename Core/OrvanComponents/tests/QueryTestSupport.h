// Queries in tests: simple queries made through the components factory,
// and what they hold.

#ifndef ORVANCOMPONENTS_TESTS_QUERY_TEST_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_QUERY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IQuery.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

typedef CInterfacePtr<IQuery> tQueryRef;

// A new simple query on `table` (none when null) with `conditions` field
// conditions.
inline tQueryRef newQuery(const char* table = nullptr, unsigned conditions = 0) {
  tQueryRef query;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  if (table) {
    EXPECT_EQ(kcomSuccess, query->setTable(CXString(table)));
  }
  for (unsigned i = 0; i < conditions; ++i) {
    EXPECT_EQ(kcomSuccess, query->appendCondition(kQueryAnd, i, nullptr, kQueryFindEqual, CXString("v")));
  }
  return query;
}

inline unsigned conditionsOf(IQuery* query) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, query->countConditions(&count));
  return count;
}

inline std::string tableOf(IQuery* query) {
  CXString table;
  EXPECT_EQ(kcomSuccess, query->getTable(&table));
  return utf8Of(table);
}

#endif  // ORVANCOMPONENTS_TESTS_QUERY_TEST_SUPPORT_H
