// Items (CItem.h) of item collections over real local catalogs: what a new
// item takes as pending, the permission checks and the permission set,
// validation without the Java bridge, the versioning-fields check, identity
// and reset. Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CItem.h"
#include "CCatalog.h"
#include "CItemCollection.h"
#include "CPermissions.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IRecord.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kNotGranted = 22;
constexpr unsigned kMissingMember = 54;
constexpr unsigned kFieldMissing = 146;

// A permission pack of `entries` entries.
CInterfacePtr<IPack> permissionPack(int entries) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  for (int key = 1; key <= entries; ++key) EXPECT_EQ(kcomSuccess, pack->putLong(unsigned(key), key));
  return pack;
}

// A record of ID `id` with a name, notes and a permission pack of one
// entry, as the catalog stores it.
CInterfacePtr<IRecord> recordWithPermissions(RecordsCatalogScope& scope, int id) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  EXPECT_EQ(kcomSuccess, record->setID(id));
  EXPECT_EQ(kcomSuccess, record->putString(scope.shortID(g_fidRecordName), CXString("given")));
  EXPECT_EQ(kcomSuccess, record->putString(scope.shortID(g_fidNotes), CXString("noted")));
  CInterfacePtr<IPack> pack = permissionPack(1);
  unsigned size = 0;
  const unsigned char* data = nullptr;
  EXPECT_EQ(kcomSuccess, pack->swap(1));
  EXPECT_EQ(kcomSuccess, pack->getSize(&size));
  EXPECT_EQ(kcomSuccess, pack->getPtr(&data));
  EXPECT_EQ(kcomSuccess,
            record->putBinary(kRecordEntryPermissions, const_cast<unsigned char*>(data), int(size)));
  EXPECT_EQ(kcomSuccess, pack->releasePtr());
  return record;
}

CInterfacePtr<CItem> newItem(CItemCollection* collection, IRecord* record, const std::vector<_GUID>& fields) {
  CInterfacePtr<CVelmoraSession> session;
  EXPECT_EQ(1, collection->getVelmoraSession(&session));
  CStdSet<_GUID> given;
  for (const _GUID& field : fields) given.add(field);
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, CItem::newObject(session, collection, given, record, &item)) << takeError();
  return item;
}

// The number of entries of the item's permission set.
unsigned permissionEntries(CItem* item) {
  CPermissions permissions;
  CInterfacePtr<IPack> pack;
  unsigned count = 99;
  EXPECT_EQ(1, item->getPermissions(&permissions)) << takeError();
  EXPECT_EQ(1, permissions.getPack(&pack));
  if (pack) {
    EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  }
  return count;
}

CInterfacePtr<CItem> itemOf(CItemCollection* collection, int id) {
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, collection->getItemByID(id, &item)) << takeError();
  return item;
}

// An item of `collection` over an empty record of ID `id`, as the
// collection of a served catalog makes it.
CInterfacePtr<CItem> itemOver(CItemCollection* collection, int id) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  EXPECT_EQ(kcomSuccess, record->setID(id));
  return newItem(collection, record, {});
}

std::string stringValue(CItem* item, const _GUID& field) {
  CXString value;
  EXPECT_EQ(1, item->getStringValue(field, &value)) << takeError();
  return utf8Of(value);
}

}  // namespace

// The values given with a new record become its pending changes before
// any setter: the loaded record is then an empty one, the values read back
// from the pending one, and nothing is asked of the table. A stored
// record, or a new one given without fields, stays the loaded record.
TEST(Item, ANewItemTakesTheGivenFieldsAsPendingChanges) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> pending =
        newItem(collection, recordWithPermissions(scope, -1), {g_fidRecordName, g_fidNotes});
    ASSERT_TRUE(pending);
    EXPECT_EQ(0u, permissionEntries(pending));
    EXPECT_EQ("given", stringValue(pending, g_fidRecordName));
    EXPECT_EQ("noted", stringValue(pending, g_fidNotes));
    // A pending value wins over a fresh read.
    EXPECT_EQ(1, pending->updateValueFromCatalog(g_fidNotes)) << takeError();
    EXPECT_EQ("noted", stringValue(pending, g_fidNotes));
    EXPECT_EQ(0, scope.tableClient->calls("getRecord"));
    CInterfacePtr<CItem> bare = newItem(collection, recordWithPermissions(scope, -1), {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(1u, permissionEntries(bare));
    CInterfacePtr<CItem> stored = newItem(collection, recordWithPermissions(scope, 7), {g_fidNotes});
    ASSERT_TRUE(stored);
    EXPECT_EQ(1u, permissionEntries(stored));
    int itemID = 0;
    EXPECT_EQ(1, stored->getID(nullptr, &itemID));
    EXPECT_EQ(7, itemID);
  });
}

