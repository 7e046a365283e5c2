// The process that the table crash trials (CatalogCrashTrials.h) kill: it
// opens a journaled catalog through the catalog database object and makes
// the batches of CatalogTableCrashPlan.h, one after the other, each under
// the catalog's write lock, through the table "AssetRecords" (adds, updates
// and deletes of records with indexed fields), printing "commit <b>" once
// batch b is committed. It runs until it is killed.
//
// The catalog commits at every g+1-th outermost write unlock, g being the
// journal granularity preference; so each batch is followed by g+1 empty
// write sections, one of which commits it.
//
// Usage: CatalogTableCrashWriter <OrvanComponents module> <catalog>
// Exit status 2 and up: something failed.

#include <cstdio>
#include <map>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPrefs.h"
#include "CXString.h"
#include "storage/CatalogTableCrashPlan.h"
#include "IFileRef.h"
#include "IRecord.h"
#include "ITable.h"
#include "database/VleDatabaseObject.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

CInterfacePtr<IRecord> recordOf(const tTableChange& change) {
  CInterfacePtr<IRecord> record;
  if (comFailed(createRecordInstance(&record))) return record;
  if (change.kind == kTableCrashAdd) record->putInteger(kTableCrashKeyField, int(change.key));
  record->putInteger(kTableCrashValueField, change.value);
  record->putString(kTableCrashWordsField, CXString(tableCrashWords(change.value).c_str()));
  return record;
}

// Makes `change` through `table`; `ids` holds the record ID of each key.
int made(ITable* table, const tTableChange& change, std::map<unsigned, int>* ids) {
  switch (change.kind) {
    case kTableCrashAdd: {
      int id = 0;
      if (comFailed(table->addRecord(recordOf(change), &id, nullptr))) return 0;
      (*ids)[change.key] = id;
      return 1;
    }
    case kTableCrashUpdate:
      return !comFailed(table->updateRecord((*ids)[change.key], recordOf(change), nullptr));
    case kTableCrashDelete: {
      const int id = (*ids)[change.key];
      ids->erase(change.key);
      return !comFailed(table->deleteRecord(id));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !comInit()) return 2;
  const osFileSpec module(argv[1]);
  if (!comregRegisterModule(&module)) return 3;
  // Read as the physical file reads it.
  const char* key = nullptr;
  u32 granularity = 0;
  if (!CPrefs::getConfigInfo("JournalGranularity", &key, nullptr, &granularity)) return 4;
  granularity = CPrefs().getPrefInteger(key, granularity);
  CInterfacePtr<IFileRef> reference;
  const CXString path(argv[2]);
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&path))) return 5;
  CVleDatabaseObject* database = new CVleDatabaseObject;
  CInterfacePtr<ITable> table;
  if (!database->initFromPath(reference, 0) || !database->getTable("AssetRecords", &table)) return 6;
  tTableCrashRecords records;
  std::map<unsigned, int> ids;
  for (unsigned b = 1;; ++b) {
    if (!database->writeLock()) return 7;
    int ok = 1;
    for (const tTableChange& change : tableCrashBatch(b, &records)) ok = ok && made(table, change, &ids);
    if (!database->writeUnlock(ok, __FILE__, __LINE__) || !ok) return 8;
    for (u32 empty = 0; empty <= granularity; ++empty) {
      if (!database->writeLock() || !database->writeUnlock(1, __FILE__, __LINE__)) return 9;
    }
    std::printf("commit %u\n", b);
    std::fflush(stdout);
  }
}
