// Every fire operation of every channel reaches its own interface slot with
// its arguments in order: the twelve listener families through their
// adapters with recording callbacks, the engine's three channels through
// recording listeners.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ActivityListener.h"
#include "CatalogConnectionsListener.h"
#include "CatalogPropertiesListener.h"
#include "CatalogingListener.h"
#include "CategoriesListener.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "ItemListener.h"
#include "StringListTableListener.h"
#include "TableItemsListener.h"
#include "TableLayoutListener.h"
#include "TestUnknown.h"
#include "UpdateSourceIdle.h"
#include "UpdateSourceTableRecordsInternal.h"
#include "UpdateSourceTableRecordsInternal2.h"
#include "UpdateSourceUserManagement.h"
#include "UserManagementListener.h"

namespace {

// What the recorders saw: one line per event, its name and its arguments.
std::vector<std::string> gLog;
// Arguments that must arrive as the very object the firing side passed
// (references and pointers) are shown by these names.
std::map<const void*, std::string> gNamed;
long long gSource = 0;

std::string describe(long long value) { return value == gSource ? "source" : std::to_string(value); }
std::string describe(int32 value) { return std::to_string(value); }
std::string describe(unsigned value) { return std::to_string(value) + "u"; }
std::string describe(double value) { return std::to_string(value); }
std::string describe(const CXString& text) { return '"' + std::string(text.getCharBuf()) + '"'; }
std::string describe(const _GUID& guid) { return "guid" + std::to_string(guid.Data1); }
std::string describe(const void* pointer) {
  auto found = gNamed.find(pointer);
  return found == gNamed.end() ? "?" : found->second;
}
template <class T>
std::string describe(const CStdSet<T>& set) {
  return describe(static_cast<const void*>(&set));
}
std::string describe(const CStdVector<tSortFieldDescriptor>& fields) {
  return describe(static_cast<const void*>(&fields));
}

template <size_t N>
struct tEventName {
  constexpr tEventName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N];
};

// Records an event's name and arguments; answers success.
template <class... Args>
tResultCode logged(const char* name, const Args&... args) {
  std::string line = name;
  ((line += ' ' + describe(args)), ...);
  gLog.push_back(line);
  return kcomSuccess;
}

// A callback that records its event.
template <tEventName Name, class... Params>
void record(void*, Params... args) {
  logged(Name.text, args...);
}
#define RECORD(callbacks, event) callbacks.event = &record<#event>

// One object that owns a channel of every family, listed in its table.
class CEverySource : public CUpdateSourceBase {
 public:
  CEverySource() : CObjectHeap("EverySource") {}
  void reset() override {}
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
  }
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
  }

  CUpdateSourceClosing<CEverySource> closing;
  CUpdateSourceCatalogConnections<CEverySource> catalogConnections;
  CUpdateSourceActivity<CEverySource> activity;
  CUpdateSourceCategories<CEverySource> categories;
  CUpdateSourceCatalogProperties<CEverySource> catalogProperties;
  CUpdateSourceCollection<CEverySource> collection;
  CUpdateSourceStringListTable<CEverySource> stringListTable;
  CUpdateSourceTableItems<CEverySource> tableItems;
  CUpdateSourceTableLayout<CEverySource> tableLayout;
  CUpdateSourceUserManagement<CEverySource> userManagement;
  CUpdateSourceCataloging<CEverySource> cataloging;
  CUpdateSourceItem<CEverySource> item;

  static long long g_UpdateSourceList[];
};

ORVAN_OFFSETOF_BEGIN
long long CEverySource::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CEverySource, closing),
                                                UPDATE_SOURCE_ENTRY(CEverySource, catalogConnections),
                                                UPDATE_SOURCE_ENTRY(CEverySource, activity),
                                                UPDATE_SOURCE_ENTRY(CEverySource, categories),
                                                UPDATE_SOURCE_ENTRY(CEverySource, catalogProperties),
                                                UPDATE_SOURCE_ENTRY(CEverySource, collection),
                                                UPDATE_SOURCE_ENTRY(CEverySource, stringListTable),
                                                UPDATE_SOURCE_ENTRY(CEverySource, tableItems),
                                                UPDATE_SOURCE_ENTRY(CEverySource, tableLayout),
                                                UPDATE_SOURCE_ENTRY(CEverySource, userManagement),
                                                UPDATE_SOURCE_ENTRY(CEverySource, cataloging),
                                                UPDATE_SOURCE_ENTRY(CEverySource, item),
                                                0};
