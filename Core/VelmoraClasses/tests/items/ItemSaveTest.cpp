// Saving items (CItem.h) over a real local catalog whose table client
// counts its calls: what is written, what is skipped, the modification
// stamp, a refused write, and the reverse cross-references of linked items.
// Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IRecord.h"
#include "ITable.h"
#include "items/ItemSaveTestSupport.h"
#include "items/ReverseLinkBatch.h"
#include "TestErrors.h"

namespace {

unsigned stampOf(RecordsCatalogScope& scope, int id) {
  unsigned date = 0;
  CInterfacePtr<IRecord> record = engineRecord(scope, id);
  if (record) record->getDate(scope.shortID(g_fidRecordModificationDate), &date);
  return date;
}

}  // namespace

TEST(ItemSave, NothingSetWritesNothing) {
  inChildProcess([] {
    SaveScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const unsigned stamp = stampOf(scope, scope.ids[0]);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(0, scope.tableClient->calls("updateRecord"));
    EXPECT_EQ(0, scope.tableClient->calls("addRecord"));
    EXPECT_EQ(stamp, stampOf(scope, scope.ids[0]));

    CInterfacePtr<CItem> added = unsavedItem(collection);
    ASSERT_TRUE(added);
    EXPECT_EQ(1, added->save()) << takeError();
    EXPECT_EQ(1, scope.tableClient->calls("addRecord"));
    int id = -1;
    EXPECT_EQ(1, added->getID(nullptr, &id));
    EXPECT_GT(id, 0);
    EXPECT_NE(0u, stampOf(scope, id));
    int named = 1;
    EXPECT_EQ(kcomSuccess, engineRecord(scope, id)->hasFieldEntry(scope.shortID(g_fidRecordName), &named));
    EXPECT_EQ(0, named);
    int has = 1;
    EXPECT_EQ(1, collection->hasItem(id, &has));
    EXPECT_EQ(1, has);
  });
}

// An unchanged value is not sent; a string so set is still reported when
// another field changed. The automatic stamp is never reported, a NaN is
// always written and a caller's date is kept.
TEST(ItemSave, OnlyChangedValuesAreWrittenAndReported) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->setStringValue(g_fidRecordName, CXString("0")));
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(0, scope.tableClient->calls("updateRecord"));

    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("changed")));
    CStdSet<_GUID> modified;
    EXPECT_EQ(1, item->setDateValue(g_fidRecordModificationDate, 1234u)) << takeError();
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(1, scope.tableClient->calls("updateRecord"));
    CInterfacePtr<IRecord> stored = engineRecord(scope, scope.ids[0]);
    CXString notes;
    EXPECT_EQ(kcomSuccess, stored->getString(scope.shortID(g_fidNotes), &notes));
    EXPECT_STREQ("changed", notes.getCharBuf());
    EXPECT_EQ(1234u, stampOf(scope, scope.ids[0]));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(1, item->setRealValue(g_fidWidth, nan));
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(1, item->setRealValue(g_fidWidth, nan));
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(3, scope.tableClient->calls("updateRecord"));
    EXPECT_NE(1234u, stampOf(scope, scope.ids[0]));

    // The fields reported by the write itself (one thread: the lock
    // save_locked expects is not contended).
    EXPECT_EQ(1, item->setStringValue(g_fidRecordName, CXString("0")));
    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("again")));
    EXPECT_EQ(1, item->save_locked(&modified)) << takeError();
    EXPECT_EQ(1, modified.contains(g_fidRecordName));
    EXPECT_EQ(1, modified.contains(g_fidNotes));
    EXPECT_EQ(0, modified.contains(g_fidRecordModificationDate));
  });
}

