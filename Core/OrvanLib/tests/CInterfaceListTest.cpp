#include "CInterfaceList.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestErrors.h"
#include "TestUnknown.h"
#include "runtime/ommMemoryInternal.h"

namespace {

// The ids of the list's entries, in order.
std::vector<int> idsOf(const CInterfaceList& list) {
  std::vector<int> ids;
  int count = 0;
  EXPECT_EQ(1, list.getCount(&count));
  for (int i = 0; i < count; ++i) {
    IUnknown* item = nullptr;
    EXPECT_EQ(1, list.get(i, &item));
    ids.push_back(static_cast<CTestUnknown*>(item)->id);
    item->Release();
  }
  return ids;
}

TEST(CInterfaceList, InsertAppendRemoveAndPutKeepOneReferenceEach) {
  CTestUnknown a(1), b(2), c(3), d(4);
  {
    CInterfaceList list;
    EXPECT_EQ(1, list.append(&a));
    EXPECT_EQ(1, list.insert(&b, 0));
    EXPECT_EQ(1, list.insert(&c, 2));  // at the count: appends
    EXPECT_EQ((std::vector<int>{2, 1, 3}), idsOf(list));
    EXPECT_EQ(1u, a.held());

    EXPECT_EQ(1, list.put(&d, 0));
    EXPECT_EQ((std::vector<int>{4, 1, 3}), idsOf(list));
    EXPECT_EQ(0u, b.held());
    EXPECT_EQ(1u, d.held());

    EXPECT_EQ(1, list.remove(1));
    EXPECT_EQ((std::vector<int>{4, 3}), idsOf(list));
    EXPECT_EQ(0u, a.held());

    CInterfaceList copy(list);
    EXPECT_EQ(2u, c.held());
    copy = copy;
    EXPECT_EQ(2u, c.held());
    EXPECT_EQ(1, copy.removeAll());
    EXPECT_EQ(1u, c.held());
  }
  EXPECT_EQ(0u, c.held());
  EXPECT_EQ(0u, d.held());
}

TEST(CInterfaceList, IndexesOutOfRangeRecord503) {
  CTestUnknown a(1), b(2);
  CInterfaceList list;
  ASSERT_EQ(1, list.append(&a));
  struct Case {
    const char* what;
    int result;
  } cases[] = {
      {"insert past the count", list.insert(&b, 2)},
      {"insert before 0", list.insert(&b, -1)},
      {"remove at the count", list.remove(1)},
      {"put at the count", list.put(&b, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0, c.result);
  }
  IUnknown* item = nullptr;
  EXPECT_EQ(0, list.get(1, &item));
  EXPECT_EQ(503u, takeError());
  EXPECT_EQ((std::vector<int>{1}), idsOf(list));
  EXPECT_EQ(0u, b.held());
}

TEST(CInterfaceList, GetIndexAndSort) {
  CTestUnknown a(1), b(2), c(3), absent(9);
  CInterfaceList list;
  for (CTestUnknown* item : {&c, &a, &b}) list.append(item);
  int index = -1;
  EXPECT_EQ(1, list.getIndex(&a, &index));
  EXPECT_EQ(1, index);
  EXPECT_EQ(0, list.getIndex(&absent, &index));
  EXPECT_EQ(3, index);
  EXPECT_EQ(0u, takeError());

  EXPECT_EQ(1, list.sort([](IUnknown** x, IUnknown** y) {
    return static_cast<CTestUnknown*>(*x)->id - static_cast<CTestUnknown*>(*y)->id;
  }));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), idsOf(list));
}

TEST(CInterfaceList, MemoryFailures) {
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, [](void*, size_t) -> void* { return nullptr; }});
  CInterfaceList withoutStorage;
  CInterfaceList alsoWithoutStorage;
  ommSetAllocator({nullptr, nullptr});
  takeError();  // the allocation's own error
  int count = 0;
  EXPECT_EQ(0, withoutStorage.getCount(&count));
  EXPECT_EQ(501u, takeError());
  CTestUnknown a(1);
  EXPECT_EQ(0, withoutStorage.append(&a));
  EXPECT_EQ(501u, takeError());

  CInterfaceList list;
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, [](void*, size_t) -> void* { return nullptr; }});
  EXPECT_EQ(0, list.append(&a));
  ommSetAllocator({nullptr, nullptr});
  EXPECT_EQ(502u, takeError());
  EXPECT_EQ(0u, a.held());
  alsoWithoutStorage = list;  // nothing to copy into: stays without storage
  EXPECT_EQ(0, alsoWithoutStorage.getCount(&count));
  takeError();
}

}  // namespace
