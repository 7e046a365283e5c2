// The engine's collection base (CommonCollection.h) on a collection of
// "AssetRecords" in a real catalog: adding, removing and moving records
// with their events (always after the lock is released), the reactions to
// the table's record events, closing, user filters, the restriction
// sequence after a search and the master-category query.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPrefs.h"
#include "database/CollectionTestSupport.h"
#include "common/EngineStrings.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "PrefsTestSupport.h"
#include "TestProgress.h"
#include "TestStrings.h"

namespace {

typedef std::vector<std::string> tEvents;

std::string at(int id, int position) { return std::to_string(id) + " at " + std::to_string(position); }

// Counts its steps; refuses a step once `cancelAfter` steps were made.
class CountingProgress : public TestProgress {
 public:
  tResultCode init(const CXString& text, int canCancel, int option) override {
    ++inits;
    return TestProgress::init(text, canCancel, option);
  }
  tResultCode addValue(unsigned long long amount) override {
    if (cancelAfter >= 0 && steps >= cancelAfter) return kcomFailure;
    ++steps;
    return TestProgress::addValue(amount);
  }
  int inits = 0;
  int steps = 0;
  int cancelAfter = -1;
};

class CommonCollectionTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    for (const char* title : {"A", "B", "C"}) records.push_back(addAsset(title));
    items.take();
  }

  std::vector<int> records;
};

// ---- Interfaces

TEST_F(CommonCollectionTest, EveryInterfaceIsReachedFromEveryOtherWithOneIdentity) {
  TestCollection* const collection = collectionOf("AssetRecords", {}, 0);
  const _GUID* const interfaces[] = {
      &IID_ICollection,      &IID_ICollectionPrivate, &IID_INotifyTableRecordsInternal, &IID_ICategoriesListener,
      &IID_IClosingListener, &IID_IUpdateSource,      &IID_ITableLayoutListener,        &IID_IDBCategories};
  void* identity = nullptr;
  ASSERT_EQ(kcomSuccess, collection->ExternalQueryInterface(IID_IUnknown, &identity));
  static_cast<IUnknown*>(identity)->Release();
  for (const _GUID* from : interfaces) {
    IUnknown* part = nullptr;
    ASSERT_EQ(kcomSuccess, collection->ExternalQueryInterface(*from, reinterpret_cast<void**>(&part)));
    for (const _GUID* to : interfaces) {
      IUnknown* other = nullptr;
      EXPECT_EQ(kcomSuccess, part->QueryInterface(*to, reinterpret_cast<void**>(&other)));
      if (other) other->Release();
    }
    void* unknown = nullptr;
    ASSERT_EQ(kcomSuccess, part->QueryInterface(IID_IUnknown, &unknown));
    EXPECT_EQ(identity, unknown);
    static_cast<IUnknown*>(unknown)->Release();
    part->Release();
  }
  EXPECT_EQ(static_cast<void*>(&collection->m_xICollection), identity) << "ICollection answers IUnknown";
}

// ---- Adding

TEST_F(CommonCollectionTest, AnAddedRecordIsAnnouncedOnceAndAListenerMayCallBack) {
  TestCollection* const collection = collectionOf("AssetRecords", {}, 0);
  int32 counted = -1;
  items.onEvent = [&]() {
    EXPECT_EQ(0, collection->lockDepth);
    EXPECT_EQ(kcomSuccess, collection->m_xICollection.getCount(&counted)) << "a call back from the listener";
  };
  int32 position = -1, added = -1;
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[1], &position, &added)) << takeError();
  EXPECT_EQ(1, added);
  EXPECT_EQ(0, position);
  EXPECT_EQ(1, counted);
  EXPECT_EQ(tEvents{"item added " + at(records[1], 0)}, items.take());

  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(records[1], &position, &added));
  EXPECT_EQ(1, added) << "a member exists";
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordByID(987654, &position, &added));
  EXPECT_EQ(0, added);
  EXPECT_EQ(tEvents{}, items.take()) << "neither a member nor an unknown record is announced";
}

TEST_F(CommonCollectionTest, ManyRecordsAreAnnouncedAsOneContentChangeAndOneAsAnItem) {
  TestCollection* const collection = collectionOf("AssetRecords", {}, 0);
  int32 one[] = {records[0]};
  int32 added = -1;
  ASSERT_EQ(1, collection->addRecordsByID(one, 1, &added, nullptr)) << takeError();
  EXPECT_EQ(1, added);
  EXPECT_EQ(tEvents{"item added " + at(records[0], 0)}, items.take());

  int32 several[] = {records[1], 987654, records[0], records[2]};
  ASSERT_EQ(1, collection->addRecordsByID(several, 4, &added, nullptr)) << takeError();
  EXPECT_EQ(3, added) << "a member counts, an unknown record does not";
  EXPECT_EQ(tEvents{"content 3"}, items.take());
  EXPECT_EQ((std::vector<int32>{records[0], records[1], records[2]}), collection->ids);

  int32 quiet[] = {records[0], records[1]};
  ASSERT_EQ(1, collection->addRecordsByIDUpdate(quiet, 2, &added, 0)) << takeError();
  EXPECT_EQ(tEvents{}, items.take());
}

