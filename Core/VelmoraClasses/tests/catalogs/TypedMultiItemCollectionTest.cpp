// The multi-catalog collections of the records and categories tables over
// the recording component double, with real local catalogs and their item
// collections as members: their table, typed lookups by catalog, the saved
// item list and typed clones. Each case runs in a child process with a
// started library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCollectionSet.h"
#include "CItem.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "IPack.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalDatabasesDouble.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "support/VectorContents.h"

namespace {

constexpr unsigned kNotAllowed = 28;

std::string tableOf(CMultiItemCollection* multi) {
  CXString table;
  EXPECT_EQ(1, multi->getTableName(&table)) << takeError();
  return utf8Of(table);
}

std::vector<int> membersInOrder(CMultiItemCollection* multi) {
  CStdVector<int> ids;
  EXPECT_EQ(1, multi->getCatalogIDsInOrder(&ids));
  return contentsOf(ids);
}

// Makes a `Typed` collection over a new component double both ways, in the
// local session and in `session` without a server, and expects each to
// name `table` and to close its component when it is reset.
template <class Typed>
void expectBothFormsName(const char* table, CVelmoraSession* session) {
  for (const bool local : {true, false}) {
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    CInterfacePtr<Typed> multi;
    ASSERT_EQ(1, local ? Typed::newObject(component, &multi) : Typed::newObject(session, nullptr, component, &multi))
        << takeError();
    EXPECT_EQ(table, tableOf(multi)) << local;
    multi->reset();
    EXPECT_TRUE(component->closed);
  }
}

TEST(TypedMultiItemCollection, EitherFormOfMakingNamesTheTable) {
  inChildProcess([] {
    LocalCatalogScope scope;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    expectBothFormsName<CMultiRecordItemCollection>("AssetRecords", session);
    expectBothFormsName<CMultiCategoryItemCollection>("Categories", session);
  });
}

// The records of a local catalog with 3 records, a record collection over
// them and a plain collection over the records of a second catalog.
struct RecordsScope : RecordsCatalogScope {
  RecordsScope() : RecordsCatalogScope(3), records(newCollection("AssetRecords", true)) {
    EXPECT_EQ(1, catalog->getID(&recordsID));
    EXPECT_EQ(1, CMultiRecordItemCollection::newObject(component, &multi)) << takeError();
    EXPECT_EQ(1, multi->addItemCollection(records)) << takeError();
  }
  ~RecordsScope() { multi->reset(); }

  CInterfacePtr<CItemCollection> records;
  int recordsID = 0;
  CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
  CInterfacePtr<CMultiRecordItemCollection> multi;
};

TEST(TypedMultiItemCollection, RecordsAreFoundThroughTheirCatalogsRecordCollection) {
  inChildProcess([] {
    RecordsScope scope;
    CInterfacePtr<CRecordItemCollection> records;
    ASSERT_EQ(1, scope.multi->getRecordItemCollection(scope.recordsID, &records)) << takeError();
    EXPECT_EQ(static_cast<CItemCollection*>(scope.records), static_cast<CItemCollection*>(records));
    CInterfacePtr<CRecordItem> record;
    ASSERT_EQ(1, scope.multi->getRecordItemByID(scope.recordsID, scope.ids[1], &record)) << takeError();
    int catalogID = 0;
    int id = 0;
    EXPECT_EQ(1, record->getID(&catalogID, &id));
    EXPECT_EQ(scope.recordsID, catalogID);
    EXPECT_EQ(scope.ids[1], id);
    CInterfacePtr<CItem> item;
    CMultiItemCollection* const base = scope.multi;
    ASSERT_EQ(1, base->getItemByID(scope.recordsID, scope.ids[2], &item)) << takeError();
    EXPECT_NE(nullptr, dynamic_cast<CRecordItem*>(static_cast<CItem*>(item)));

    const int stranger = scope.recordsID + 1;
    EXPECT_EQ(0, scope.multi->getRecordItemByID(stranger, scope.ids[0], &record));
    EXPECT_EQ(kNotAllowed, takeError());
    EXPECT_EQ(0, base->getItemByID(stranger, scope.ids[0], &item));
    EXPECT_EQ(kNotAllowed, takeError());
  });
}

TEST(TypedMultiItemCollection, AMemberOfAnotherKindFailsTheTypedLookupsWithoutAnError) {
  inChildProcess([] {
    RecordsCatalogScope scope(2);
    int id = 0;
    ASSERT_EQ(1, scope.catalog->getID(&id));
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    CInterfacePtr<CMultiRecordItemCollection> records;
    ASSERT_EQ(1, CMultiRecordItemCollection::newObject(component, &records));
    ASSERT_EQ(1, records->addItemCollection(scope.newCollection("AssetRecords", false))) << takeError();
    CInterfacePtr<CRecordItemCollection> recordCollection;
    EXPECT_EQ(0, records->getRecordItemCollection(id, &recordCollection));
    EXPECT_EQ(0u, takeError());
    records->reset();

    CInterfacePtr<SuperCollectionClientDouble> otherComponent = SuperCollectionClientDouble::make();
    CInterfacePtr<CMultiCategoryItemCollection> categories;
    ASSERT_EQ(1, CMultiCategoryItemCollection::newObject(otherComponent, &categories));
    ASSERT_EQ(1, categories->addItemCollection(scope.newCollection("Categories", false))) << takeError();
    CInterfacePtr<CCategoryItemCollection> categoryCollection;
    EXPECT_EQ(0, categories->getCategoryItemCollection(id, &categoryCollection));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, categories->getCategoryItemCollection(id + 1, &categoryCollection));
    EXPECT_EQ(kNotAllowed, takeError());
    categories->reset();
  });
}