TEST(Item, AFieldGivenThatTheLayoutLacksFailsTheNewItem) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, collection->getVelmoraSession(&session));
    const _GUID unknown = {0x7C1D9E22, 0x3B4A, 0x4F55, {0x8A, 0x66, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x52}};
    CStdSet<_GUID> fields;
    fields.add(unknown);
    CInterfacePtr<CItem> item;
    EXPECT_EQ(0, CItem::newObject(session, collection, fields, recordWithPermissions(scope, -1), &item));
    EXPECT_EQ(kFieldMissing, takeError());
    EXPECT_FALSE(item);
  });
}

TEST(Item, EveryPermissionIsGrantedOnALocalCatalog) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    for (CInterfacePtr<CItem> item : {itemOf(collection, scope.ids[0]),
                                      newItem(collection, recordWithPermissions(scope, -1), {})}) {
      ASSERT_TRUE(item);
      const std::vector<std::function<int()>> checks = {
          [&] { return item->hasCreatePermission(); },
          [&] { return item->hasModifyPermission(); },
          [&] { return item->hasModifyAssetReferencePermission(); },
          [&] { return item->hasDeletePermission(); },
          [&] { return item->hasModifyPermissionsPermission(); },
          [&] { return item->hasModifyTriggersPermission(); },
          [&] { return item->hasDeleteAssetPermission(); }};
      for (const auto& check : checks) EXPECT_EQ(1, check()) << takeError();
    }
  });
}

// On a served catalog the server's user context decides; a denial names
// the permission, and a new item's permission set needs no right.
TEST(Item, OnAServerADenialRecords22NamingThePermission) {
  withServedCatalog([](ServedLogins& logins, CatalogClientDouble&) { logins.root.context.granted = {"$ModifyItem"}; },
                    [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble&) {
                      CInterfacePtr<CRecordItemCollection> records;
                      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
                      CInterfacePtr<CItem> stored = itemOver(records, 7);
                      CInterfacePtr<CItem> fresh = itemOver(records, -1);
                      ASSERT_TRUE(stored && fresh);
                      EXPECT_EQ(1, stored->hasModifyPermission()) << takeError();
                      EXPECT_EQ(0, stored->hasDeletePermission());
                      EXPECT_EQ("$DeleteItem", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                      CPermissions permissions;
                      ASSERT_EQ(1, permissions.initialize(CXString(), permissionPack(1)));
                      logins.root.context.asked.clear();
                      EXPECT_EQ(1, fresh->setPermissions(&permissions)) << takeError();
                      EXPECT_TRUE(logins.root.context.asked.empty());
                      EXPECT_EQ(0, stored->setPermissions(&permissions));
                      EXPECT_EQ("$ModifyItemPermissions", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                    });
}

// With nothing granted, each check of a served catalog's item is denied
// under its own permission; a new item's modifications are its creation.
TEST(Item, OnAServerEachCheckIsDeniedUnderItsPermissionsName) {
  withServedCatalog([](ServedLogins&, CatalogClientDouble&) {},
                    [](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
                      CInterfacePtr<CRecordItemCollection> records;
                      ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
                      CInterfacePtr<CItem> stored = itemOver(records, 7);
                      CInterfacePtr<CItem> fresh = itemOver(records, -1);
                      ASSERT_TRUE(stored && fresh);
                      const struct {
                        const char* check;
                        int (CItem::*run)();
                        CItem* item;
                        const char* permission;
                      } cases[] = {
                          {"create", &CItem::hasCreatePermission, stored, "$CreateItem"},
                          {"modify", &CItem::hasModifyPermission, stored, "$ModifyItem"},
                          {"modify new", &CItem::hasModifyPermission, fresh, "$CreateItem"},
                          {"asset reference", &CItem::hasModifyAssetReferencePermission, stored,
                           "$ModifyItemAssetReference"},
                          {"asset reference new", &CItem::hasModifyAssetReferencePermission, fresh, "$CreateItem"},
                          {"delete", &CItem::hasDeletePermission, stored, "$DeleteItem"},
                          {"permissions", &CItem::hasModifyPermissionsPermission, stored, "$ModifyItemPermissions"},
                          {"triggers", &CItem::hasModifyTriggersPermission, stored, "$ModifyItemTriggers"},
                          {"delete asset", &CItem::hasDeleteAssetPermission, stored, "$DeleteAssets"},
                      };
                      for (const auto& c : cases) {
                        EXPECT_EQ(0, (c.item->*c.run)()) << c.check;
                        EXPECT_EQ(c.permission, pendingErrorParam()) << c.check;
                        EXPECT_EQ(kNotGranted, takeError()) << c.check;
                      }
                    });
}

// A permission set written through the item waits for the save: reading
// it still gives what the catalog holds.
TEST(Item, SetPermissionsIsPendingAndGetPermissionsReadsTheLoadedRecord) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CPermissions permissions;
    ASSERT_EQ(1, permissions.initialize(CXString(), permissionPack(3)));
    for (int id : {-1, 9}) {
      CInterfacePtr<CItem> item = newItem(collection, recordWithPermissions(scope, id), {});
      ASSERT_TRUE(item);
      EXPECT_EQ(1, item->setPermissions(&permissions)) << takeError();
      EXPECT_EQ(1u, permissionEntries(item));
    }
    CInterfacePtr<IPack> unchanged;
    ASSERT_EQ(1, permissions.getPack(&unchanged));
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, unchanged->countItems(&count));
    EXPECT_EQ(3u, count);
  });
}