ORVAN_OFFSETOF_END

// A listener of every family, each registered with a CEverySource and
// recording every event.
struct CEveryListener {
  explicit CEveryListener(CEverySource* source) {
    tClosingListenerCallbacks closingCallbacks{};
    RECORD(closingCallbacks, hasClosed);
    listen(&closing, closingCallbacks, source);
    tCatalogConnectionsListenerCallbacks connectionsCallbacks{};
    RECORD(connectionsCallbacks, catalogConnectionsChanged);
    listen(&catalogConnections, connectionsCallbacks, source);
    tActivityListenerCallbacks activityCallbacks{};
    RECORD(activityCallbacks, activityChanged);
    listen(&activity, activityCallbacks, source);
    tCategoriesListenerCallbacks categoriesCallbacks{};
    RECORD(categoriesCallbacks, categoryAdded);
    RECORD(categoriesCallbacks, relatedCategoryAdded);
    RECORD(categoriesCallbacks, categoryDeleted);
    RECORD(categoriesCallbacks, categoryChangedParent);
    RECORD(categoriesCallbacks, categoryChangedType);
    RECORD(categoriesCallbacks, categoryChangedToRelated);
    RECORD(categoriesCallbacks, categoryRenamed);
    RECORD(categoriesCallbacks, categoryTreeReset);
    RECORD(categoriesCallbacks, recordAssignmentChanged);
    listen(&categories, categoriesCallbacks, source);
    tCatalogPropertiesListenerCallbacks propertiesCallbacks{};
    RECORD(propertiesCallbacks, catalogNameChanged);
    RECORD(propertiesCallbacks, catalogPropertiesChanged);
    RECORD(propertiesCallbacks, catalogIsDamaged);
    RECORD(propertiesCallbacks, catalogAccessibilityHasChanged);
    listen(&catalogProperties, propertiesCallbacks, source);
    tCollectionListenerCallbacks collectionCallbacks{};
    RECORD(collectionCallbacks, collectionItemAdded);
    RECORD(collectionCallbacks, collectionItemUpdated);
    RECORD(collectionCallbacks, collectionItemDeleted);
    RECORD(collectionCallbacks, collectionContentChanged);
    RECORD(collectionCallbacks, collectionSortingChanged);
    RECORD(collectionCallbacks, collectionCatalogAdded);
    RECORD(collectionCallbacks, collectionCatalogRemoved);
    listen(&collection, collectionCallbacks, source);
    tStringListTableListenerCallbacks stringListCallbacks{};
    RECORD(stringListCallbacks, stringListTableEntryAdded);
    RECORD(stringListCallbacks, stringListTableEntryUpdated);
    RECORD(stringListCallbacks, stringListTableEntryDeleted);
    RECORD(stringListCallbacks, stringListTableEntryEntriesChanged);
    listen(&stringListTable, stringListCallbacks, source);
    tTableItemsListenerCallbacks tableItemsCallbacks{};
    RECORD(tableItemsCallbacks, tableItemAdded);
    RECORD(tableItemsCallbacks, tableItemUpdated);
    RECORD(tableItemsCallbacks, tableItemDeleted);
    listen(&tableItems, tableItemsCallbacks, source);
    tTableLayoutListenerCallbacks layoutCallbacks{};
    RECORD(layoutCallbacks, fieldAdded);
    RECORD(layoutCallbacks, fieldUpdated);
    RECORD(layoutCallbacks, fieldDeleted);
    listen(&tableLayout, layoutCallbacks, source);
    tUserManagementListenerCallbacks userCallbacks{};
    RECORD(userCallbacks, fieldAdded);
    RECORD(userCallbacks, fieldUpdated);
    RECORD(userCallbacks, fieldDeleted);
    RECORD(userCallbacks, userAdded);
    RECORD(userCallbacks, userUpdated);
    RECORD(userCallbacks, userDeleted);
    RECORD(userCallbacks, roleAdded);
    RECORD(userCallbacks, roleUpdated);
    RECORD(userCallbacks, roleRenamed);
    RECORD(userCallbacks, roleDeleted);
    RECORD(userCallbacks, departmentStructureChanged);
    listen(&userManagement, userCallbacks, source);
    tCatalogingListenerCallbacks catalogingCallbacks{};
    RECORD(catalogingCallbacks, catalogingStarted);
    RECORD(catalogingCallbacks, catalogingFinished);
    RECORD(catalogingCallbacks, countingAssets);
    RECORD(catalogingCallbacks, assetAdded);
    RECORD(catalogingCallbacks, assetUpdated);
    RECORD(catalogingCallbacks, assetIgnored);
    RECORD(catalogingCallbacks, assetFailed);
    RECORD(catalogingCallbacks, assetWarned);
    listen(&cataloging, catalogingCallbacks, source);
    tItemListenerCallbacks itemCallbacks{};
    RECORD(itemCallbacks, itemAdded);
    RECORD(itemCallbacks, itemUpdated);
    RECORD(itemCallbacks, itemDeleted);
    listen(&item, itemCallbacks, source);
  }

