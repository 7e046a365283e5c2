// What the tests of the engine's collection (VleCollection.h) share: a
// recording options store installed as the process's, an item listener that
// writes events down with the records offered, and a fixture over
// "AssetRecords" of a real catalog whose titles have a sort index.

#ifndef VLDBENGINE_TESTS_VLE_COLLECTION_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_VLE_COLLECTION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/CTempFile.h"
#include "CVelmora.h"
#include "catalogs/CatalogFakes.h"
#include "database/CollectionTestSupport.h"
#include "common/EngineStrings.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "ISessionContext.h"
#include "ItemListener.h"
#include "PrefsTestSupport.h"
#include "RecordingOptionsStore.h"
#include "tables/RecordBrowser.h"
#include "tables/RecordTableTestSupport.h"
#include "StatisticsManager.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "database/VleCollection.h"
#include "oiuTime.h"
#include "scSessionContext.h"

typedef std::vector<std::string> tEvents;
typedef std::vector<int32> tIDs;

// Writes each item event down with the titles of the records its provider
// offers: old and new for an addition, old for a deletion ("-" for none).
class ItemEventLog : public IItemListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IItemListener || iid == IID_IUnknown ? static_cast<IItemListener*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode itemAdded(long long, int32, int32 id, int32 position, CItemListenerRecordProvider* records) override {
    IRecord* record = nullptr;
    note("added", id, position, records->getOldRecord(&record) ? record : nullptr);
    note("", id, position, records->getNewRecord(&record) ? record : nullptr);
    return kcomSuccess;
  }
  tResultCode itemUpdated(long long, int32, int32, int32, int32, CItemListenerRecordProvider*,
                          const CStdSet<_GUID>&) override {
    return kcomSuccess;
  }
  tResultCode itemDeleted(long long, int32, int32 id, int32 position, CItemListenerRecordProvider* records) override {
    IRecord* record = nullptr;
    note("deleted", id, position, records->getOldRecord(&record) ? record : nullptr);
    return kcomSuccess;
  }
  tEvents events;

 private:
  void note(const char* kind, int32 id, int32 position, IRecord* record) {
    CXString title;
    if (record && comFailed(record->getString(1, &title))) title = "?";
    if (record) record->Release();
    const std::string text = record ? title.getCharBuf() : "-";
    if (*kind) {
      events.push_back(std::string(kind) + " " + std::to_string(id) + " at " + std::to_string(position) + " " + text);
    } else {
      events.back() += " " + text;
    }
  }
};

struct CollectionRelease {
  void operator()(CVleCollection* collection) const { collection->ExternalRelease(); }
};
typedef std::unique_ptr<CVleCollection, CollectionRelease> tCollection;

class VleCollectionTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
    defineFields();
    reopen();
    addRecords();
  }
  // Titles are searched through their sort index, which the table opens
  // with the catalog.
  virtual void defineFields() { ASSERT_EQ(kcomSuccess, assets()->setIndexing(1, 1)) << takeError(); }
  virtual void addRecords() {
    for (const char* title : {"A", "B", "A", "C", "A"}) records.push_back(addAsset(title));
  }
  void TearDown() override {
    for (const tCollection& collection : made) collection->close();
    CollectionTest::TearDown();
    made.clear();
    CVelmora::g_pIOptionsMgr = nullptr;
  }

  // A query on `table`: every record, or those whose text field `field`
  // is `value`.
  static CInterfacePtr<IQuery> queryOf(const char* table, unsigned field, const char* value) {
    CInterfacePtr<IQuery> made;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&made));
    EXPECT_EQ(kcomSuccess, made->setTable(table));
    if (!value) {
      EXPECT_EQ(kcomSuccess, made->setSpecial(kQueryFindAll));
    } else {
      EXPECT_EQ(kcomSuccess, made->appendCondition(kQueryOr, field, nullptr, kQueryFindEqual, CXString(value)));
    }
    return made;
  }
  // A query on "AssetRecords": every record, or those titled `title`.
  CInterfacePtr<IQuery> query(const char* title = nullptr) { return queryOf("AssetRecords", 1, title); }
  // A new collection of what `found` finds, listened to by `items`.
  CVleCollection* collectionOf(IQuery* found, IQuery* live = nullptr, IQuery* view = nullptr) {
    CInterfacePtr<ITable> table = assets();
    tCollection collection(new CVleCollection(kByteOrderHost));
    EXPECT_EQ(1, collection->initialize(table, found, live, view, catalogTempFile(), database.get())) << takeError();
    EXPECT_EQ(1, collection->registerUpdateInterface(IID_ICollectionListener, &items));
    made.push_back(std::move(collection));
    return made.back().get();
  }
  // One temporary file for the test's collections.
  ITempFile* catalogTempFile() {
    if (!tempFile) {
      CInterfacePtr<IUnknown> file;
      EXPECT_EQ(1, createTempFile(&file)) << takeError();
      EXPECT_EQ(kcomSuccess, file->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile)));
    }
    return tempFile;
  }
  tIDs idsOf(CVleCollection* collection, int32 start = 0, int32 count = 100) {
    CInterfacePtr<IUnsortedIDList> list;
    int found = 0;
    EXPECT_EQ(1, collection->getIDs(start, count, &list)) << takeError();
    if (!list) return {};
    EXPECT_EQ(kcomSuccess, list->countIDs(&found));
    tIDs ids(size_t(found), 0);
    int got = 0;
    if (found > 0) {
      EXPECT_EQ(kcomSuccess, list->getIDs(0, found, ids.data(), &got));
    }
    return ids;
  }
  int32 positionOf(CVleCollection* collection, int32 id) {
    int32 position = -1, found = 0;
    EXPECT_EQ(1, collection->getRecordPosition(id, &position, &found)) << takeError();
    return found ? position : -1;
  }
  std::set<int32> membersOf(CVleCollection* collection) {
    const tIDs ids = idsOf(collection);
    return std::set<int32>(ids.begin(), ids.end());
  }
  // The categories table, the catalog reopened with an index of the
  // category names (the product set up for the category preferences).
  void openCategoriesByName(CInterfacePtr<ITable>& categories) {
    setProduct("CollectionTest");
    ASSERT_EQ(1, database->getTable("Categories", &categories)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->setIndexing(kTestCategoryName, 1)) << takeError();
    categories = nullptr;
    reopen();
    ASSERT_EQ(1, database->getTable("Categories", &categories)) << takeError();
  }
  // A query on "Categories": those named `name`, or every category.
  static CInterfacePtr<IQuery> categoriesNamed(const char* name = nullptr) {
    return queryOf("Categories", kTestCategoryName, name);
  }
  tIDs titled(std::initializer_list<size_t> indexes) {
    tIDs ids;
    for (const size_t index : indexes) ids.push_back(records[index]);
    return ids;
  }

  RecordingOptionsStore options;
  CInterfacePtr<ITempFile> tempFile;
  std::vector<int32> records;
  std::vector<tCollection> made;
};

#endif  // VLDBENGINE_TESTS_VLE_COLLECTION_TEST_SUPPORT_H
