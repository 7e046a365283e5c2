/*
 * Exercises CStdVector: access by index, insertion and removal, slices, sorting, binary search and
 * the iterator. vectorOf builds a vector and contents copies it out, so most tests compare the
 * whole sequence after a few steps. The calls answer 1 or 0, with error 1002 for a bad index or a
 * failed copy. Searches and removals by value answer 1 even when nothing matches and report the
 * outcome through an output parameter.
 */
#include "CStdVector.h"

#include <gtest/gtest.h>

#include <vector>

#include "CXString.h"
#include "TestContainers.h"
#include "TestErrors.h"

namespace {

CStdVector<int> vectorOf(std::initializer_list<int> values) {
  CStdVector<int> v;
  for (int value : values) v.add(value);
  return v;
}

std::vector<int> contents(const CStdVector<int>& v) {
  // Sized up front, because get writes through a pointer to an existing element.
  std::vector<int> out(v.size());
  for (unsigned i = 0; i < v.size(); ++i) v.get(i, &out[i]);
  return out;
}

// The first parameter receives the context pointer given along with the callback and is not used
// here. True means that a goes before b.
bool descending(void*, const int& a, const int& b) { return a > b; }

TEST(StdVector, IndexOutsideTheVector) {
  CStdVector<int> v = vectorOf({1, 2, 3});
  int x = 42;
  EXPECT_EQ(0, v.get(3, &x));
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ(0, v.set(3, 7));
  EXPECT_EQ(1002u, takeError());
  // A bad index means nothing to remove: remove answers 0 but records no error, unlike get, set
  // and add.
  EXPECT_EQ(0, v.remove(3, &x));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(42, x);
  // Inserting at the size itself appends, as add(4, 2) does with four elements in the next test.
  // Index 4 with three elements would leave a gap and fails.
  EXPECT_EQ(0, v.add(4, 9));
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(v));
}

TEST(StdVector, InsertRemoveAndSearch) {
  CStdVector<int> v = vectorOf({1, 2, 3});
  ASSERT_EQ(1, v.add(0, 7));
  // The steps run from {1, 2, 3} to {7, 1, 2, 3}, then {7, 1, 2, 3, 2}, and set turns the 2 at
  // index 2 into 8.
  ASSERT_EQ(1, v.add(4, 2));
  ASSERT_EQ(1, v.set(2, 8));
  EXPECT_EQ((std::vector<int>{7, 1, 8, 3, 2}), contents(v));

  int removed = 0;
  ASSERT_EQ(1, v.remove(1, &removed));
  EXPECT_EQ(1, removed);
  ASSERT_EQ(1, v.remove(0, nullptr));

  int index = 0;
  // After the two removals the vector is {8, 3, 2}, so 2 is found at index 2. An absent value also
  // answers 1; only the index -1 tells the difference.
  EXPECT_EQ(1, v.indexOf(2, &index));
  EXPECT_EQ(2, index);
  EXPECT_EQ(1, v.indexOf(5, &index));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(1, v.contains(3));
  EXPECT_EQ(0, v.contains(5));
}

TEST(StdVector, RemoveValueErasesOnlyTheFirstEqual) {
  CStdVector<int> v = vectorOf({4, 1, 4, 4});
  int removed = -1;
  ASSERT_EQ(1, v.removeValue(4, &removed));
  EXPECT_EQ(1, removed);
  EXPECT_EQ((std::vector<int>{1, 4, 4}), contents(v));
  // An absent value is a success too, with removed set to 0.
  ASSERT_EQ(1, v.removeValue(9, &removed));
  EXPECT_EQ(0, removed);
  EXPECT_EQ(3u, v.size());
}

TEST(StdVector, TextsCompareExactly) {
  CStdVector<CXString> v;
  for (const char* text : {"Straße", "strasse", "STRASSE", "strasse"}) v.add(text);
  int index = 0;
  // Neither case nor ß is folded: the search passes over "Straße" at 0 and stops at 1, and
  // removing "STRASSE" leaves both "strasse" in place.
  v.indexOf("strasse", &index);
  EXPECT_EQ(1, index);
  int removed = 0;
  ASSERT_EQ(1, v.removeValue("STRASSE", &removed));
  EXPECT_EQ(1, removed);
  EXPECT_EQ(0, v.contains("STRASSE"));
  EXPECT_EQ(1, v.contains("Straße"));
  EXPECT_EQ(3u, v.size());
}