TEST_F(CommonCollectionTest, IDsOfNoRecordAddNothingAndTellNobody) {
  TestCollection* const collection = collectionOf("AssetRecords", {}, 0);
  for (const int32 count : {1, 2, 600}) {
    std::vector<int32> unknown(size_t(count), 0);
    for (int32 index = 0; index < count; ++index) unknown[size_t(index)] = 100000 + index;
    int32 added = -1;
    ASSERT_EQ(1, collection->addRecordsByID(unknown.data(), count, &added, nullptr)) << count << takeError();
    EXPECT_EQ(0, added) << count;
  }
  EXPECT_EQ(tEvents{}, items.take());
  EXPECT_TRUE(collection->ids.empty());
}

TEST_F(CommonCollectionTest, AProgressIsUsedFromFiveHundredIDsOnOneStepPerFiveHundred) {
  const struct {
    int32 count;
    int inits;
    unsigned long long maximum;
    int steps;
  } cases[] = {{1, 0, 0, 0}, {499, 0, 0, 0}, {500, 1, 2, 1}, {1000, 1, 3, 2}, {1001, 1, 3, 3}};
  TestCollection* const collection = collectionOf("AssetRecords", {}, 0);
  for (const auto& one : cases) {
    std::vector<int32> ids(size_t(one.count), 0);
    for (int32 index = 0; index < one.count; ++index) ids[size_t(index)] = 200000 + index;
    CountingProgress progress;
    int32 added = -1;
    ASSERT_EQ(1, collection->addRecordsByID(ids.data(), one.count, &added, &progress)) << takeError();
    EXPECT_EQ(one.inits, progress.inits) << one.count;
    EXPECT_EQ(one.maximum, progress.maximum) << one.count;
    EXPECT_EQ(one.steps, progress.steps) << one.count;
    if (one.inits) {
      EXPECT_EQ(utf8Of(dbeModuleString(kdbeStrAddingRecords)), progress.caption);
    }
  }
}

TEST_F(CommonCollectionTest, ACancelledProgressStopsTheAdditionKeepingWhatWasAdded) {
  TestCollection* const collection = collectionOf("AssetRecords", {}, 0);
  std::vector<int32> ids(1000, 300000);
  ids[0] = records[0];
  ids[999] = records[1];
  CountingProgress progress;
  progress.cancelAfter = 0;
  int32 added = -7;
  EXPECT_EQ(0, collection->addRecordsByID(ids.data(), 1000, &added, &progress));
  EXPECT_EQ(unsigned(kdbeErrCanceled), takeError());
  EXPECT_EQ(-7, added) << "no count is handed out";
  EXPECT_EQ(std::vector<int32>{records[0]}, collection->ids);
  EXPECT_EQ(tEvents{"content 1"}, items.take()) << "what was added is told";
  EXPECT_EQ(0, collection->lockDepth);
}

// ---- Removing and moving

TEST_F(CommonCollectionTest, RemovalsAreAnnouncedWithTheirPositionsAndEndHoldingAll) {
  TestCollection* const collection = collectionOf("AssetRecords", records, 1);
  int32 remove[] = {records[1], 987654, records[2]};
  int32 removed = -1;
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.removeRecordsByID(remove, 3, &removed)) << takeError();
  EXPECT_EQ(2, removed);
  EXPECT_EQ((tEvents{"item deleted " + at(records[1], 1), "item deleted " + at(records[2], 1)}), items.take());
  EXPECT_EQ(0, collection->holdsAll());
  EXPECT_EQ(std::vector<int32>{records[0]}, collection->ids);
}

TEST_F(CommonCollectionTest, AMoveSwitchesToTheFreeOrderFirstAndAnnouncesBoth) {
  TestCollection* const collection = collectionOf("AssetRecords", records, 0);
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.moveRecord(0, 2)) << takeError();
  EXPECT_EQ((std::vector<int32>{records[1], records[2], records[0]}), collection->ids);
  EXPECT_EQ(std::vector<std::string>{"free order"}, collection->steps);
  EXPECT_EQ((tEvents{"sorting 2 0 fields 0", "item updated -1 0 2 moved fields 0"}), items.take());

  ASSERT_EQ(kcomSuccess, collection->m_xICollection.moveRecord(2, 1)) << takeError();
  EXPECT_EQ(tEvents{"item updated -1 2 1 moved fields 0"}, items.take()) << "already in the free order";
  EXPECT_EQ(kcomFailure, collection->m_xICollection.moveRecord(5, 0));
  EXPECT_EQ(unsigned(kdbeErrNotFound), takeError());
  EXPECT_EQ(tEvents{}, items.take());
  EXPECT_EQ(0, collection->lockDepth);
}

