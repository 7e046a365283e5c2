// The class library's linked list (VelmoraClasses/CLinkedList.h): appends
// and detaches at every position, seen from both ends, and its living beside
// the base library's list template.

#include "VelmoraClasses/CLinkedList.h"

#include <gtest/gtest.h>

#include <vector>

#include "CLinkedList.h"

namespace {

using velmoraclasses::CLinkedList;
using velmoraclasses::CLinkedListNode;

// The payloads from head to tail, checked against the walk from the tail.
std::vector<int> payloads(const CLinkedList& list) {
  std::vector<int> forward, backward;
  for (CLinkedListNode* node = list.head(); node; node = node->next) forward.push_back(*static_cast<int*>(node->payload));
  for (CLinkedListNode* node = list.tail(); node; node = node->previous) {
    backward.insert(backward.begin(), *static_cast<int*>(node->payload));
  }
  EXPECT_EQ(forward, backward);
  return forward;
}

TEST(CLinkedListTest, AppendLinksAfterTheTail) {
  int values[] = {1, 2, 3};
  CLinkedList list;
  EXPECT_EQ(nullptr, list.head());
  ASSERT_EQ(1, list.append(&values[0]));
  EXPECT_EQ(list.head(), list.tail());
  ASSERT_EQ(1, list.append(&values[1]));
  ASSERT_EQ(1, list.append(&values[2]));
  EXPECT_EQ(std::vector<int>({1, 2, 3}), payloads(list));
}

TEST(CLinkedListTest, DetachAtEveryPosition) {
  struct Case {
    const char* name;
    int count;
    int detached;  // position from the head
    std::vector<int> left;
  };
  const Case cases[] = {
      {"only node", 1, 0, {}},
      {"head of two", 2, 0, {2}},
      {"tail of two", 2, 1, {1}},
      {"head of three", 3, 0, {2, 3}},
      {"middle of three", 3, 1, {1, 3}},
      {"tail of three", 3, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int values[] = {1, 2, 3};
    CLinkedList list;
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(1, list.append(&values[i]));
    CLinkedListNode* node = list.head();
    for (int i = 0; i < c.detached; ++i) node = node->next;
    EXPECT_EQ(1, list.detach(node));
    EXPECT_EQ(c.left, payloads(list));
    EXPECT_EQ(c.left.empty(), list.head() == nullptr && list.tail() == nullptr);
    if (c.left.size() == 1) {
      EXPECT_EQ(list.head(), list.tail());
    }
  }
}

TEST(CLinkedListTest, NullDetachIsIgnoredAndTheTemplateStaysUsable) {
  int value = 7;
  CLinkedList list;
  ASSERT_EQ(1, list.append(&value));
  EXPECT_EQ(1, list.detach(nullptr));
  EXPECT_EQ(std::vector<int>({7}), payloads(list));
  // The base library's template of the same name in the same unit.
  ::CLinkedList<int> typed;
  EXPECT_EQ(1, typed.append(value));
  EXPECT_EQ(1, typed.count());
}

}  // namespace