TEST(StdVector, RemoveAllKeepsTheOrderOfTheOthers) {
  CStdVector<int> v = vectorOf({5, 2, 8, 3, 6, 1});
  int limit = 4;
  // The callback gets the context pointer with each element and answers true for those to erase:
  // 5, 8 and 6 exceed the limit of 4.
  ASSERT_EQ(1, v.removeAll([](void* context, const int& e) { return e > *static_cast<int*>(context); }, &limit));
  EXPECT_EQ((std::vector<int>{2, 3, 1}), contents(v));
}

TEST(StdVector, AddAllForms) {
  CStdVector<int> v = vectorOf({1, 2});
  const int items[] = {3, 4};
  EXPECT_EQ(1, v.addAll(items, 0));
  ASSERT_EQ(1, v.addAll(items, 2));
  // The source grows while it is being read, so its length has to be fixed beforehand: four
  // elements become eight, no more.
  ASSERT_EQ(1, v.addAll(v));  // appending a vector to itself
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}), contents(v));

  CStdVector<int> w = vectorOf({0, 9});
  // The arguments are the insertion index, the source, the first source index and the count.
  // Elements 2, 3, 4 of v go in at 1, giving {0, 2, 3, 4, 9}; the next call appends 3, 4.
  ASSERT_EQ(1, w.addAll(1, v, 1, 3));
  ASSERT_EQ(1, w.addAll(v, 6, 2));
  // At this point w is {0, 2, 3, 4, 9, 3, 4}, and its elements 4, 9 from index 3 go to the front.
  // They must be read as they were before the insertion shifts them.
  ASSERT_EQ(1, w.addAll(0, w, 3, 2));  // a slice of itself
  EXPECT_EQ((std::vector<int>{4, 9, 0, 2, 3, 4, 9, 3, 4}), contents(w));

  // v has eight elements, so two from index 7 run past the end. The call adds nothing, not even
  // the one element that exists.
  EXPECT_EQ(0, w.addAll(v, 7, 2));
  EXPECT_EQ(1002u, takeError());
  EXPECT_EQ(9u, w.size());
}

TEST(StdVector, ReverseAndSort) {
  CStdVector<int> v = vectorOf({1, 2, 3, 4, 5});
  ASSERT_EQ(1, v.reverse(1, 3));
  EXPECT_EQ((std::vector<int>{1, 4, 3, 2, 5}), contents(v));
  ASSERT_EQ(1, v.reverse());
  EXPECT_EQ((std::vector<int>{5, 2, 3, 4, 1}), contents(v));
  EXPECT_EQ(0, v.reverse(3, 3));
  EXPECT_EQ(1002u, takeError());
  ASSERT_EQ(1, v.sort());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), contents(v));
  ASSERT_EQ(1, v.sort(descending, nullptr));
  EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1}), contents(v));
}

TEST(StdVector, StableSortKeepsEqualElementsInOrder) {
  CStdVector<int> v = vectorOf({31, 12, 33, 11, 32, 13});
  // Compares only the tens, so 12, 11, 13 are equal to each other, as are 31, 33, 32. Each group
  // must keep the order it had in the input.
  ASSERT_EQ(1, v.stableSort([](void*, const int& a, const int& b) { return a / 10 < b / 10; }, nullptr));
  EXPECT_EQ((std::vector<int>{12, 11, 13, 31, 33, 32}), contents(v));
}

TEST(StdVector, BinarySearch) {
  // When the value is found, position is the last of the equal elements: 3 in {1, 3, 3, 5} gives
  // 2, not 1. Otherwise it is the index where the value would be inserted: 4 gives 3, 6 gives 4,
  // and an empty vector gives 0.
  struct Case {
    std::vector<int> sorted;
    int value;
    int found;
    unsigned position;
  } cases[] = {
      {{1, 3, 3, 5}, 3, 1, 2}, {{1, 3, 3, 5}, 4, 0, 3}, {{1, 3, 3, 5}, 0, 0, 0},
      {{1, 3, 3, 5}, 6, 0, 4}, {{1, 3, 3, 5}, 5, 1, 3}, {{}, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CStdVector<int> v;
    v.addAll(c.sorted.data(), unsigned(c.sorted.size()));
    // 99 is not a possible result for position or found, so it shows that both are written even
    // when the value is absent.
    unsigned position = 99;
    int found = 99;
    ASSERT_EQ(1, v.binarySearch(c.value, &position, &found));
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.position, position);
  }
}

