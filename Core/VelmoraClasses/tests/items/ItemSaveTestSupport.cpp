/*
 * Sets up the catalog for the save tests and gives them two views of an item. Items come through a
 * collection and may hold pending values, while engineRecord reads the table directly and shows
 * what was stored. Most helpers only record a failed expectation and carry on, so callers must
 * check a returned pointer for null.
 */
#include "items/ItemSaveTestSupport.h"

#include <gtest/gtest.h>

#include "CAssetXRefFieldValue.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "ITable.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

SaveScope::SaveScope(int records, int writeMetadata,
                     const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& userLists)
    : RecordsCatalogScope(records) {
  giveDefaultAssetHandlingSet(&library.localOptions, writeMetadata, userLists);
}

SaveScope::~SaveScope() {
  CInterfacePtr<CVelmoraSession> session;
  // Runs before the managers member and the base are destroyed, so the environments go while both
  // still exist.
  if (catalog && catalog->getVelmoraSession(&session)) session->clearAllAppEnvs();
}

CInterfacePtr<CItem> storedItem(CItemCollection* collection, int id) {
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, collection->getItemByID(id, &item)) << takeError();
  return item;
}

CInterfacePtr<CItem> unsavedItem(CItemCollection* collection) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, collection->getVelmoraSession(&session));
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  // ID -1 marks a record never stored: saving its item adds a record instead of updating one.
  EXPECT_EQ(kcomSuccess, record->setID(-1));
  EXPECT_EQ(1, CItem::newObject(session, collection, CStdSet<_GUID>(), record, &item)) << takeError();
  return item;
}

CInterfacePtr<IRecord> engineRecord(RecordsCatalogScope& scope, int id) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, engineTable(scope.client)->getRecord(id, nullptr, &record)) << takeError();
  return record;
}

std::vector<int> vectorOf(const CStdSet<int>& ids) {
  std::vector<int> out;
  CStdSet<int>::CIterator it;
  int id = 0;
  ids.iterator(&it);
  while (it.next(&id)) out.push_back(id);
  return out;
}

std::vector<int> idsUnder(CItem* item, const _GUID& field) {
  CInterfacePtr<CAssetXRefFieldValue> list;
  CStdSet<int> ids;
  EXPECT_EQ(1, item->getAssetXRefValue(field, &list)) << takeError();
  EXPECT_EQ(1, list->getReferences(ID_AssetRelationContains, &ids));
  return vectorOf(ids);
}

// Replaces the whole list and stays pending until the item is saved; {} leaves an empty list,
// which unlinks everything. A failure returns 0 before the item is touched.
int link(CItem* item, const _GUID& field, std::vector<int> ids) {
  CInterfacePtr<CAssetXRefFieldValue> list;
  if (!CAssetXRefFieldValue::newObject(&list)) return 0;
  for (int id : ids)
    if (!list->addReference(ID_AssetRelationContains, id, CXString("linked"))) return 0;
  return item->setAssetXRefValue(field, list);
}
