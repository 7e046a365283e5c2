// The contained-asset bookkeeping of a cataloging run: virtual item IDs and
// their mappings, and the links of an updated container to the records no
// longer inside it, over a real local catalog (each such case in a child
// process with a started library).

#include "AXRManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "items/ItemSaveTestSupport.h"

namespace {

struct tMapped {
  int recordID = 0;
  std::string name;
  bool hasReference = false;
};

tMapped mappedOf(CAXRManager& manager, int id) {
  tMapped mapped;
  CXString name;
  CAssetReference* reference = nullptr;
  EXPECT_EQ(1, manager.getMappedItemInfo(id, &mapped.recordID, &name, &reference));
  mapped.name = name.getUTF8String();
  mapped.hasReference = reference != nullptr;
  if (reference) reference->Release();
  return mapped;
}

}  // namespace

// IDs count down from -1000; a fresh one stands for itself without name or
// reference until it is mapped, and is gone once deleted.
TEST(AXRManager, VirtualItemIDsStandForThemselvesUntilMapped) {
  CAXRManager manager;
  std::vector<int> ids(3);
  for (int& id : ids) ASSERT_EQ(1, manager.createVirtualItemID(&id));
  EXPECT_EQ((std::vector<int>{-1000, -1001, -1002}), ids);
  int has = 0;
  ASSERT_EQ(1, manager.hasMapping(-1001, &has));
  EXPECT_EQ(1, has);
  const tMapped fresh = mappedOf(manager, -1001);
  EXPECT_EQ(-1001, fresh.recordID);
  EXPECT_EQ("", fresh.name);
  EXPECT_FALSE(fresh.hasReference);

  ASSERT_EQ(1, manager.deleteVirtualItemID(-1001));
  ASSERT_EQ(1, manager.hasMapping(-1001, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(0, manager.getMappedItemInfo(-1001, nullptr, nullptr, nullptr));
  // Told that its asset contains nothing, a deleted ID stays deleted.
  ASSERT_EQ(1, manager.setHostsNoAssets(-1001));
  ASSERT_EQ(1, manager.hasMapping(-1001, &has));
  EXPECT_EQ(0, has);
  ASSERT_EQ(1, manager.hasMapping(-1000, &has));
  EXPECT_EQ(1, has);
}

// The stored record's ID and its asset name, or its record name when the
// asset name is empty.
TEST(AXRManager, MappingTakesTheAssetNameElseTheRecordName) {
  inChildProcess([] {
    struct tCase {
      const char* assetName;
      const char* recordName;
      const char* expected;
    };
    for (const tCase& c : {tCase{"", "Harbour", "Harbour"}, tCase{"harbour.tif", "Harbour", "harbour.tif"}}) {
      SCOPED_TRACE(c.assetName);
      OneItem scope;
      ASSERT_TRUE(scope.item);
      ASSERT_EQ(1, scope.item->setStringValue(g_fidAssetName, CXString(c.assetName))) << takeError();
      ASSERT_EQ(1, scope.item->setStringValue(g_fidRecordName, CXString(c.recordName))) << takeError();
      ASSERT_EQ(1, scope.item->save(CXString(), true, scope.collection)) << takeError();
      CAXRManager manager;
      int id = 0;
      ASSERT_EQ(1, manager.createVirtualItemID(&id));
      ASSERT_EQ(1, manager.setMappedItem(id, scope.item)) << takeError();
      const tMapped mapped = mappedOf(manager, id);
      EXPECT_EQ(scope.ids[0], mapped.recordID);
      EXPECT_EQ(c.expected, mapped.name);
      EXPECT_FALSE(mapped.hasReference);
    }
  });
}

// A container that held two records and saw only the first again during
// its update loses its link to the second at the end of the run; what was
// never remembered, and record -1, change nothing.
TEST(AXRManager, RecordsNotSeenAgainLoseTheirContainerLink) {
  inChildProcess([] {
    SaveScope scope(3);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int container = scope.ids[0], kept = scope.ids[1], gone = scope.ids[2];
    {
      CInterfacePtr<CItem> item = storedItem(collection, container);
      ASSERT_EQ(1, link(item, g_fidContainedAssets, {kept, gone})) << takeError();
      ASSERT_EQ(1, item->save(CXString(), true, collection)) << takeError();
    }
    CAXRManager manager;
    ASSERT_EQ(1, manager.buildReferencedItemList(storedItem(collection, container))) << takeError();
    EXPECT_EQ(1, manager.removeReferencedItem(gone, kept));
    EXPECT_EQ(1, manager.removeReferencedItem(container, -1));
    EXPECT_EQ(1, manager.removeReferencedItem(container, kept));
    ASSERT_EQ(1, manager.removeNoLongerContainedItems(collection, CXString())) << takeError();

    CInterfacePtr<CItemCollection> reread = scope.newCollection();
    EXPECT_EQ(std::vector<int>{kept}, idsUnder(storedItem(reread, container), g_fidContainedAssets));
    EXPECT_EQ(std::vector<int>{container}, idsUnder(storedItem(reread, kept), g_fidContainerAssets));
    EXPECT_EQ(std::vector<int>{}, idsUnder(storedItem(reread, gone), g_fidContainerAssets));
  });
}