  template <class Listener, class Callbacks>
  static void listen(Listener* listener, const Callbacks& callbacks, CEverySource* source) {
    ASSERT_EQ(1, listener->setCallbacks(nullptr, callbacks));
    ASSERT_EQ(1, listener->registerTo(source));
  }

  CClosingListener closing;
  CCatalogConnectionsListener catalogConnections;
  CActivityListener activity;
  CCategoriesListener categories;
  CCatalogPropertiesListener catalogProperties;
  CCollectionListener collection;
  CStringListTableListener stringListTable;
  CTableItemsListener tableItems;
  CTableLayoutListener tableLayout;
  CUserManagementListener userManagement;
  CCatalogingListener cataloging;
  CItemListener item;
};

// Values the cases pass; references and pointers are recognised by name.
struct tValues {
  tValues() {
    gNamed = {{&categoryIDs, "categoryIDs"},
              {&changedFields, "changedFields"},
              {&sortFields, "sortFields"},
              {records, "records"},
              {&flag, "flag"},
              {record, "record"},
              {other, "other"},
              {pack, "pack"}};
  }
  CStdSet<int32> categoryIDs;
  CStdSet<_GUID> changedFields;
  CStdVector<tSortFieldDescriptor> sortFields;
  const CXString name{"Name"}, other_name{"Other"};
  const _GUID guid{42, 0, 0, {}};
  int flag = 0;
  // Never dereferenced: the channels pass them through.
  int storage[4] = {};
  CItemListenerRecordProvider* const records = reinterpret_cast<CItemListenerRecordProvider*>(&storage[0]);
  IRecord* const record = reinterpret_cast<IRecord*>(&storage[1]);
  IRecord* const other = reinterpret_cast<IRecord*>(&storage[2]);
  IPack* const pack = reinterpret_cast<IPack*>(&storage[3]);
};

struct tFireCase {
  std::function<void(CEverySource&, const tValues&)> fire;
  std::string expected;
};

