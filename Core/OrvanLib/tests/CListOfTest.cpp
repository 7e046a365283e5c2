#include "CListOf.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

#include "CListOfPointer.h"
#include "CXString.h"
#include "TestContainers.h"

namespace {

template <typename T>
std::vector<T> contents(const CListOf<T>& list) {
  return std::vector<T>(list.elements, list.elements + list.count);
}

TEST(ListOf, InsertGetAndRemoveByIndex) {
  CListOf<CXString> list;
  EXPECT_EQ(nullptr, list.elements);
  ASSERT_EQ(1, list.append("b"));
  ASSERT_EQ(1, list.insert(0, "a"));
  ASSERT_EQ(1, list.insert(list.count, "d"));  // at the count: appends
  ASSERT_EQ(1, list.insert(2, "c"));
  EXPECT_EQ(0, list.insert(list.count + 1, "x"));
  EXPECT_EQ((std::vector<CXString>{"a", "b", "c", "d"}), contents(list));

  CXString out = "untouched";
  EXPECT_EQ(0, list.get(4, &out));
  EXPECT_TRUE(out == "untouched");
  ASSERT_EQ(1, list.get(3, &out));
  EXPECT_TRUE(out == "d");

  EXPECT_EQ(0, list.remove(list.count));
  ASSERT_EQ(1, list.remove(1));
  EXPECT_EQ((std::vector<CXString>{"a", "c", "d"}), contents(list));
  ASSERT_EQ(1, list.removeAll());
  EXPECT_EQ(0u, list.count);
  EXPECT_EQ(nullptr, list.elements);
}

TEST(ListOf, AFailedChangeLeavesTheListAsItWas) {
  CListOf<Fragile> list;
  list.append(Fragile(1));
  list.append(Fragile(2));
  const Fragile* before = list.elements;
  FailingCopies failing;
  EXPECT_EQ(0, list.append(Fragile(3)));
  EXPECT_EQ(0, list.remove(0));
  EXPECT_EQ(before, list.elements);
  ASSERT_EQ(2u, list.count);
  EXPECT_EQ(1, list.elements[0].value());
  EXPECT_EQ(2, list.elements[1].value());
}

// Counts the assignments made into any of its instances.
struct Assigned {
  static inline long assignments = 0;
  Assigned& operator=(const Assigned& other) {
    ++assignments;
    value = other.value;
    return *this;
  }
  int value = 0;
};

TEST(ListOf, AListBuiltByAppendsCopiesEachElementAFewTimesOnly) {
  constexpr int kCount = 20000;
  CListOf<Assigned> list;
  Assigned::assignments = 0;
  for (int i = 0; i < kCount; ++i) {
    Assigned next;
    next.value = i;
    ASSERT_EQ(1, list.append(next));
  }
  // Doubling copies the elements about once more in all; rebuilding at
  // every append would copy them kCount / 2 times each.
  EXPECT_LE(Assigned::assignments, 3L * kCount);
  ASSERT_EQ(u32(kCount), list.count);
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(i, list.elements[i].value);
  // The room left behind the list is no part of it.
  ASSERT_EQ(1, list.remove(0));
  ASSERT_EQ(1, list.insert(1, Assigned()));
  EXPECT_EQ(u32(kCount), list.count);
  EXPECT_EQ(1, list.elements[0].value);
  EXPECT_EQ(0, list.elements[1].value);
  EXPECT_EQ(kCount - 1, list.elements[kCount - 1].value);
}

// A caller may replace a list by trading arrays and counts with another
// (the workbook reader's string segments do): both lists stay sound for
// later appends.
TEST(ListOf, ListsThatTradeArraysAndCountsKeepGrowingSoundly) {
  CListOf<int> shortList, longList;
  ASSERT_EQ(1, shortList.append(1));
  for (int i = 0; i < 9; ++i) ASSERT_EQ(1, longList.append(i));
  std::swap(shortList.elements, longList.elements);
  std::swap(shortList.count, longList.count);
  for (int i = 9; i < 40; ++i) ASSERT_EQ(1, shortList.append(i));
  for (int i = 2; i < 40; ++i) ASSERT_EQ(1, longList.append(i));
  ASSERT_EQ(40u, shortList.count);
  ASSERT_EQ(39u, longList.count);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(i, shortList.elements[i]);
  EXPECT_EQ(1, longList.elements[0]);
  EXPECT_EQ(39, longList.elements[38]);
}

TEST(ListOf, AFailedAppendIntoANewArrayLeavesTheOldOne) {
  CListOf<Fragile> list;
  for (int value : {1, 2, 3, 4}) ASSERT_EQ(1, list.append(Fragile(value)));
  const Fragile* before = list.elements;
  {
    // The array is full: the append needs a new one.
    FailingCopies failing;
    EXPECT_EQ(0, list.append(Fragile(5)));
  }
  EXPECT_EQ(before, list.elements);
  ASSERT_EQ(4u, list.count);
  EXPECT_EQ(4, list.elements[3].value());
  ASSERT_EQ(1, list.append(Fragile(5)));
  EXPECT_EQ(5, list.elements[4].value());
}

}  // namespace

namespace {

// Counts its live instances; makes no more than `budget` through the
// allocation an owning list copies with.
struct Counted {
  static inline int live = 0;
  static inline int budget = 1000;
  Counted() { ++live; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted& other) {
    value = other.value;
    return *this;
  }
  virtual ~Counted() { --live; }
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    if (budget == 0) return nullptr;
    --budget;
    return ::operator new(size, tag);
  }
  static void operator delete(void* block) noexcept { ::operator delete(block); }
  int value = 0;
};

struct Derived : Counted {
  static inline int destroyed = 0;
  ~Derived() override { ++destroyed; }
};

Counted* made(int value) {
  Counted* const element = new (std::nothrow) Counted();
  element->value = value;
  return element;
}

TEST(ListOfPointer, OwnsItsElementsAndCopiesThemInOrder) {
  {
    CListOfPointer<Counted> list;
    ASSERT_EQ(1, list.append(made(1)));
    ASSERT_EQ(1, list.append(nullptr));
    ASSERT_EQ(1, list.append(new (std::nothrow) Derived()));
    EXPECT_EQ(2, Counted::live);
    // Deleted through the virtual destructor.
    ASSERT_EQ(1, list.removeAll());
    EXPECT_EQ(0, Counted::live);
    EXPECT_EQ(1, Derived::destroyed);
    EXPECT_EQ(0u, list.count);
    for (int value : {4, 5, 6}) list.append(made(value));
  }
  EXPECT_EQ(0, Counted::live);

  CListOfPointer<Counted> source;
  for (int value : {1, 2, 3}) source.append(made(value));
  const CListOfPointer<Counted> copy(source);
  ASSERT_EQ(3u, copy.count);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_NE(source.elements[i], copy.elements[i]);
    EXPECT_EQ(int(i) + 1, copy.elements[i]->value);
  }
  // A copy that cannot make its second element stops there.
  Counted::budget = 1;
  const CListOfPointer<Counted> cut(source);
  Counted::budget = 1000;
  ASSERT_EQ(1u, cut.count);
  EXPECT_EQ(1, cut.elements[0]->value);
  EXPECT_EQ(7, Counted::live);
}

}  // namespace