// The test session has no default application environment, without which
// no collection set object can be made: asked for one, the save fails
// after the component saved.
TEST(TypedMultiItemCollection, TheItemListIsSavedAsACollectionSetOnlyWhenOneIsAskedFor) {
  inChildProcess([] {
    RecordsScope scope;
    SuperCollectionClientDouble& component = *scope.component;
    EXPECT_EQ(1, scope.multi->save(CXString("Trip"), 1, 0, nullptr)) << takeError();
    EXPECT_EQ(1, component.calls("save"));
    CInterfacePtr<CCollectionSet> set;
    EXPECT_EQ(0, scope.multi->save(CXString("Trip"), 1, 0, &set));
    takeError();
    EXPECT_EQ(2, component.calls("save"));
    EXPECT_EQ(1, scope.multi->load(CXString("Trip"))) << takeError();
    EXPECT_EQ(1, component.calls("load"));

    component.failing = {"save", "load"};
    EXPECT_EQ(0, scope.multi->save(CXString("Trip"), 1, 0, nullptr));
    EXPECT_EQ(0, scope.multi->load(CXString("Trip")));
  });
}

// Clones are made by the local catalogs, here through the manager double,
// whose every component is a new recording double.
TEST(TypedMultiItemCollection, AClonesMembersAndItemsKeepTheirOrder) {
  inChildProcess([] {
    RecordsCatalogScope scope(2);
    ServedLocalDatabases served(scope.catalogs.manager);
    const CInterfacePtr<IDatabaseClient> secondClient = scope.catalogs.create("Second.vkf");
    const CInterfacePtr<CCatalog> second = localCatalog(secondClient);
    CInterfacePtr<CItemCollection> secondRecords;
    ASSERT_EQ(1, second->newItemCollection(CXString("AssetRecords"), 1, &secondRecords)) << takeError();
    CInterfacePtr<CMultiRecordItemCollection> multi;
    ASSERT_EQ(1, CLocalCatalogs::getInstance()->createMultiRecordItemCollection(&multi)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(secondRecords)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(scope.newCollection("AssetRecords", true))) << takeError();
    SuperCollectionClientDouble& component = *served.manager.collections.at(0);
    component.items = identifierRun(4, 1, 3);

    for (const int empty : {0, 1}) {
      CInterfacePtr<CMultiRecordItemCollection> copy;
      ASSERT_EQ(1, multi->clone(empty, &copy)) << takeError();
      EXPECT_EQ(membersInOrder(multi), membersInOrder(copy)) << empty;
      SuperCollectionClientDouble& copied = *served.manager.collections.back();
      EXPECT_EQ(empty ? 0u : 3u, copied.items.size());
      copy->reset();
    }
    CInterfacePtr<CMultiItemCollection> asBase;
    CMultiItemCollection* const base = multi;
    ASSERT_EQ(1, base->clone(1, &asBase)) << takeError();
    EXPECT_NE(nullptr, dynamic_cast<CMultiRecordItemCollection*>(static_cast<CMultiItemCollection*>(asBase)));
    EXPECT_EQ(membersInOrder(multi), membersInOrder(asBase));
    asBase->reset();
    multi->reset();
  });
}

}  // namespace
