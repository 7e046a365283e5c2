// Carrying item values out to the asset's metadata (CItem.h) over a real
// local catalog: when a save rewrites the asset, and when a delete asks the
// asset-store manager's metadata bridges to forget the record. Each case
// runs in a child process with a started library.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "items/ItemSaveTestSupport.h"
#include "TestErrors.h"

namespace {

// An item that records the asset rewrites asked of it instead of doing
// them.
class WriteBackItem : public CItem {
 public:
  struct Update {
    std::string set;
    int writeIntoAsset;
    bool allFields;
  };

  static CInterfacePtr<WriteBackItem> over(RecordsCatalogScope& scope, CItemCollection* collection, int id) {
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<WriteBackItem> item;
    EXPECT_EQ(1, collection->getVelmoraSession(&session));
    EXPECT_EQ(
        1, handOutInitialized(new WriteBackItem, session, collection, CStdSet<_GUID>(), engineRecord(scope, id), &item))
        << takeError();
    return item;
  }

  int updateAsset_locked(const CXString& set, int writeIntoAsset, const CStdSet<_GUID>* fields) override {
    updates.push_back({set.getUTF8String(), writeIntoAsset, fields == nullptr});
    return 1;
  }

  std::vector<Update> updates;

 private:
  WriteBackItem() : CObjectHeap("Item") {}
};

// Gives the records table's notes field the link-on-save flag among its
// default ones, as the catalog's administrator would.
void linkNotesOnSave(RecordsCatalogScope& scope) {
  CInterfacePtr<ITable> table = engineTable(scope.client);
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IPack> additional;
  const unsigned id = scope.shortID(g_fidNotes);
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(id, &additional)) << takeError();
  ASSERT_EQ(kcomSuccess, additional->putLong("fFlg"_4cc, kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate |
                                                             kFieldFlagLinkAllMatching | kFieldFlagLinkOnSave));
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, additional)) << takeError();
}

int setAssetReference(CItem* item) {
  unsigned char bytes[] = {1, 2, 3};
  return item->setBinaryValue(g_fidAssetReference, bytes, sizeof bytes);
}

struct tWriteBackCase {
  const char* name;
  int mode;
  bool assetReference;
  const _GUID* changed;
  bool rewritten;
};

}  // namespace

// The asset is rewritten, from all fields and into the asset itself, only
// when the set writes metadata, the item has an asset reference and a
// changed field is linked for saving.
TEST(ItemMetadata, TheSaveRewritesTheAssetOnlyForALinkedChange) {
  const std::vector<tWriteBackCase> cases = {
      {"mode 0", 0, true, &g_fidNotes, false},
      {"no asset reference", 1, false, &g_fidNotes, false},
      {"no linked field changed", 1, true, &g_fidRecordName, false},
      {"linked field changed", 1, true, &g_fidNotes, true},
  };
  for (const tWriteBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    inChildProcess([&c] {
      SaveScope scope(1, c.mode);
      linkNotesOnSave(scope);
      CInterfacePtr<CItemCollection> collection = scope.newCollection();
      ASSERT_TRUE(collection);
      CInterfacePtr<WriteBackItem> item = WriteBackItem::over(scope, collection, scope.ids[0]);
      ASSERT_TRUE(item);
      if (c.assetReference) {
        EXPECT_EQ(1, setAssetReference(item)) << takeError();
        EXPECT_EQ(1, item->save()) << takeError();
      }
      EXPECT_EQ(1, item->setStringValue(*c.changed, CXString("changed")));
      EXPECT_EQ(1, item->save()) << takeError();
      ASSERT_EQ(c.rewritten ? 1u : 0u, item->updates.size());
      if (!c.rewritten) return;
      EXPECT_EQ("Standard", item->updates[0].set);
      EXPECT_EQ(1, item->updates[0].writeIntoAsset);
      EXPECT_TRUE(item->updates[0].allFields);
    });
  }
}

// A changed field the layout does not know ends the decision with 0 and
// no rewrite; the rewrite that is not built yet leaves no error behind.
TEST(ItemMetadata, AnUnknownChangedFieldFailsTheDecisionAndTheRewriteIsSilent) {
  inChildProcess([] {
    SaveScope scope(1, 1);
    linkNotesOnSave(scope);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<WriteBackItem> recording = WriteBackItem::over(scope, collection, scope.ids[0]);
    ASSERT_TRUE(recording);
    EXPECT_EQ(1, setAssetReference(recording)) << takeError();
    const _GUID unknown = {0x5EC0DE00, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};
    CStdSet<_GUID> changed;
    ASSERT_EQ(1, changed.add(unknown));
    EXPECT_EQ(0, recording->saveMetadata_locked(changed, CXString("Standard")));
    uerResetError();
    EXPECT_TRUE(recording->updates.empty());

    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(1, setAssetReference(item)) << takeError();
    EXPECT_EQ(1, item->setStringValue(g_fidNotes, CXString("changed")));
    EXPECT_EQ(1, item->save()) << takeError();
    EXPECT_EQ(0u, takeError());
  });
}

namespace {

const _GUID kBridgeID = {0xB41D6E00, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

struct tRemovalCase {
  const char* name;
  int mode;
  bool active;
  bool answersMetadata2;
  bool walked;
};

}  // namespace

// The removal succeeds whatever it finds: with mode 0 it does not look for
// bridges; otherwise it walks the modules for an active one answering
// IAssetMetadata2, and what it asks of the asset reference leaves no error
// and no module held.
TEST(ItemMetadata, TheRemovalLooksForAnActiveBridgeAndNeverFails) {
  const std::vector<tRemovalCase> cases = {
      {"mode 0", 0, true, true, false},
      {"no active bridge", 1, false, true, true},
      {"active module without IAssetMetadata2", 1, true, false, true},
      {"active bridge", 1, true, true, true},
      {"active bridge, interactive mode", 2, true, true, true},
  };
  for (const tRemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    inChildProcess([&c] {
      OneItem scope(c.mode);
      PlugInModuleDouble bridge(&scope.managers.events);
      bridge.removesRecordReferences = c.answersMetadata2;
      scope.managers.manager.modules.add(kBridgeID, &bridge);
      if (c.active) scope.managers.manager.activeBridges.push_back(kBridgeID);
      ASSERT_TRUE(scope.item);
      EXPECT_EQ(1, setAssetReference(scope.item)) << takeError();
      EXPECT_EQ(1, scope.item->save()) << takeError();
      EXPECT_EQ(1, scope.item->removeMetadata_locked()) << takeError();
      EXPECT_EQ(0u, takeError());
      const tEnvEvents& events = scope.managers.events;
      EXPECT_EQ(c.walked, std::count(events.begin(), events.end(), "count modules") == 1);
      EXPECT_EQ(0u, bridge.held());
    });
  }
}