TEST(Item, ValidationWithoutTheJavaBridgePasses) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = itemOf(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    CStdSet<_GUID> fields;
    fields.add(g_fidRecordName);
    CStdMap<_GUID, CXString> errors;
    EXPECT_EQ(1, item->validate(fields, &errors)) << takeError();
    EXPECT_EQ(0u, errors.size());
    _GUID handler = {};
    EXPECT_EQ(0, item->supportsMetadataWriteback(&handler));
  });
}

// The check-out location field is what versioning needs; the error names
// the field as users read it.
TEST(Item, VersioningNeedsTheCheckOutLocationField) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> records = scope.newCollection();
    ASSERT_TRUE(records);
    EXPECT_EQ(0, checkVersioningFields(records));
    const std::string name = pendingErrorParam();
    EXPECT_EQ(kFieldMissing, takeError());
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(std::string::npos, name.find('{'));
    addEngineField(engineTable(scope.client), g_fidCheckoutLocation);
    EXPECT_EQ(1, checkVersioningFields(records)) << takeError();
  });
}

TEST(Item, IdentityFollowsTheCollectionObjectAndTheItemID) {
  inChildProcess([] {
    RecordsCatalogScope scope(2);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    CInterfacePtr<CItemCollection> other = scope.newCollection();
    ASSERT_TRUE(collection && other);
    CInterfacePtr<CItem> first = itemOf(collection, scope.ids[0]);
    CInterfacePtr<CItem> again = itemOf(collection, scope.ids[0]);
    CInterfacePtr<CItem> second = itemOf(collection, scope.ids[1]);
    CInterfacePtr<CItem> elsewhere = itemOf(other, scope.ids[0]);
    ASSERT_TRUE(first && again && second && elsewhere);
    EXPECT_NE(static_cast<CItem*>(first), static_cast<CItem*>(again));
    EXPECT_EQ(1, first->equals(again));
    EXPECT_EQ(first->hashCode(), again->hashCode());
    EXPECT_EQ(0, first->equals(second));
    EXPECT_EQ(0, first->equals(elsewhere));
  });
}

TEST(Item, AfterResetTheMembersAreGoneButTheIDsAnswer) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = itemOf(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    item->reset();
    CInterfacePtr<CItemCollection> parent;
    EXPECT_EQ(0, item->getParent(&parent));
    EXPECT_EQ(kMissingMember, takeError());
    CInterfacePtr<CVelmoraSession> session;
    EXPECT_EQ(0, item->getVelmoraSession(&session));
    EXPECT_EQ(kMissingMember, takeError());
    int catalogID = -7, itemID = -7;
    EXPECT_EQ(1, item->getID(&catalogID, &itemID));
    EXPECT_EQ(scope.ids[0], itemID);
    EXPECT_NE(-1, catalogID);
  });
}

// The fields an item read are handed to the collection on reset: one read
// there keeps a field wanted that 49 updates omitting it have aged; one
// read elsewhere is the 50th omission that drops it.
TEST(Item, ResetHandsTheFieldsItUsedToTheCollection) {
  for (const bool readsNotes : {true, false}) {
    inChildProcess([readsNotes] {
      RecordsCatalogScope scope(3);
      CInterfacePtr<CItemCollection> collection = scope.newCollection();
      ASSERT_TRUE(collection);
      CInterfacePtr<CItem> item = itemOf(collection, scope.ids[0]);
      ASSERT_TRUE(item);
      int has = 0;
      ASSERT_EQ(1, item->hasValue(g_fidNotes, &has)) << takeError();
      CInterfacePtr<CItem> other = itemOf(collection, scope.ids[1]);
      ASSERT_TRUE(other);
      ASSERT_EQ(1, other->hasValue(g_fidRecordName, &has)) << takeError();
      CStdSet<_GUID> named;
      named.add(g_fidRecordName);
      for (int call = 0; call < 49; ++call) ASSERT_EQ(1, collection->updateWantedFields(named));
      ASSERT_TRUE(wanted(collection, scope.ids[2], g_fidNotes));
      (readsNotes ? item : other)->reset();
      EXPECT_EQ(readsNotes, wanted(collection, scope.ids[2], g_fidNotes));
      EXPECT_TRUE(wanted(collection, scope.ids[2], g_fidRecordName));
    });
  }
}

// A record collection's new items are record items, never stored yet.
TEST(Item, ARecordCollectionCreatesRecordItems) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> records = scope.newCollection("AssetRecords", true);
    ASSERT_TRUE(records);
    CInterfacePtr<CItem> item;
    EXPECT_EQ(1, records->createItem(CXString(), &item)) << takeError();
    EXPECT_NE(nullptr, dynamic_cast<CRecordItem*>(static_cast<CItem*>(item)));
    int id = 0;
    EXPECT_EQ(1, item->getID(nullptr, &id));
    EXPECT_EQ(-1, id);
  });
}
