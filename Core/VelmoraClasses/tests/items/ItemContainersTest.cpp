// Container links of items (CItem.h) over a real local catalog: the items
// reached through the Contains relation, cycles, records gone meanwhile,
// and the repair walk after a changed asset reference. Each case runs in a
// child process with a started library.

#include <gtest/gtest.h>

#include <vector>

#include "CAssetReference.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "ITable.h"
#include "items/ItemSaveTestSupport.h"
#include "TestErrors.h"

namespace {

// Saves the contained list of each (item, parts) pair through `collection`.
void contain(CItemCollection* collection, const std::vector<std::pair<int, std::vector<int>>>& lists) {
  for (const auto& [id, parts] : lists) {
    CInterfacePtr<CItem> item = storedItem(collection, id);
    ASSERT_TRUE(item);
    ASSERT_EQ(1, link(item, g_fidContainedAssets, parts)) << takeError();
    ASSERT_EQ(1, item->save(CXString(), true, collection)) << takeError();
  }
}

std::vector<int> containedFrom(CItemCollection* collection, int id, const _GUID& field = g_fidContainedAssets) {
  CStdSet<int> ids;
  ids.add(-7);
  CInterfacePtr<CItem> item = storedItem(collection, id);
  EXPECT_EQ(1, item->getAllContainedItemIDs(field, &ids)) << takeError();
  return vectorOf(ids);
}

}  // namespace

// Parts of parts are collected; a cycle ends and lists the start item; a
// record gone meanwhile stays listed but is not followed.
TEST(ItemContainers, AllContainedItemsAtAnyDepth) {
  inChildProcess([] {
    SaveScope scope(6);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const std::vector<int>& ids = scope.ids;
    const int a = ids[0], b = ids[1], c = ids[2], d = ids[3], e = ids[4], f = ids[5];
    contain(collection, {{a, {b}}, {b, {c}}, {d, {e}}, {e, {d}}, {f, {e, c}}, {c, {a}}});
    EXPECT_EQ((std::vector<int>{a, b, c}), containedFrom(collection, a));
    EXPECT_EQ((std::vector<int>{d, e}), containedFrom(collection, d));

    // c leads back to a; once c's record is gone, f lists it without
    // following it, and still reaches d and e through e.
    ASSERT_EQ(kcomSuccess, engineTable(scope.client)->deleteRecord(c)) << takeError();
    EXPECT_EQ((std::vector<int>{c, d, e}), containedFrom(collection, f));
    EXPECT_EQ(0u, takeError());
  });
}

// A field the layout lacks, or an item without parts, gives nothing and
// succeeds.
TEST(ItemContainers, NoFieldOrNoPartsGiveNothing) {
  inChildProcess([] {
    OneItem scope;
    ASSERT_TRUE(scope.item);
    const _GUID unknown = {0x105C0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(std::vector<int>{}, containedFrom(scope.collection, scope.ids[0], unknown));
    EXPECT_EQ(std::vector<int>{}, containedFrom(scope.collection, scope.ids[0]));
    CItem* const item = scope.item;
    CAssetReference* stored = nullptr;
    CAssetReference* current = nullptr;
    EXPECT_EQ(1, item->getAssetReferenceValues_locked(unknown, CXString(), &stored, &current)) << takeError();
    EXPECT_EQ(nullptr, stored);
    EXPECT_EQ(nullptr, current);
  });
}

// The contained lists are client data: a cycle of parts ends the repair
// walk instead of recursing until the stack runs out. Parts whose
// reference cannot be read are walked without being written.
TEST(ItemContainers, TheRepairWalkEndsOnACycle) {
  inChildProcess([] {
    SaveScope scope(3);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int a = scope.ids[0], b = scope.ids[1], c = scope.ids[2];
    contain(collection, {{a, {b}}, {b, {c}}, {c, {a, b}}});
    const int updates = scope.tableClient->calls("updateRecord");
    CInterfacePtr<CItem> item = storedItem(collection, a);
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->updateContainedChildsAndParents_locked(item, 0, nullptr, nullptr, nullptr)) << takeError();
    EXPECT_EQ(1, item->updateContainedChildsAndParents_locked(item, 0, nullptr, nullptr, collection))
        << takeError();
    uerResetError();
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord"));
    // Unlinking from containers compares both references: without them
    // the call is refused before any walk.
    EXPECT_EQ(0, item->updateContainedChildsAndParents_locked(item, 1, nullptr, nullptr, collection));
    EXPECT_EQ(2u, takeError());
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord"));
  });
}
