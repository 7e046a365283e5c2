#include "CLinkedList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LinkedList, IteratesByAddressInAppendOrder) {
  CLinkedList<std::string> list;
  for (const char* value : {"one", "two", "three"}) ASSERT_EQ(1, list.append(value));
  EXPECT_EQ(3, list.count());

  CLinkedListIterator<std::string> it(list);
  std::string* value = nullptr;
  ASSERT_EQ(1, it.getNext(&value));
  EXPECT_EQ("one", *value);
  *value = "ONE";
  ASSERT_EQ(1, it.getNext(&value));
  EXPECT_EQ("two", *value);
  ASSERT_EQ(1, it.getNext(&value));
  EXPECT_EQ("three", *value);
  EXPECT_EQ(0, it.getNext(&value));

  CLinkedListIterator<std::string> again(list);
  ASSERT_EQ(1, again.getNext(&value));
  EXPECT_EQ("ONE", *value);
}

}  // namespace