// A refused update keeps the values pending: they still read back, and the
// next save sends them again.
TEST(ItemSave, ARefusedWriteKeepsThePendingValues) {
  inChildProcess([] {
    OneItem scope;
    CItem* const item = scope.item;
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("kept")));
    // Every field the save reads is loaded before the record goes.
    int has = 0;
    for (const _GUID* field : {&g_fidContainerAssets, &g_fidContainedAssets, &g_fidRecordName, &g_fidAssetName})
      EXPECT_EQ(1, item->hasValue(*field, &has)) << takeError();
    EXPECT_EQ(kcomSuccess, engineTable(scope.client)->deleteRecord(scope.ids[0])) << takeError();
    EXPECT_EQ(0, item->save());
    EXPECT_NE(0u, takeError());
    CXString notes;
    EXPECT_EQ(1, item->getStringValue(g_fidNotes, &notes)) << takeError();
    EXPECT_STREQ("kept", notes.getCharBuf());
    EXPECT_EQ(0, item->save());
    uerResetError();
    EXPECT_EQ(2, scope.tableClient->calls("updateRecord"));
  });
}

// Linking B into A's contained list links A into B's container list; B is
// saved once and A is not saved again. Emptying the list clears B's field;
// a record deleted meanwhile is skipped.
TEST(ItemSave, LinkedItemsFollowTheContainedList) {
  inChildProcess([] {
    SaveScope scope(3);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int a = scope.ids[0], b = scope.ids[1], c = scope.ids[2];
    CInterfacePtr<CItem> itemA = storedItem(collection, a);
    ASSERT_TRUE(itemA);
    EXPECT_EQ(1, link(itemA, g_fidContainedAssets, {b, c})) << takeError();
    EXPECT_EQ(1, itemA->save(CXString(), true, collection)) << takeError();
    EXPECT_EQ(3, scope.tableClient->calls("updateRecord"));
    EXPECT_EQ((std::vector<int>{a}), idsUnder(storedItem(collection, b), g_fidContainerAssets));
    EXPECT_EQ((std::vector<int>{a}), idsUnder(storedItem(collection, c), g_fidContainerAssets));
    CInterfacePtr<IRecord> storedB = engineRecord(scope, b);
    int has = 0;
    EXPECT_EQ(kcomSuccess, storedB->hasFieldEntry(scope.shortID(g_fidContainerAssets), &has));
    EXPECT_EQ(1, has);

    EXPECT_EQ(kcomSuccess, engineTable(scope.client)->deleteRecord(c)) << takeError();
    EXPECT_EQ(1, link(itemA, g_fidContainedAssets, {})) << takeError();
    EXPECT_EQ(1, itemA->save(CXString(), true, collection)) << takeError();
    EXPECT_EQ(5, scope.tableClient->calls("updateRecord"));
    has = 1;
    EXPECT_EQ(1, storedItem(collection, b)->hasValue(g_fidContainerAssets, &has)) << takeError();
    EXPECT_EQ(0, has);
  });
}

