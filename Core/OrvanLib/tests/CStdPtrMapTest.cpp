/*
 * Checks the reference counting of CStdPtrMap with Counted objects, whose refs starts at 1 for the
 * test's own reference. The map holds one reference per entry and gives it back when the entry is
 * replaced, removed or cleared, or when the map is destroyed. get and the iterator's next hand out
 * a further one that the caller must release. A count above the expected one therefore means a
 * reference was kept too long, a lower one that it was released too often.
 */
#include "CStdPtrMap.h"

#include <gtest/gtest.h>

#include "TestContainers.h"
#include "TestErrors.h"

namespace {

TEST(StdPtrMap, PuttingTheSamePointerTwiceLeavesOneExtraReference) {
  Counted a, b;
  CStdPtrMap<int, Counted*> m;
  ASSERT_EQ(1, m.put(1, &a));
  ASSERT_EQ(1, m.put(1, &a));
  EXPECT_EQ(2, a.refs);
  ASSERT_EQ(1, m.put(1, &b));  // releases the value it replaces
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(2, b.refs);
}

TEST(StdPtrMap, AFailedPutKeepsNoReference) {
  Counted a;
  CStdPtrMap<Fragile, Counted*> m;
  {
    FailingCopies failing;  // the key cannot be stored
    EXPECT_EQ(0, m.put(Fragile(1), &a));
  }
  EXPECT_EQ(1002u, takeError());
  // A put that fails on the key must not keep a reference to the value, so only the test's own one
  // is left.
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(1, m.isEmpty());
}

TEST(StdPtrMap, GetHandsOutAReferenceForTheCaller) {
  Counted a;
  CStdPtrMap<int, Counted*> m;
  m.put(1, &a);
  Counted* out = nullptr;
  ASSERT_EQ(1, m.get(1, &out));
  EXPECT_EQ(&a, out);
  // One for a itself, one for the entry and one for out.
  EXPECT_EQ(3, a.refs);
  out->Release();
  out = nullptr;
  EXPECT_EQ(0, m.get(2, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0u, takeError());
}

TEST(StdPtrMap, RemoveHandsTheReferenceOverOrReleasesIt) {
  Counted a, b;
  CStdPtrMap<int, Counted*> m;
  m.put(1, &a);
  m.put(2, &b);
  Counted* removed = nullptr;
  ASSERT_EQ(1, m.remove(1, &removed));
  EXPECT_EQ(&a, removed);
  EXPECT_EQ(2, a.refs);  // now the caller's
  // With null nobody takes the reference over, so the map releases it and b falls from 2 to 1.
  ASSERT_EQ(1, m.remove(2, nullptr));
  EXPECT_EQ(1, b.refs);
  EXPECT_EQ(0, m.remove(2, nullptr));
  EXPECT_EQ(0u, takeError());
  a.Release();
}

TEST(StdPtrMap, RemoveAllReleasesUpToTheFirstAbsentKey) {
  Counted a, c;
  CStdPtrMap<int, Counted*> m;
  m.put(1, &a);
  m.put(3, &c);
  CStdSet<int> keys;
  for (int key : {1, 2, 3}) keys.add(key);
  // Key 1 goes and a is released, the absent key 2 ends the call with 0, and key 3 keeps its entry
  // and its reference.
  EXPECT_EQ(0, m.removeAll(keys));
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(2, c.refs);
  EXPECT_EQ(1, m.contains(3));
}

TEST(StdPtrMap, RemoveValueClearAndDestructorRelease) {
  Counted a, b;
  {
    CStdPtrMap<int, Counted*> m;
    for (int key : {1, 2, 3}) m.put(key, &a);
    m.put(4, &b);
    ASSERT_EQ(1, m.removeValue(&a));
    EXPECT_EQ(1, a.refs);
    EXPECT_EQ(1u, m.size());
    // Added just before the scope ends, so that the destructor has both a and b to release.
    m.put(5, &a);
  }
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(1, b.refs);

  CStdPtrMap<int, Counted*> m;
  m.put(1, &a);
  ASSERT_EQ(1, m.clear());
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(1, m.isEmpty());
}

TEST(StdPtrMap, PutAllAndGetValuesTakeTheirOwnReferences) {
  Counted a, b;
  CStdPtrMap<int, Counted*> m;
  m.put(2, &a);
  m.put(1, &b);
  CStdPtrMap<int, Counted*> other;
  ASSERT_EQ(1, other.putAll(m));
  EXPECT_EQ(3, a.refs);

  CStdPtrVector<Counted*> values;
  values.add(&a);
  ASSERT_EQ(1, m.getValues(&values));  // releases what the vector held
  // a was at 4 once the vector held it. getValues drops that reference and takes one for the value
  // copied from m, so the count is 4 again; without the release it would be 5.
  EXPECT_EQ(4, a.refs);
  Counted* first = nullptr;
  // Values come in key order, so position 0 holds b, the value of key 1.
  values.get(0, &first);
  EXPECT_EQ(&b, first);
  first->Release();
  EXPECT_EQ(2u, values.size());
}

TEST(StdPtrMapIterator, CountsWhatItHandsOutAndRemoves) {
  Counted a, b;
  CStdPtrMap<int, Counted*> m;
  m.put(1, &a);
  m.put(2, &b);
  CStdPtrMap<int, Counted*>::CIterator it;
  m.iterator(&it);
  EXPECT_EQ(0, it.remove());
  int key = 0;
  Counted* p = nullptr;
  ASSERT_EQ(1, it.next(&key, &p));
  EXPECT_EQ(3, a.refs);
  p->Release();
  ASSERT_EQ(1, it.remove());
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(0, it.remove());
  ASSERT_EQ(1, it.next(&key, nullptr));
  // With null for the value nothing is handed out, so b keeps 2: its own reference and the
  // entry's.
  EXPECT_EQ(2, b.refs);
  EXPECT_EQ(0, it.hasNext());
}

TEST(StdPtrMap, AThrowingReleaseStillEmptiesTheMap) {
  Counted a, b;
  CStdPtrMap<int, Counted*> m;
  m.put(1, &a);
  m.put(2, &b);
  // Key 1 holds a, so the exception comes before b is reached.
  a.releaseThrows = true;
  EXPECT_EQ(0, m.clear());
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ(0u, m.size());
  EXPECT_EQ(2, b.refs);  // releasing stopped at the first failure
}

}  // namespace
