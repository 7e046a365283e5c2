/*
 * Checks that CStdPtrSet keeps one reference per distinct pointer and gives it back on clear and
 * on destruction. Each Counted starts at refs 1, so an expected count is 1, plus one per set that
 * holds the object, plus one per reference the iterator handed out.
 */
#include "CStdPtrSet.h"

#include <gtest/gtest.h>

#include "TestContainers.h"
#include "TestErrors.h"

namespace {

TEST(StdPtrSet, HoldsOneReferencePerDistinctElement) {
  Counted a, b;
  {
    CStdPtrSet<Counted*> set;
    ASSERT_EQ(1, set.add(&a));
    ASSERT_EQ(1, set.add(&b));
    // a is already in the set: the call succeeds, but no second reference is taken.
    ASSERT_EQ(1, set.add(&a));
    EXPECT_EQ(2u, set.size());
    EXPECT_EQ(2, a.refs);
    EXPECT_EQ(1, set.contains(&b));

    CStdPtrSet<Counted*> other;
    ASSERT_EQ(1, other.add(&b));
    // other already holds b, so only a gains a reference here.
    ASSERT_EQ(1, other.addAll(set));
    EXPECT_EQ(2u, other.size());
    EXPECT_EQ(3, a.refs);
    EXPECT_EQ(3, b.refs);
  }
  EXPECT_EQ(1, a.refs);
  EXPECT_EQ(1, b.refs);
}

TEST(StdPtrSet, IteratorHandsOutReferencesInAddressOrder) {
  // Elements of one array have ascending addresses, so the expected order is known; adding them in
  // reverse shows that it does not come from insertion.
  Counted pair[2];
  CStdPtrSet<Counted*> set;
  set.add(&pair[1]);
  set.add(&pair[0]);
  CStdPtrSet<Counted*>::CIterator it;
  ASSERT_EQ(1, set.iterator(&it));
  for (Counted& expected : pair) {
    Counted* out = nullptr;
    ASSERT_EQ(1, it.hasNext());
    ASSERT_EQ(1, it.next(&out));
    EXPECT_EQ(&expected, out);
    EXPECT_EQ(3, out->refs);
    out->Release();
  }
  Counted* out = nullptr;
  EXPECT_EQ(0, it.next(&out));
}

// A Release that throws is recorded; the set is empty all the same.
TEST(StdPtrSet, ClearReleasesEveryElement) {
  Counted a, b;
  CStdPtrSet<Counted*> set;
  set.add(&a);
  set.add(&b);
  ASSERT_EQ(1, set.clear());
  EXPECT_EQ(1, set.isEmpty());
  EXPECT_EQ(1, a.refs);
  set.add(&a);
  a.releaseThrows = true;
  EXPECT_EQ(0, set.clear());
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ(0u, set.size());
  a.releaseThrows = false;
  a.Release();
}

}  // namespace
