#include "CStdLimitedIndexedPtrMap.h"

#include <gtest/gtest.h>

#include "TestContainers.h"
#include "TestErrors.h"

namespace {

TEST(StdLimitedIndexedPtrMap, APutBeyondTheLimitEvictsTheLeastRecentlyUsed) {
  Counted a, b, c;
  CStdLimitedIndexedPtrMap<int, Counted*> m;
  EXPECT_EQ(0xFFFFFFFFu, m.getLimit());
  m.setLimit(2);
  ASSERT_EQ(1, m.put(1, &a));
  ASSERT_EQ(1, m.put(2, &b));
  Counted* got = nullptr;
  ASSERT_EQ(1, m.get(1, &got));  // 1 is now the most recently used
  got->Release();
  EXPECT_EQ(1, m.contains(2));  // and contains changes no order
  ASSERT_EQ(1, m.put(3, &c));
  EXPECT_EQ(2u, m.size());
  EXPECT_EQ(1, m.contains(1));
  EXPECT_EQ(0, m.contains(2));
  EXPECT_EQ(1, b.refs);  // released by the eviction
  EXPECT_EQ(2, a.refs);
  EXPECT_EQ(2, c.refs);
}

TEST(StdLimitedIndexedPtrMap, ReplacingMovesTheKeyAndReleasesTheOldValue) {
  Counted a, b, c;
  CStdLimitedIndexedPtrMap<int, Counted*> m;
  m.setLimit(2);
  m.put(1, &a);
  m.put(2, &b);
  ASSERT_EQ(1, m.put(1, &c));  // 1 replaced and most recent
  EXPECT_EQ(1, a.refs);
  ASSERT_EQ(1, m.put(3, &a));
  EXPECT_EQ(0, m.contains(2));
  EXPECT_EQ(1, m.contains(1));
  ASSERT_EQ(1, m.put(3, &a));  // the same value again keeps one reference
  EXPECT_EQ(2, a.refs);
}

TEST(StdLimitedIndexedPtrMap, RemoveAndClearReleaseAndAbsentKeysRecordNothing) {
  Counted a, b;
  {
    CStdLimitedIndexedPtrMap<int, Counted*> m;
    m.put(1, &a);
    m.put(2, &b);
    ASSERT_EQ(1, m.remove(1));
    EXPECT_EQ(1, a.refs);
    EXPECT_EQ(0, m.remove(1));
    Counted* out = nullptr;
    EXPECT_EQ(0, m.get(1, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(2, b.refs);
  }
  EXPECT_EQ(1, b.refs);  // the destructor releases what is left
}

}  // namespace
