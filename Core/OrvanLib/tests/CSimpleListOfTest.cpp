#include "CSimpleListOf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestErrors.h"
#include "runtime/ommMemoryInternal.h"

namespace {

std::vector<int> contents(const CSimpleListOf<int>& list) {
  std::vector<int> out(list.count);
  for (int i = 0; i < list.count; ++i) list.get(i, &out[i]);
  return out;
}

TEST(SimpleListOf, GrowsFrom128ToTwiceTheNeed) {
  CSimpleListOf<int> list;
  EXPECT_EQ(0, list.capacity());
  ASSERT_EQ(1, list.append(0));
  EXPECT_EQ(128, list.capacity());
  for (int i = 1; i < 128; ++i) ASSERT_EQ(1, list.append(i));
  EXPECT_EQ(128, list.capacity());
  ASSERT_EQ(1, list.append(128));
  EXPECT_EQ(258, list.capacity());
  for (int i = 129; i < 259; ++i) ASSERT_EQ(1, list.append(i));
  EXPECT_EQ(518, list.capacity());
  int value = 0;
  ASSERT_EQ(1, list.get(200, &value));
  EXPECT_EQ(200, value);
}

TEST(SimpleListOf, InsertAndRemoveByIndex) {
  CSimpleListOf<int> list;
  EXPECT_EQ(0, list.insert(-1, 5));
  ASSERT_EQ(1, list.insert(5, 3));  // beyond the count: appends
  ASSERT_EQ(1, list.insert(0, 1));
  ASSERT_EQ(1, list.insert(1, 2));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(list));
  EXPECT_EQ(130, list.capacity());

  int out = 42;
  EXPECT_EQ(0, list.get(3, &out));
  EXPECT_EQ(0, list.get(-1, &out));
  EXPECT_EQ(42, out);
  EXPECT_EQ(0, list.remove(3));
  ASSERT_EQ(1, list.remove(0));
  EXPECT_EQ((std::vector<int>{2, 3}), contents(list));
  EXPECT_EQ(129, list.capacity());

  list.count = 0;  // the owner empties the list and keeps the room
  ASSERT_EQ(1, list.append(9));
  EXPECT_EQ((std::vector<int>{9}), contents(list));
}

TEST(SimpleListOf, AFailedGrowthLeavesTheListAsItWas) {
  struct Record {
    char bytes[100];
  };
  CSimpleListOf<Record, 2> list;
  const Record record{"kept"};
  list.append(record);
  list.append(record);
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, [](void*, size_t) -> void* { return nullptr; }});
  const int appended = list.append(record);
  ommSetAllocator({nullptr, nullptr});
  EXPECT_EQ(0, appended);
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(2, list.count);
  EXPECT_EQ(2, list.capacity());
  ASSERT_EQ(1, list.append(record));
  EXPECT_EQ(6, list.capacity());
  Record out{};
  ASSERT_EQ(1, list.get(1, &out));
  EXPECT_STREQ("kept", out.bytes);
}

}  // namespace