TEST(ListenerEvents, EveryFireOperationCallsItsSlotWithItsArguments) {
  const tValues v;
  const std::vector<tFireCase> cases = {
      {[](CEverySource& s, const tValues&) { s.closing.notifyHasClosed(&s, 3); }, "hasClosed source 3"},
      {[](CEverySource& s, const tValues&) { s.catalogConnections.notifyCatalogConnectionsChanged(&s, 4); },
       "catalogConnectionsChanged source 4"},
      {[](CEverySource& s, const tValues&) { s.activity.notifyActivityChanged(&s, 0.5); },
       "activityChanged source 0.500000"},
      {[](CEverySource& s, const tValues& v) { s.categories.notifyCategoryAdded(&s, 1, 2, 3, 4, v.name); },
       "categoryAdded source 1 2 3 4u \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.categories.notifyRelatedCategoryAdded(&s, 1, 2, 3, 4, v.name); },
       "relatedCategoryAdded source 1 2 3 4 \"Name\""},
      {[](CEverySource& s, const tValues&) { s.categories.notifyCategoryDeleted(&s, 1, 2); },
       "categoryDeleted source 1 2"},
      {[](CEverySource& s, const tValues&) { s.categories.notifyCategoryChangedParent(&s, 1, 2, 3); },
       "categoryChangedParent source 1 2 3"},
      {[](CEverySource& s, const tValues&) { s.categories.notifyCategoryChangedType(&s, 1, 2, 3); },
       "categoryChangedType source 1 2 3u"},
      {[](CEverySource& s, const tValues&) { s.categories.notifyCategoryChangedToRelated(&s, 1, 2, 3); },
       "categoryChangedToRelated source 1 2 3"},
      {[](CEverySource& s, const tValues& v) { s.categories.notifyCategoryRenamed(&s, 1, 2, v.name); },
       "categoryRenamed source 1 2 \"Name\""},
      {[](CEverySource& s, const tValues&) { s.categories.notifyCategoryTreeReset(&s, 1); },
       "categoryTreeReset source 1"},
      {[](CEverySource& s, const tValues& v) { s.categories.notifyRecordAssignmentChanged(&s, 1, v.categoryIDs); },
       "recordAssignmentChanged source 1 categoryIDs"},
      {[](CEverySource& s, const tValues& v) { s.catalogProperties.notifyCatalogNameChanged(&s, 1, v.name); },
       "catalogNameChanged source 1 \"Name\""},
      {[](CEverySource& s, const tValues&) { s.catalogProperties.notifyCatalogPropertiesChanged(&s, 1); },
       "catalogPropertiesChanged source 1"},
      {[](CEverySource& s, const tValues&) { s.catalogProperties.notifyCatalogIsDamaged(&s, 1); },
       "catalogIsDamaged source 1"},
      {[](CEverySource& s, const tValues&) { s.catalogProperties.notifyCatalogAccessibilityHasChanged(&s, 1, 0); },
       "catalogAccessibilityHasChanged source 1 0"},
      {[](CEverySource& s, const tValues&) { s.collection.notifyCollectionItemAdded(&s, 1, 2, 3); },
       "collectionItemAdded source 1 2 3"},
      {[](CEverySource& s, const tValues& v) {
         s.collection.notifyCollectionItemUpdated(&s, 1, 2, 3, 4, 5, v.changedFields);
       },
       "collectionItemUpdated source 1 2 3 4 5 changedFields"},
      {[](CEverySource& s, const tValues&) { s.collection.notifyCollectionItemDeleted(&s, 1, 2, 3); },
       "collectionItemDeleted source 1 2 3"},
      {[](CEverySource& s, const tValues&) { s.collection.notifyCollectionContentChanged(&s, 1, 2); },
       "collectionContentChanged source 1 2"},
      {[](CEverySource& s, const tValues& v) {
         s.collection.notifyCollectionSortingChanged(&s, 1, 2, 3, v.sortFields);
       },
       "collectionSortingChanged source 1 2 3 sortFields"},
      {[](CEverySource& s, const tValues&) { s.collection.notifyCollectionCatalogAdded(&s, -1); },
       "collectionCatalogAdded source -1"},
      {[](CEverySource& s, const tValues&) { s.collection.notifyCollectionCatalogRemoved(&s, 7); },
       "collectionCatalogRemoved source 7"},
      {[](CEverySource& s, const tValues&) { s.stringListTable.notifyStringListTableEntryAdded(&s, 1, 2); },
       "stringListTableEntryAdded source 1 2"},
      {[](CEverySource& s, const tValues&) { s.stringListTable.notifyStringListTableEntryUpdated(&s, 1); },
       "stringListTableEntryUpdated source 1"},
      {[](CEverySource& s, const tValues&) { s.stringListTable.notifyStringListTableEntryDeleted(&s, 1); },
       "stringListTableEntryDeleted source 1"},
      {[](CEverySource& s, const tValues&) { s.stringListTable.notifyStringListTableEntriesChanged(&s); },
       "stringListTableEntryEntriesChanged source"},
      {[](CEverySource& s, const tValues&) { s.tableItems.notifyTableItemAdded(&s, 1, 2); },
       "tableItemAdded source 1 2"},
      {[](CEverySource& s, const tValues& v) { s.tableItems.notifyTableItemUpdated(&s, 1, 2, v.changedFields); },
       "tableItemUpdated source 1 2 changedFields"},
      {[](CEverySource& s, const tValues&) { s.tableItems.notifyTableItemDeleted(&s, 1, 2); },
       "tableItemDeleted source 1 2"},
      {[](CEverySource& s, const tValues& v) { s.tableLayout.notifyFieldAdded(&s, 1, v.name, v.guid, 2); },
       "fieldAdded source 1 \"Name\" guid42 2u"},
      {[](CEverySource& s, const tValues& v) { s.tableLayout.notifyFieldUpdated(&s, 1, v.name, v.guid, 2); },
       "fieldUpdated source 1 \"Name\" guid42 2u"},
      {[](CEverySource& s, const tValues& v) { s.tableLayout.notifyFieldDeleted(&s, 1, v.name, v.guid, 2); },
       "fieldDeleted source 1 \"Name\" guid42 2u"},
      // The user-management family shares the field events' names with the
      // table layout's; each source's listener sees its own.
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyFieldAdded(&s, v.guid); },
       "fieldAdded source guid42"},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyFieldUpdated(&s, v.guid); },
       "fieldUpdated source guid42"},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyFieldDeleted(&s, v.guid); },
       "fieldDeleted source guid42"},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyUserAdded(&s, v.name); },
       "userAdded source \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyUserUpdated(&s, v.name); },
       "userUpdated source \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyUserDeleted(&s, v.name); },
       "userDeleted source \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyRoleAdded(&s, v.name); },
       "roleAdded source \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyRoleUpdated(&s, v.name); },
       "roleUpdated source \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyRoleDeleted(&s, v.name); },
       "roleDeleted source \"Name\""},
      {[](CEverySource& s, const tValues& v) { s.userManagement.notifyRoleRenamed(&s, v.name, v.other_name); },
       "roleRenamed source \"Name\" \"Other\""},
      {[](CEverySource& s, const tValues&) { s.userManagement.notifyDepartmentStructureChanged(&s); },
       "departmentStructureChanged source"},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyCatalogingStarted(&s, v.guid, 2); },
       "catalogingStarted source guid42 2"},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyCatalogingFinished(&s, v.guid, 1); },
       "catalogingFinished source guid42 1"},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyCountingAssets(&s, v.guid, 9); },
       "countingAssets source guid42 9u"},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyAssetAdded(&s, v.guid, 1, v.name, 5); },
       "assetAdded source guid42 1u \"Name\" 5"},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyAssetUpdated(&s, v.guid, 2, v.name, 6); },
       "assetUpdated source guid42 2u \"Name\" 6"},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyAssetIgnored(&s, v.guid, 3, v.name, v.other_name); },
       "assetIgnored source guid42 3u \"Name\" \"Other\""},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyAssetFailed(&s, v.guid, 4, v.name, v.other_name); },
       "assetFailed source guid42 4u \"Name\" \"Other\""},
      {[](CEverySource& s, const tValues& v) { s.cataloging.notifyAssetWarned(&s, v.guid, 5, v.name, v.other_name); },
       "assetWarned source guid42 5u \"Name\" \"Other\""},
      {[](CEverySource& s, const tValues& v) { s.item.notifyItemAdded(&s, 1, 2, 3, v.records); },
       "itemAdded source 1 2 3 records"},
      {[](CEverySource& s, const tValues& v) { s.item.notifyItemUpdated(&s, 1, 2, 3, 4, v.records, v.changedFields); },
       "itemUpdated source 1 2 3 4 records changedFields"},
      {[](CEverySource& s, const tValues& v) { s.item.notifyItemDeleted(&s, 1, 2, 3, v.records); },
       "itemDeleted source 1 2 3 records"},
  };
  CEverySource* const source = new CEverySource;
  gSource = CUpdateSource::sourceOf(source);
  {
    CEveryListener listener(source);
    for (const tFireCase& c : cases) {
      gLog.clear();
      c.fire(*source, v);
      EXPECT_EQ(std::vector<std::string>{c.expected}, gLog);
    }
  }
  source->Release();
}

