#include "ItemSaveTestSupport.h"

#include <gtest/gtest.h>

#include "CVelmoraSession.h"
#include "ITable.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

SaveScope::SaveScope(int records, int writeMetadata) : RecordsCatalogScope(records) {
  giveDefaultAssetHandlingSet(&library.localOptions, writeMetadata);
}

SaveScope::~SaveScope() {
  CInterfacePtr<CVelmoraSession> session;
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
  EXPECT_EQ(kcomSuccess, record->setID(-1));
  EXPECT_EQ(1, CItem::newObject(session, collection, CStdSet<_GUID>(), record, &item)) << takeError();
  return item;
}

CInterfacePtr<IRecord> engineRecord(RecordsCatalogScope& scope, int id) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, engineTable(scope.client)->getRecord(id, nullptr, &record)) << takeError();
  return record;
}