// ---- Record events of the table

TEST_F(CommonCollectionTest, ANewRecordJoinsOnlyACollectionThatHoldsAll) {
  TestCollection* const all = collectionOf("AssetRecords", records, 1);
  TestCollection* const part = collectionOf("AssetRecords", {records[0]}, 0);
  const int added = addAsset("D");
  EXPECT_EQ((std::vector<int32>{records[0], records[1], records[2], added}), all->ids);
  EXPECT_EQ(std::vector<int32>{records[0]}, part->ids);
  EXPECT_EQ(tEvents{"item added " + at(added, 3)}, items.take());
}

TEST_F(CommonCollectionTest, UpdatesAndDeletionsOfMembersAreAnnounced) {
  TestCollection* const collection = collectionOf("AssetRecords", {records[0], records[2]}, 0);
  CInterfacePtr<IRecord> change;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
  ASSERT_EQ(kcomSuccess, change->putString(1, "Changed"));
  for (const int id : records) ASSERT_EQ(kcomSuccess, assets()->updateRecord(id, change, nullptr)) << takeError();
  EXPECT_EQ((tEvents{"item updated " + std::to_string(records[0]) + " 0 0 fields 1",
                     "item updated " + std::to_string(records[2]) + " 1 1 fields 1"}),
            items.take());
  for (const int id : records) ASSERT_EQ(kcomSuccess, assets()->deleteRecord(id)) << takeError();
  EXPECT_EQ((tEvents{"item deleted " + at(records[0], 0), "item deleted " + at(records[2], 0)}), items.take());
  EXPECT_TRUE(collection->ids.empty());
}

// ---- Closing

TEST_F(CommonCollectionTest, AClosedCollectionAnswers8036AndIgnoresTableEvents) {
  TestCollection* const collection = collectionOf("AssetRecords", records, 1);
  EXPECT_NE(nullptr, collection->tableSource());
  EXPECT_EQ(nullptr, collection->databaseSource()) << "only a category collection registers at the database";
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.close());
  EXPECT_EQ(nullptr, collection->tableSource()) << "unregistered";
  EXPECT_EQ(kcomSuccess, collection->m_xICollection.close()) << "a second close does nothing";
  int32 position = 0, added = 0, removed = 0;
  EXPECT_EQ(kcomFailure, collection->m_xICollection.addRecordByID(records[0], &position, &added));
  EXPECT_EQ(unsigned(kdbeErrCollectionClosed), takeError());
  EXPECT_EQ(kcomFailure, collection->m_xICollection.removeRecordsByID(&records[0], 1, &removed));
  EXPECT_EQ(unsigned(kdbeErrCollectionClosed), takeError());
  EXPECT_EQ(1, collection->recordAdded(4711, nullptr, nullptr));
  EXPECT_EQ(1, collection->recordDeleted(records[0], nullptr, nullptr));
  addAsset("D");
  EXPECT_EQ(records.size(), collection->ids.size());
  EXPECT_EQ(tEvents{}, items.take());
  EXPECT_EQ(tEvents{}, closings.take()) << "a close by the caller is not the table's";
}

TEST_F(CommonCollectionTest, TheTablesClosingClosesTheCollectionAndIsPassedOn) {
  TestCollection* const collection = collectionOf("AssetRecords", records, 1);
  const int32 catalog = database->getDatabaseID();
  database->unregisterUpdateInterface(IID_ICategoriesListener, &events);
  ASSERT_EQ(1, database->close()) << takeError();
  EXPECT_EQ(1, collection->isClosed());
  EXPECT_EQ(tEvents{"closed " + std::to_string(catalog)}, closings.take());
  EXPECT_EQ(0, collection->checkAccessible());
  EXPECT_EQ(unsigned(kdbeErrCollectionClosed), takeError());
}

// ---- User filters