// Recording listeners of the engine's three channels.
class CIdleRecorder : public CTestCounted<INotifyIdle> {
 public:
  CIdleRecorder() : CTestCounted(IID_INotifyIdle) {}
  tResultCode doIdle(int* flag) override { return logged("doIdle", flag); }

 private:
  void released(u32) override {}
};

class CRecordsRecorder : public CTestCounted<INotifyTableRecordsInternal> {
 public:
  CRecordsRecorder() : CTestCounted(IID_INotifyTableRecordsInternal) {}
  tResultCode recordAdded(int recordID, IRecord* record, IPack* pack) override {
    return logged("recordAdded", recordID, record, pack);
  }
  tResultCode recordUpdated(int recordID, IRecord* first, IRecord* second, IPack* pack,
                            const CStdSet<_GUID>& changedFields) override {
    return logged("recordUpdated", recordID, first, second, pack, changedFields);
  }
  tResultCode recordDeleted(int recordID, IRecord* record, IPack* pack) override {
    return logged("recordDeleted", recordID, record, pack);
  }

 private:
  void released(u32) override {}
};

class CReIndexRecorder : public CTestCounted<INotifyTableRecordsInternal2> {
 public:
  CReIndexRecorder() : CTestCounted(IID_INotifyTableRecordsInternal2) {}
  tResultCode reIndexingStarted() override { return logged("reIndexingStarted"); }
  tResultCode reIndexingFinished() override { return logged("reIndexingFinished"); }
  tResultCode recordReIndexed(int recordID, IRecord* record) override {
    return logged("recordReIndexed", recordID, record);
  }