TEST(StdVector, BinarySearchInTheCallbackOrder) {
  CStdVector<int> v = vectorOf({5, 3, 3, 1});
  struct Case {
    int value;
    int found;
    unsigned position;
  } cases[] = {{3, 1, 2}, {4, 0, 1}, {0, 0, 4}, {9, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    unsigned position = 99;
    int found = 99;
    // The vector must already be sorted by the comparison passed in, here descending. In {5, 3, 3,
    // 1} the value 4 belongs at 1, before the threes, 9 at the front and 0 at the end.
    ASSERT_EQ(1, v.binarySearch(descending, nullptr, c.value, &position, &found));
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.position, position);
  }
}

TEST(StdVector, ToArray) {
  CStdVector<int> v = vectorOf({3, 1, 2});
  CStdArray<int> array;
  ASSERT_EQ(1, v.toArray(&array));
  ASSERT_EQ(3u, array.count);
  EXPECT_EQ((std::vector<int>{3, 1, 2}), std::vector<int>(array.elements, array.elements + 3));
  CStdVector<int> back;
  ASSERT_EQ(1, back.addAll(array));
  EXPECT_EQ((std::vector<int>{3, 1, 2}), contents(back));
}

TEST(StdVectorIterator, RemoveActsOnlyOnTheElementJustReturned) {
  CStdVector<int> v = vectorOf({1, 2, 3});
  CStdVector<int>::CIterator fresh;
  // An iterator that was never attached to a vector simply has no next element.
  EXPECT_EQ(0, fresh.hasNext());

  CStdVector<int>::CIterator it;
  v.iterator(&it);
  EXPECT_EQ(0, it.remove());
  EXPECT_EQ(0, it.setValue(9));
  int x = 0;
  ASSERT_EQ(1, it.next(&x));
  EXPECT_EQ(1, it.remove());
  EXPECT_EQ(0, it.remove());
  // Removing 1 moved 2 and 3 down by one index. The iterator has to allow for that, or this next
  // would skip 2 and return 3.
  ASSERT_EQ(1, it.next(&x));
  EXPECT_EQ(2, x);
  ASSERT_EQ(1, it.next(&x));
  EXPECT_EQ(1, it.setValue(30));
  EXPECT_EQ(1, it.remove());
  EXPECT_EQ(0, it.remove());  // must not take 2, which an earlier next returned
  EXPECT_EQ(0, it.hasNext());
  EXPECT_EQ(0, it.next(&x));
  EXPECT_EQ((std::vector<int>{2}), contents(v));
}

TEST(StdVectorIterator, SetValueReplacesTheElementJustReturned) {
  CStdVector<int> v = vectorOf({1, 2, 3});
  CStdVector<int>::CIterator it;
  v.iterator(&it);
  int x = 0;
  it.next(&x);
  it.next(&x);
  ASSERT_EQ(1, it.setValue(20));
  EXPECT_EQ((std::vector<int>{1, 20, 3}), contents(v));
}

TEST(StdVector, ThrowingCopiesBecomeError1002) {
  CStdVector<Fragile> v;
  v.add(Fragile(1));
  v.add(Fragile(2));
  Fragile out(7);
  CStdVector<Fragile>::CIterator it;
  v.iterator(&it);
  {
    // Until the end of this scope copying a Fragile throws, and each call below must turn that
    // into 0 with error 1002 instead of letting the exception out.
    FailingCopies failing;
    EXPECT_EQ(0, v.add(Fragile(3)));
    EXPECT_EQ(1002u, takeError());
    EXPECT_EQ(0, v.get(0, &out));
    EXPECT_EQ(1002u, takeError());
    EXPECT_EQ(0, it.next(&out));  // has advanced all the same
    EXPECT_EQ(1002u, takeError());
    // Sorting copies elements as well, even for two that are already in order.
    EXPECT_EQ(0, v.sort());
    EXPECT_EQ(1002u, takeError());
  }
  EXPECT_EQ(7, out.value());
  EXPECT_EQ(2u, v.size());
  // The failed next above used up the first element, so this one returns 2.
  ASSERT_EQ(1, it.next(&out));
  EXPECT_EQ(2, out.value());
}

}  // namespace
