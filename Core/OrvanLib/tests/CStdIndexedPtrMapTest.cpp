// The counted map with its insertion order (CStdIndexedPtrMap.h): order
// after re-puts and removals, access by position, references.

#include "CStdIndexedPtrMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestContainers.h"
#include "TestErrors.h"

namespace {

typedef CStdIndexedPtrMap<int, Counted*> tMap;

// Each successful next hands out a counted reference, so the value is released here; otherwise the
// counts the tests compare later would be too high.
std::vector<int> keysInOrder(const tMap& m) {
  std::vector<int> keys;
  tMap::CIterator it;
  m.iterator(&it);
  int key = 0;
  Counted* value = nullptr;
  while (it.next(&key, &value)) {
    keys.push_back(key);
    value->Release();
  }
  return keys;
}

TEST(StdIndexedPtrMap, KeysKeepTheOrderOfAddingAndARePutMovesToTheEnd) {
  Counted a, b, c;
  tMap m;
  ASSERT_EQ(1, m.put(7, &a));
  ASSERT_EQ(1, m.put(3, &b));
  ASSERT_EQ(1, m.put(5, &c));
  EXPECT_EQ((std::vector<int>{7, 3, 5}), keysInOrder(m));
  ASSERT_EQ(1, m.put(7, &c));  // replaces and releases a
  EXPECT_EQ((std::vector<int>{3, 5, 7}), keysInOrder(m));
  EXPECT_EQ(1, a.refs);
  // One for c itself, one for key 5 and one for key 7: the map counts per entry, not per distinct
  // value.
  EXPECT_EQ(3, c.refs);
  EXPECT_EQ(3u, m.size());
}

TEST(StdIndexedPtrMap, PositionsAddressTheOrder) {
  Counted a, b;
  tMap m;
  m.put(9, &a);
  m.put(4, &b);
  int key = 0;
  Counted* value = nullptr;
  ASSERT_EQ(1, m.getKeyValue(1, &key, &value));
  EXPECT_EQ(4, key);
  EXPECT_EQ(&b, value);
  EXPECT_EQ(3, b.refs);  // the caller's reference
  value->Release();
  ASSERT_EQ(1, m.getKey(0, &key));
  EXPECT_EQ(9, key);
  ASSERT_EQ(1, m.getValue(0, &value));
  EXPECT_EQ(&a, value);
  value->Release();

  key = -1;
  // Two entries have positions 0 and 1, so 2 fails with error 1003 and leaves the output as it
  // was.
  EXPECT_EQ(0, m.getKey(2, &key));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(-1, key);
}

TEST(StdIndexedPtrMap, RemovingTakesTheKeyOutOfTheOrder) {
  Counted a, b;
  tMap m;
  m.put(1, &a);
  m.put(2, &b);
  m.put(3, &a);
  Counted* removed = nullptr;
  ASSERT_EQ(1, m.remove(2, &removed));
  EXPECT_EQ(&b, removed);
  EXPECT_EQ(2, b.refs);  // now the caller's
  removed->Release();
  // An absent key returns 0 without recording an error, unlike a position out of range.
  EXPECT_EQ(0, m.remove(2, nullptr));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ((std::vector<int>{1, 3}), keysInOrder(m));

  m.put(4, &b);
  // Keys 1 and 3 both hold a, so one call takes its count from 3 to 1 and leaves only key 4.
  ASSERT_EQ(1, m.removeValue(&a));
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ((std::vector<int>{4}), keysInOrder(m));
  ASSERT_EQ(1, m.clear());
  EXPECT_EQ(1, b.refs);
  EXPECT_EQ(1, m.isEmpty());
}

TEST(StdIndexedPtrMap, DestructionReleasesEveryValue) {
  Counted a;
  {
    tMap m;
    m.put(1, &a);
    m.put(2, &a);
    // The test's own reference plus one for each of the two keys.
    EXPECT_EQ(3, a.refs);
  }
  EXPECT_EQ(1, a.refs);
}

}  // namespace