 private:
  void released(u32) override {}
};

TEST(ListenerEvents, TheEngineChannelsPassTheirValuesThrough) {
  tValues v;
  CIdleRecorder idleListener;
  CRecordsRecorder recordsListener;
  CReIndexRecorder reIndexListener;
  CUpdateSourceIdle idle;
  CUpdateSourceTableRecordsInternal records;
  CUpdateSourceTableRecordsInternal2 reIndexing;
  ASSERT_EQ(1, idle.registerUpdateInterface(&idleListener));
  ASSERT_EQ(1, records.registerUpdateInterface(&recordsListener));
  ASSERT_EQ(1, reIndexing.registerUpdateInterface(&reIndexListener));

  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { idle.notifyDoIdle(&v.flag); }, "doIdle flag"},
      {[&] { records.notifyRecordAdded(5, v.record, v.pack); }, "recordAdded 5 record pack"},
      {[&] { records.notifyRecordUpdated(6, v.record, v.other, v.pack, v.changedFields); },
       "recordUpdated 6 record other pack changedFields"},
      {[&] { records.notifyRecordDeleted(7, v.record, v.pack); }, "recordDeleted 7 record pack"},
      {[&] { reIndexing.notifyReIndexingStarted(); }, "reIndexingStarted"},
      {[&] { reIndexing.notifyReIndexingFinished(); }, "reIndexingFinished"},
      {[&] { reIndexing.notifyRecordReIndexed(8, v.other); }, "recordReIndexed 8 other"},
  };
  for (const auto& [fire, expected] : cases) {
    gLog.clear();
    fire();
    EXPECT_EQ(std::vector<std::string>{expected}, gLog);
  }
}

}  // namespace
