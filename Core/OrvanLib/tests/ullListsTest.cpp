#include "ullLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Record {
  tullElem links;
  int value;
};

std::vector<int> valuesAfter(Record* head) {
  std::vector<int> values;
  for (tullElem* e = head->links.next; e != &head->links; e = e->next)
    values.push_back(reinterpret_cast<Record*>(e)->value);
  return values;
}

TEST(IntrusiveList, RingOfAHeadAndThreeRecords) {
  Record head{{}, 0}, a{{}, 1}, b{{}, 2}, c{{}, 3};
  ullInitElem(&head);
  EXPECT_EQ(1, ullCountElems(&head));
  ullInsertBeforeElem(&head, &a);  // appends
  ullInsertBeforeElem(&head, &c);
  ullInsertAfterElem(&a, &b);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), valuesAfter(&head));
  EXPECT_EQ(4, ullCountElems(&head));
  EXPECT_EQ(&c.links, head.links.previous);

  ullRemoveElem(&b);
  EXPECT_EQ(3, ullCountElems(&head));
  EXPECT_EQ((std::vector<int>{1, 3}), valuesAfter(&head));
  EXPECT_EQ(1, ullCountElems(&b));
  EXPECT_EQ(&b.links, b.links.next);
  EXPECT_EQ(&b.links, b.links.previous);
}

}  // namespace
