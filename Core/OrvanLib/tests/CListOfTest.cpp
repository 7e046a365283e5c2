#include "CListOf.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