TEST_F(CommonCollectionTest, AFilterIsAndedEndsHoldingAllAndIsAnnouncedOnce) {
  TestCollection* const collection = collectionOf("AssetRecords", records, 1);
  CInterfacePtr<IQuery> filter;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&filter));
  ASSERT_EQ(kcomSuccess, filter->setTable("AssetRecords"));
  ASSERT_EQ(kcomSuccess, filter->appendCondition(kQueryOr, 1, nullptr, kQueryFindEqual, CXString("A")));
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addFilter("Mine", filter)) << takeError();
  tQueryBoolOperation operation = kQueryOr;
  ASSERT_EQ(kcomSuccess, filter->getBoolOp(&operation));
  EXPECT_EQ(kQueryAnd, operation);
  EXPECT_EQ(0, collection->holdsAll());
  EXPECT_EQ(tEvents{"content 3"}, items.take());

  EXPECT_EQ(kcomSuccess, collection->m_xICollection.removeFilter("Unknown")) << takeError();
  EXPECT_EQ(kcomSuccess, collection->m_xICollection.removeFilter("Mine")) << takeError();
  EXPECT_EQ(kcomFailure, collection->m_xICollection.addFilter("None", nullptr));
  EXPECT_EQ(tEvents{}, items.take()) << "removing changes no content";
  EXPECT_EQ(0, collection->lockDepth);
}

// ---- The restriction sequence and the master-category query

TEST_F(CommonCollectionTest, TheRestrictionsFollowThePreferences) {
  PrefsRegistry registry;
  setProduct("CollectionTest");
  CInterfacePtr<IQuery> live, view;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&live));
  ASSERT_EQ(kcomSuccess, createQueryInstance(&view));
  const struct {
    const char* table;
    bool withView;
    int findAddsSubCategories;
    int legacy;
    std::vector<std::string> steps;
  } cases[] = {
      {"AssetRecords", false, 0, 0, {"live 1"}},       {"Categories", false, 0, 0, {"live 0"}},
      {"Categories", false, 1, 0, {"live 1"}},         {"AssetRecords", true, 0, 0, {"live and view 1"}},
      {"Categories", true, 1, 0, {"live and view 1"}}, {"AssetRecords", true, 0, 1, {"live 1", "view 0"}},
  };
  for (const auto& one : cases) {
    ASSERT_EQ(1, CPrefs().setPrefBool(kprefFindAddsSubCategoriesKey, one.findAddsSubCategories));
    ASSERT_EQ(1, CPrefs().setPrefBool(kprefLegacyLiveFilterAndViewPermissionsKey, one.legacy));
    TestCollection* const collection =
        collectionOf(one.table, {}, 0, live, one.withView ? static_cast<IQuery*>(view) : nullptr);
    ASSERT_EQ(1, collection->preselectRecords(nullptr)) << takeError();
    EXPECT_EQ(one.steps, collection->steps) << one.table << " " << one.findAddsSubCategories << one.legacy;
  }
}

TEST_F(CommonCollectionTest, TheMasterCategoryQueryFindsMasterCategoriesOfTheName) {
  TestCollection* const collection = collectionOf("Categories", {}, 0);
  CInterfacePtr<IQuery> query;
  const CXString name("Projects");
  ASSERT_EQ(1, collection->buildMasterCategoryQuery(&name, &query)) << takeError();
  CXString table;
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, query->getTable(&table));
  EXPECT_EQ("Categories", utf8Of(table));
  ASSERT_EQ(kcomSuccess, query->countConditions(&count));
  ASSERT_EQ(2u, count);

  tQueryBoolOperation operation = kQueryAnd;
  tQueryFindOperation find = kQueryFindContains;
  unsigned field = 0, type = 0, length = 4;
  int32 value = 0;
  ASSERT_EQ(kcomSuccess, query->getCondition(0, &operation, &field, nullptr, &find, &type,
                                             reinterpret_cast<unsigned char*>(&value), &length, nullptr));
  EXPECT_EQ(kQueryOr, operation);
  EXPECT_EQ(unsigned(kTestCategoryType), field);
  EXPECT_EQ(kQueryFindEqual, find);
  EXPECT_EQ("Long"_4cc, type);
  EXPECT_EQ(64, value);

  std::u16string units(16, u'\0');
  length = unsigned(units.size() * 2);
  ASSERT_EQ(kcomSuccess, query->getCondition(1, &operation, &field, nullptr, &find, &type,
                                             reinterpret_cast<unsigned char*>(units.data()), &length, nullptr));
  EXPECT_EQ(kQueryAnd, operation);
  EXPECT_EQ(unsigned(kTestCategoryName), field);
  EXPECT_EQ(kQueryFindEqual, find);
  EXPECT_EQ(u"Projects", units.substr(0, length / 2));

  EXPECT_EQ(0, collection->buildMasterCategoryQuery(nullptr, &query));
}

TEST_F(CommonCollectionTest, APreselectionByNameRestrictsByTheMasterCategoryFirst) {
  TestCollection* const collection = collectionOf("Categories", {}, 0);
  const CXString name("Projects");
  ASSERT_EQ(1, collection->preselectRecords(&name)) << takeError();
  EXPECT_EQ(std::vector<std::string>{"other 1"}, collection->steps);
}

}  // namespace