// The reverse lists follow item by item: when the second of three linked
// items cannot be saved, the first stays linked and the third is not
// touched, and the save reports the failure.
TEST(ItemSave, AFailingLinkedSaveStopsTheUpkeepThere) {
  inChildProcess([] {
    SaveScope scope(4);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    const int a = scope.ids[0], b = scope.ids[1], c = scope.ids[2], d = scope.ids[3];
    scope.tableClient->refusedUpdates = {c};
    CInterfacePtr<CItem> itemA = storedItem(collection, a);
    ASSERT_TRUE(itemA);
    EXPECT_EQ(1, link(itemA, g_fidContainedAssets, {b, c, d})) << takeError();
    EXPECT_EQ(0, itemA->save(CXString(), true, collection));
    EXPECT_EQ(28u, takeError());
    EXPECT_EQ((std::vector<int>{a}), idsUnder(storedItem(collection, b), g_fidContainerAssets));
    int has = 1;
    CInterfacePtr<IRecord> storedD = engineRecord(scope, d);
    EXPECT_EQ(kcomSuccess, storedD->hasFieldEntry(scope.shortID(g_fidContainerAssets), &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(3, scope.tableClient->calls("updateRecord"));
  });
}

// A container, the first of four stored records, whose members the other
// three become.
struct ContainerScope {
  SaveScope scope{4};
  CInterfacePtr<CItemCollection> collection = scope.newCollection();
  const int container = scope.ids[0];
  const std::vector<int> members{scope.ids.begin() + 1, scope.ids.end()};

  // Links `member` to the container and saves it.
  void linkMember(int member) {
    CInterfacePtr<CItem> item = storedItem(collection, member);
    ASSERT_TRUE(item);
    EXPECT_EQ(1, link(item, g_fidContainerAssets, {container}) && item->save(CXString(), true, collection))
        << takeError();
  }
  // The members the stored container lists.
  std::vector<int> listed() {
    return idsUnder(storedItem(scope.newCollection(), container), g_fidContainedAssets);
  }
};

// Under a reverse link batch the members' saves leave their container
// alone until the flush, which gives it all of them, in order; a container
// deleted meanwhile is skipped.
TEST(ItemSave, ABatchLinksTheContainerToAllItsMembersAtTheFlush) {
  inChildProcess([] {
    ContainerScope scope;
    ASSERT_TRUE(scope.collection);
    const auto containerListed = [&] {
      int has = 0;
      engineRecord(scope.scope, scope.container)->hasFieldEntry(scope.scope.shortID(g_fidContainedAssets), &has);
      return has;
    };
    {
      CReverseLinkBatch batch;
      for (int member : scope.members) ASSERT_NO_FATAL_FAILURE(scope.linkMember(member));
      EXPECT_EQ(0, containerListed());
      EXPECT_EQ(1, batch.flush()) << takeError();
    }
    EXPECT_EQ(1, containerListed());
    EXPECT_EQ(scope.members, scope.listed());

    CReverseLinkBatch batch;
    CInterfacePtr<CItem> last = storedItem(scope.collection, scope.members.back());
    EXPECT_EQ(1, link(last, g_fidContainerAssets, {}) && last->save(CXString(), true, scope.collection))
        << takeError();
    EXPECT_EQ(kcomSuccess, engineTable(scope.scope.client)->deleteRecord(scope.container)) << takeError();
    EXPECT_EQ(1, batch.flush()) << takeError();
    EXPECT_EQ(std::vector<int>{},
              idsUnder(storedItem(scope.scope.newCollection(), scope.members.back()), g_fidContainerAssets));
  });
}

// Batches that hand on their changes save a container once no batch
// changes it any more, with every member it got meanwhile; what is still
// handed on in the end is saved by flushHeld.
TEST(ItemSave, HandedOnChangesAreSavedOnceABatchLeavesTheContainerAlone) {
  inChildProcess([] {
    ContainerScope scope;
    ASSERT_TRUE(scope.collection);
    CReverseLinkBatch::tHeld held;
    const auto batchLinking = [&](std::vector<int> members) {
      CReverseLinkBatch batch(&held);
      for (int member : members) ASSERT_NO_FATAL_FAILURE(scope.linkMember(member));
      EXPECT_EQ(1, batch.flushSettled()) << takeError();
    };
    const std::vector<int>& members = scope.members;
    batchLinking({members[0]});
    batchLinking({members[1]});
    EXPECT_EQ(std::vector<int>{}, scope.listed()) << "its members may still come";
    batchLinking({});
    EXPECT_EQ((std::vector<int>{members[0], members[1]}), scope.listed());
    EXPECT_TRUE(held.isEmpty());

    batchLinking({members[2]});
    EXPECT_FALSE(held.isEmpty());
    EXPECT_EQ(1, CReverseLinkBatch::flushHeld(&held)) << takeError();
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(members, scope.listed());
  });
}

// Two empty lists have nothing to bring in line: no item is read.
TEST(ItemSave, TwoEmptyListsReadNothing) {
  inChildProcess([] {
    OneItem scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<CAssetXRefFieldValue> before, after;
    ASSERT_EQ(1, CAssetXRefFieldValue::newObject(&before));
    ASSERT_EQ(1, CAssetXRefFieldValue::newObject(&after));
    const int tableCalls = scope.tableClient->allCalls();
    const int collectionCalls = scope.collectionClient->allCalls();
    EXPECT_EQ(1, scope.item->updateAssetXRefs(CXString(), scope.collection, scope.ids[0], CXString("0"), before, after,
                                              g_fidContainerAssets))
        << takeError();
    EXPECT_EQ(tableCalls, scope.tableClient->allCalls());
    EXPECT_EQ(collectionCalls, scope.collectionClient->allCalls());
  });
}
