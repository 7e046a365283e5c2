#include "ItemSaveTestSupport.h"

#include <gtest/gtest.h>

#include "CAssetXRefFieldValue.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "ITable.h"
#include "PackObjects.h"
#include "RefPack.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

SaveScope::SaveScope(int records, int writeMetadata,
                     const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& userLists)
    : RecordsCatalogScope(records) {
  CXString uid, userPath;
  EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
  CUtils::getUserOptionsPath(uid, &userPath);
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString("Standard"));
  set->putLong("IDEF"_4cc, 1);
  set->putLong("CWMD"_4cc, writeMetadata);
  CInterfacePtr<IPack> sets = newList();
  sets->appendPack(set);
  CInterfacePtr<IPack> server = newRec();
  server->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> user = newRec();
  user->putString("UNam"_4cc, CXString("me"));
  for (const auto& [key, list] : userLists) user->putPack(key, list);
  CInterfacePtr<IPack> plain = newRec();
  plain->putPack("SSET"_4cc, server);
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(plain, userPath, user));
  EXPECT_EQ(1, CRefPack::createFromPack(plain, &library.localOptions.tree));
  // The session has read the store already: it reloads what changed.
  library.localOptions.notify(CXString("/SSET"));
  library.localOptions.notify(userPath);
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

int link(CItem* item, const _GUID& field, std::vector<int> ids) {
  CInterfacePtr<CAssetXRefFieldValue> list;
  if (!CAssetXRefFieldValue::newObject(&list)) return 0;
  for (int id : ids)
    if (!list->addReference(ID_AssetRelationContains, id, CXString("linked"))) return 0;
  return item->setAssetXRefValue(field, list);
}
