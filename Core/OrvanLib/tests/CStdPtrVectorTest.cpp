/*
 * Checks that CStdPtrVector holds one reference per stored element, so that an object stored twice
 * is counted twice. Removal either hands that reference to the caller or releases it, and get and
 * the iterator's next add one that the caller must release.
 */
#include "CStdPtrVector.h"

#include <gtest/gtest.h>

#include "TestContainers.h"
#include "TestErrors.h"

namespace {

TEST(StdPtrVector, HoldsOneReferencePerElementStored) {
  Counted a, b;
  {
    CStdPtrVector<Counted*> v;
    ASSERT_EQ(1, v.add(&a));
    ASSERT_EQ(1, v.add(0, &b));
    ASSERT_EQ(1, v.add(&a));
    EXPECT_EQ(3, a.refs);
    EXPECT_EQ(2, b.refs);
    EXPECT_EQ(1, v.contains(&b));

    CStdPtrVector<Counted*> copy(v);
    // The copy takes a reference for each of its three elements: a is in there twice and goes from
    // 3 to 5, b goes from 2 to 3.
    EXPECT_EQ(5, a.refs);
    // v holds b, a, a, so two elements from index 0 are b and a. They go in at the front, which
    // takes b from 3 to 4 and the size from 3 to 5.
    ASSERT_EQ(1, copy.addAll(0, v, 0, 2));
    EXPECT_EQ(4, b.refs);
    EXPECT_EQ(5u, copy.size());
  }
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(1, b.refs);
}

TEST(StdPtrVector, GetHandsOutAReferenceForTheCaller) {
  Counted a;
  CStdPtrVector<Counted*> v;
  v.add(&a);
  Counted* out = nullptr;
  ASSERT_EQ(1, v.get(0, &out));
  EXPECT_EQ(&a, out);
  EXPECT_EQ(3, a.refs);
  out->Release();
  EXPECT_EQ(0, v.get(1, &out));
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ(2, a.refs);
}

TEST(StdPtrVector, RemoveHandsTheReferenceOverOrReleasesIt) {
  Counted a, b;
  CStdPtrVector<Counted*> v;
  v.add(&a);
  v.add(&b);
  Counted* removed = nullptr;
  ASSERT_EQ(1, v.remove(0, &removed));
  EXPECT_EQ(&a, removed);
  EXPECT_EQ(2, a.refs);  // now the caller's
  ASSERT_EQ(1, v.remove(0, nullptr));
  EXPECT_EQ(1, b.refs);
  // Unlike get, remove records no error for an index outside the vector.
  EXPECT_EQ(0, v.remove(0, &removed));
  EXPECT_EQ(0u, takeError());
  a.Release();
}

TEST(StdPtrVector, RemoveAllAndRemoveValueRelease) {
  Counted a, b;
  CStdPtrVector<Counted*> v;
  for (Counted* p : {&a, &b, &a, &b, &a}) v.add(p);
  int removed = 0;
  // Only the first b goes, so its count falls from 3 to 2. The removeAll below takes all three a
  // at once, from 4 to 1.
  ASSERT_EQ(1, v.removeValue(&b, &removed));
  EXPECT_EQ(1, removed);
  EXPECT_EQ(2, b.refs);
  ASSERT_EQ(1, v.removeAll(&a));
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(1u, v.size());
  // No a is left: the call still succeeds and reports through removed that nothing went.
  ASSERT_EQ(1, v.removeValue(&a, &removed));
  EXPECT_EQ(0, removed);
  ASSERT_EQ(1, v.clear());
  EXPECT_EQ(1, b.refs);
  EXPECT_EQ(1, v.isEmpty());
}

TEST(StdPtrVector, IteratorCountsWhatItHandsOutAndRemoves) {
  Counted a, b;
  CStdPtrVector<Counted*> v;
  v.add(&a);
  v.add(&b);
  CStdPtrVector<Counted*>::CIterator it;
  v.iterator(&it);
  EXPECT_EQ(0, it.remove());
  Counted* p = nullptr;
  ASSERT_EQ(1, it.next(&p));
  EXPECT_EQ(3, a.refs);
  p->Release();
  ASSERT_EQ(1, it.remove());
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(0, it.remove());
  ASSERT_EQ(1, it.next(&p));
  EXPECT_EQ(&b, p);
  p->Release();
  EXPECT_EQ(0, it.hasNext());
  EXPECT_EQ(1u, v.size());
}

TEST(StdPtrVector, AThrowingReleaseStillEmptiesTheVector) {
  Counted a, b;
  CStdPtrVector<Counted*> v;
  v.add(&a);
  v.add(&b);
  a.releaseThrows = true;
  EXPECT_EQ(0, v.clear());
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ(0u, v.size());
  EXPECT_EQ(2, b.refs);  // releasing stopped at the first failure
}

}  // namespace
