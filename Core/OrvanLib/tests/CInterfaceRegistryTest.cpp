#include "CInterfaceRegistry.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestErrors.h"
#include "TestUnknown.h"
#include "runtime/ommMemoryInternal.h"

namespace {

std::vector<int> idsOf(const CInterfaceRegistryItems& items) {
  std::vector<int> ids;
  for (unsigned i = 0; i < items.getCount(); ++i) ids.push_back(static_cast<CTestUnknown*>(items.peekItem(i))->id);
  return ids;
}

std::vector<int> snapshot(CInterfaceRegistry& registry) {
  CInterfaceRegistryItems items;
  EXPECT_EQ(1, registry.getItems(&items));
  return idsOf(items);
}

TEST(CInterfaceRegistry, KeepsTheOrderOfRegistration) {
  CTestUnknown a(1), b(2), c(3);
  {
    CInterfaceRegistry registry;
    for (CTestUnknown* item : {&b, &a, &c}) EXPECT_EQ(1, registry.append(item));
    EXPECT_EQ(3u, registry.countItems());
    EXPECT_EQ((std::vector<int>{2, 1, 3}), snapshot(registry));
    EXPECT_EQ(1u, a.held());

    EXPECT_EQ(1, registry.remove(&b));  // the first
    EXPECT_EQ((std::vector<int>{1, 3}), snapshot(registry));
    EXPECT_EQ(0u, b.held());
    EXPECT_EQ(0, registry.remove(&b));
    EXPECT_EQ(1, registry.remove(&c));  // the last
    EXPECT_EQ(1, registry.append(&b));
    EXPECT_EQ((std::vector<int>{1, 2}), snapshot(registry));
  }
  EXPECT_EQ(0u, a.held());
  EXPECT_EQ(0u, b.held());
}

TEST(CInterfaceRegistry, RefusesAPointerRegisteredAlready) {
  CTestUnknown a(1), b(2);
  CInterfaceRegistry registry;
  registry.append(&a);
  registry.append(&b);
  EXPECT_EQ(0, registry.append(&a));
  EXPECT_EQ(1u, a.held());
  EXPECT_EQ((std::vector<int>{1, 2}), snapshot(registry));
  registry.remove(&a);
  EXPECT_EQ((std::vector<int>{2}), snapshot(registry));
  EXPECT_EQ(0u, a.held());
}

TEST(CInterfaceRegistry, ListenersMayUnregisterWhileTheyAreNotified) {
  CTestUnknown a(1), b(2), c(3);
  CInterfaceRegistry registry;
  for (CTestUnknown* item : {&a, &b, &c}) registry.append(item);
  CInterfaceRegistryItems items;
  ASSERT_EQ(1, registry.getItems(&items));
  std::vector<int> notified;
  for (unsigned i = 0; i < items.getCount(); ++i) {
    auto* listener = static_cast<CTestUnknown*>(items.peekItem(i));
    notified.push_back(listener->id);
    registry.remove(listener);
    if (listener == &a) registry.remove(&c);  // and another one
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3}), notified);  // the snapshot holds them all
  EXPECT_EQ(0u, registry.countItems());
  EXPECT_EQ(1u, c.held());
  items.setItems(nullptr, 0);
  EXPECT_EQ(0u, c.held());
}

TEST(CInterfaceRegistry, ASnapshotThatCannotBeMadeLeavesTheOldOne) {
  CTestUnknown a(1), b(2);
  CInterfaceRegistry registry;
  registry.append(&a);
  CInterfaceRegistryItems items;
  ASSERT_EQ(1, registry.getItems(&items));
  registry.append(&b);
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, nullptr});
  EXPECT_EQ(0, registry.getItems(&items));
  ommSetAllocator({nullptr, nullptr});
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ((std::vector<int>{1}), idsOf(items));
}

}  // namespace
