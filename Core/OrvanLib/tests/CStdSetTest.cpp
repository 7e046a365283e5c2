/*
 * Exercises CStdSet: unique values in a fixed order, the bulk operations with a set, a vector or
 * an array, and the iterator. setOf builds a set and walk reads it back through the iterator, so
 * content and order are compared together. Removing an absent value counts as success here, and
 * only failed copies record an error, 1002.
 */
#include "CStdSet.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestContainers.h"
#include "TestErrors.h"

namespace {

CStdSet<int> setOf(std::initializer_list<int> values) {
  CStdSet<int> s;
  for (int value : values) s.add(value);
  return s;
}

template <typename T>
std::vector<T> walk(const CStdSet<T>& s) {
  std::vector<T> out;
  typename CStdSet<T>::CIterator it;
  s.iterator(&it);
  T value{};
  while (it.next(&value)) out.push_back(value);
  return out;
}

// Writes the first byte in memory and leaves the others zero, so that this byte alone decides the
// order.
_GUID guidStartingWith(u8 firstByte) {
  _GUID g{};
  std::memcpy(&g, &firstByte, 1);
  return g;
}

TEST(StdSet, KeepsValuesOnceInAscendingOrder) {
  CStdSet<int> s = setOf({5, 1, 3, 1, 5});
  EXPECT_EQ((std::vector<int>{1, 3, 5}), walk(s));
  EXPECT_EQ(1, s.contains(3));
  EXPECT_EQ(0, s.contains(2));
  const int more[] = {2, 3};
  ASSERT_EQ(1, s.addAll(more, 2));
  EXPECT_EQ(1, s.addAll(more, 0));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), walk(s));
}

TEST(StdSet, GuidsRunFromTheByteWiseGreatest) {
  CStdSet<_GUID> s;
  for (u8 first : {0x80, 0x00, 0xFF}) s.add(guidStartingWith(first));
  std::vector<u8> order;
  for (const _GUID& g : walk(s)) order.push_back(reinterpret_cast<const u8*>(&g)[0]);
  // The greatest first byte comes first, with bytes compared as unsigned: 0x80 stands between 0xFF
  // and 0x00.
  EXPECT_EQ((std::vector<u8>{0xFF, 0x80, 0x00}), order);
}

TEST(StdSet, RemovingAbsentValuesIsNoError) {
  CStdSet<int> s = setOf({1, 2, 3, 4});
  EXPECT_EQ(1, s.remove(9));
  ASSERT_EQ(1, s.removeAll(setOf({2, 4, 6})));
  EXPECT_EQ((std::vector<int>{1, 3}), walk(s));
  // The set is both target and argument, so erasing must not upset the walk over the values to
  // remove; the result is an empty set.
  ASSERT_EQ(1, s.removeAll(s));
  EXPECT_EQ(1, s.isEmpty());
  EXPECT_EQ(0u, takeError());
}

TEST(StdSet, RetainAllForms) {
  CStdSet<int> s = setOf({1, 2, 3, 4, 5});
  // 5 is missing from the argument and goes; 9 is only in the argument and must not be added.
  ASSERT_EQ(1, s.retainAll(setOf({1, 2, 3, 4, 9})));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), walk(s));

  CStdVector<int> v;
  for (int value : {4, 2, 3}) v.add(value);
  // The order 4, 2, 3 of the vector does not matter; the set stays ascending.
  ASSERT_EQ(1, s.retainAll(v));
  EXPECT_EQ((std::vector<int>{2, 3, 4}), walk(s));

  CStdArray<int> array;
  array.initialize(2);
  array.elements[0] = 4;
  array.elements[1] = 7;
  ASSERT_EQ(1, s.retainAll(array));
  EXPECT_EQ((std::vector<int>{4}), walk(s));
}

TEST(StdSet, GetFirstAndRemove) {
  CStdSet<int> s = setOf({7, 3});
  int out = 0;
  ASSERT_EQ(1, s.getFirstAndRemove(&out));
  EXPECT_EQ(3, out);
  ASSERT_EQ(1, s.getFirstAndRemove(&out));
  EXPECT_EQ(7, out);
  out = 42;
  // An empty set also answers 1 and leaves out untouched, so the return value does not tell a
  // caller whether a value was taken.
  EXPECT_EQ(1, s.getFirstAndRemove(&out));
  EXPECT_EQ(42, out);
}

TEST(StdSet, CopyAndToArray) {
  const CStdSet<int> s = setOf({9, 4, 6});
  CStdSet<int> copy(s);
  // Goes into the copy only, which then has four values while s keeps three.
  copy.add(1);
  CStdArray<int> array;
  ASSERT_EQ(1, copy.toArray(&array));
  EXPECT_EQ((std::vector<int>{1, 4, 6, 9}), std::vector<int>(array.elements, array.elements + array.count));
  EXPECT_EQ(3u, s.size());
}

TEST(StdSetIterator, RemoveTwiceAfterOneNext) {
  CStdSet<int> s = setOf({1, 2, 3});
  CStdSet<int>::CIterator it;
  s.iterator(&it);
  int x = 0;
  EXPECT_EQ(0, it.remove());
  it.next(&x);
  EXPECT_EQ(1, it.remove());
  EXPECT_EQ(0, it.remove());
  it.next(&x);
  // The second step moves on from 2 to 3, so remove takes 3, and the remove after it must not fall
  // back to 2.
  it.next(&x);
  EXPECT_EQ(1, it.remove());
  EXPECT_EQ(0, it.remove());
  EXPECT_EQ((std::vector<int>{2}), walk(s));
}

TEST(StdSet, ThrowingCopiesBecomeError1002) {
  CStdSet<Fragile> s;
  s.add(Fragile(1));
  Fragile out(7);
  {
    FailingCopies failing;
    EXPECT_EQ(0, s.add(Fragile(2)));
    EXPECT_EQ(1002u, takeError());
    // An element that cannot be copied out must stay in the set, otherwise its value would be
    // lost: afterwards the size is still 1 and out still 7.
    EXPECT_EQ(0, s.getFirstAndRemove(&out));
    EXPECT_EQ(1002u, takeError());
  }
  EXPECT_EQ(7, out.value());
  EXPECT_EQ(1u, s.size());
}

}  // namespace
