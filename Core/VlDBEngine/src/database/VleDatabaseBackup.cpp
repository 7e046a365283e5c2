// Backup, clone and copy of the catalog database object
// (VleDatabaseObject.h). A backup is the physical file's full backup image;
// a clone is a new catalog file with a source's tables, fields, relations,
// string lists and catalog properties; a copy adds the records, the name
// and the category tree; a restore is a copy from a backup opened as a
// catalog.

#include <new>
#include <vector>

#include "common/AdoptInterface.h"
#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "storage/CSuperPage.h"
#include "common/EngineStrings.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IProgress.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Statistics and mirroring settings belong to the source catalog alone.
constexpr unsigned kStatisticsKey = "Stat"_4cc;
constexpr unsigned kMirroringKey = "Mirr"_4cc;
constexpr unsigned char kStringListTable = 2;
// Counts every record of a table.
constexpr int kAllRecords = -2;

// A copy of `properties` without the settings a clone must not take.
int cloneableProperties(IPack* properties, IPack** cloneable) {
  CInterfacePtr<IPack> copy;
  if (!ok(properties->createCopy(&copy))) return 0;
  for (unsigned key : {kStatisticsKey, kMirroringKey}) {
    int has = 0;
    if (!ok(copy->hasKey(key, &has)) || (has && !ok(copy->deleteItem(key)))) return 0;
  }
  *cloneable = copy.detach();
  return 1;
}

// The tables of `source`, its string lists first: the string-enumeration
// fields of the other tables name them, and a field can be made only when
// the list it names is there.
int stringListsFirst(IDatabasePrivate* source, std::vector<CInterfacePtr<ITablePrivate>>* tables) {
  int count = 0;
  if (!ok(source->countTables(&count))) return 0;
  std::vector<CInterfacePtr<ITablePrivate>> others;
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<ITablePrivate> table;
    unsigned char type = 0;
    if (!ok(source->getIndTable(index, &table)) || !ok(table->getType_alreadyLocked(&type))) return 0;
    (type == kStringListTable ? tables : &others)->push_back(table);
  }
  tables->insert(tables->end(), others.begin(), others.end());
  return 1;
}

// A source table whose records a copy takes over.
struct tCopiedTable {
  CInterfacePtr<ITablePrivate> table;
  CXString name;
};

}  // namespace

// ---- Backup

int CVleDatabaseObject::canBackup(int* can) {
  *can = 1;
  return 1;
}

int CVleDatabaseObject::backup(const CXString& path, IProgress* progress) {
  CInterfacePtr<IFileRef> target;
  return checkNotClosedNorMaintenance() && ok(createFileRefInstance(&target)) &&
         ok(target->setNativePath(&path)) && backup(target, progress);
}

int CVleDatabaseObject::backup(IFileRef* target, IProgress* progress) {
  if (!checkFile()) return 0;
  if (!target) return uerNoError(kdbeErrNoObject);
  // The image holds the current category tree. It is written under the
  // write lock: readers may be reading the stored copy meanwhile.
  int written = 0;
  if (!writeLock()) return 0;
  written = writeBackCategoryTree();
  if (!writeUnlock(written, __FILE__, __LINE__) || !written || !readLock()) return 0;
  int result = !progress || ok(progress->init(dbeModuleString(kdbeStrBackingUp), 1, 1));
  const int created = result && ok(target->createFile());
  result = created && ok(m_physicalFile->startFullBackup(target, progress));
  readUnlock();
  // Other threads go on writing while the rest of the pages are copied.
  result = result && ok(m_physicalFile->finishFullBackup(target, progress));
  int canceled = 0;
  if (result && progress) result = ok(progress->getCanceled(&canceled));
  if (created && (!result || canceled)) {
    const CuerSilentScope silent;
    target->deleteFile();
  }
  return result;
}

int CVleDatabaseObject::openBackupAsDatabase(IFileRef* backup) {
  unsigned type = 0;
  if (!backup) return uerNoError(kdbeErrNoObject);
  if (!getFileType(backup, &type)) return 0;
  // A full backup is an image of the catalog file, with a catalog's
  // header; a backup-kind file has a header of its own.
  if (type != 0 && type != 1) return uerNoError(kdbeErrNotCatalogFile);
  setReadOnly();
  return openFile(backup, type == 1 ? kEngineFileBackup : kEngineFileCatalog);
}

int CVleDatabaseObject::initFromBackup(IFileRef* backup, IFileRef* target, IProgress* progress, int* canceled) {
  if (canceled) *canceled = 0;
  CInterfacePtr<IDBMisc> opener;
  CInterfacePtr<IDatabase> source;
  int restored = adopt(new (std::nothrow) CVleDatabaseObject, IID_IDBMisc, &opener) &&
                 ok(opener->openBackupAsDatabase(backup));
  if (restored && (comFailed(opener->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&source))) || !source)) {
    restored = uerNoError(kdbeErrNoInterface);
  }
  restored = restored && copyFrom(source, target, progress, canceled, 1);
  if (source) {
    const CuerSilentScope silent;
    source->close();
  }
  if (!restored) {
    const CuerSilentScope silent;
    close();
  }
  return restored;
}

int CVleDatabaseObject::cloneTo(IFileRef*) { return checkNotClosedNorMaintenance() && uerNoError(kdbeErrNotOffered); }

// ---- Clone

void CVleDatabaseObject::discardTarget(IFileRef* target) {
  const CuerSilentScope silent;
  close();
  target->deleteFile();
}

int CVleDatabaseObject::cloneFrom(IDatabasePrivate* source, IFileRef* target, IProgress* progress) {
  if (!source || !target) return uerNoError(kdbeErrNoObject);
  // A new catalog file is made only where no file is, and a failure to make
  // it removes what it made: a file that was there is not this call's.
  if (!newDatabaseFile(target)) {
    const CuerSilentScope silent;
    close();
    return 0;
  }
  int cloned = writeLock();
  if (cloned) {
    cloned = cloneSchemaFrom(source, progress) && ok(m_physicalFile->flush());
    cloned = writeUnlock(cloned, __FILE__, __LINE__) && cloned;
  }
  if (!cloned) discardTarget(target);
  return cloned;
}

int CVleDatabaseObject::cloneSchemaFrom(IDatabasePrivate* source, IProgress* progress) {
  if (!checkNotClosed() || !checkAccessible() || !writeLock()) return 0;
  std::vector<CInterfacePtr<ITablePrivate>> tables;
  int canceled = 0;
  int cloned = stringListsFirst(source, &tables) && (!progress || ok(progress->setMaxValue(tables.size())));
  for (size_t index = 0; cloned && !canceled && index < tables.size(); ++index) {
    cloned = createTableClone(tables[index]);
    if (cloned && progress) cloned = ok(progress->addValue(1)) && ok(progress->getCanceled(&canceled));
  }
  int relations = 0;
  if (cloned && !canceled) cloned = ok(source->countRelations(&relations));
  for (int index = 0; cloned && !canceled && index < relations; ++index) {
    CXString relation, left, right;
    int skip = 0;
    cloned = ok(source->getIndRelation(index, &relation, &left, &right)) && skipsTable(relation, &skip) &&
             (skip || defineRelation(relation, left, right));
  }
  CInterfacePtr<IPack> properties, cloneable;
  unsigned items = 0;
  if (cloned && !canceled) {
    cloned = ok(source->getCatalogProperties(&properties)) && (!properties || ok(properties->countItems(&items)));
  }
  if (cloned && !canceled && items) {
    const CCthLockGuard<CCommonRecursiveLock> guard(m_objectLock);
    cloned = guard.locked() && cloneableProperties(properties, &cloneable) &&
             setCatalogProperties_alreadyLocked(cloneable);
    m_properties = nullptr;
  }
  // A new catalog has no stored tree yet; its empty one is stored now, as a
  // catalog without one opens as damaged.
  int invalid = 0;
  cloned = cloned && (canceled || (initCategoryTree(&invalid) && (!invalid || storeCategoryTree())));
  return writeUnlock(cloned, __FILE__, __LINE__) && cloned;
}

// ---- Copy

int CVleDatabaseObject::copyFrom(IDatabase* source, IFileRef* target, IProgress* progress, int* canceled,
                                 int fromBackup) {
  if (canceled) *canceled = 0;
  if (!source || !target) return uerNoError(kdbeErrNoObject);
  CInterfacePtr<IDatabasePrivate> tables;
  if (comFailed(source->QueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&tables))) || !tables) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (progress &&
      (!ok(progress->init(dbeModuleString(fromBackup ? kdbeStrRestoringBackup : kdbeStrCopyingCatalog), 0, 1)) ||
       !ok(progress->setString(dbeModuleString(kdbeStrCopyingTables))) || !ok(progress->setValue(0)))) {
    return 0;
  }
  if (!cloneFrom(tables, target, progress)) return 0;
  int stopped = 0;
  int copied = !progress || ok(progress->getCanceled(&stopped));
  CInterfacePtr<IPack> properties, cloneable;
  CXString name;
  if (copied && !stopped) {
    copied = ok(source->getProperties(0, &properties)) && cloneableProperties(properties, &cloneable) &&
             setCatalogProperties(cloneable) && ok(source->getName(&name));
    if (!fromBackup) name = dbeModuleString(kdbeStrCopyNamePrefix) + name;
    copied = copied && setName(name) && copyRecordsFrom(source, tables, progress, &stopped);
  }
  if (!copied || stopped) discardTarget(target);
  if (canceled) *canceled = stopped;
  return copied;
}

int CVleDatabaseObject::copyRecordsFrom(IDatabase* source, IDatabasePrivate* tables, IProgress* progress,
                                        int* canceled) {
  int count = 0;
  if (!ok(tables->countTables(&count))) return 0;
  std::vector<tCopiedTable> copied;
  unsigned long long total = 0;
  for (int index = 0; index < count; ++index) {
    tCopiedTable entry;
    unsigned char type = 0;
    unsigned records = 0;
    int skip = 0;
    if (!ok(tables->getIndTable(index, &entry.table)) || !ok(entry.table->getName(&entry.name)) ||
        !ok(entry.table->getType_alreadyLocked(&type)) || !skipsTable(entry.name, &skip)) {
      return 0;
    }
    if (type == kStringListTable || skip) continue;
    if (!ok(entry.table->countRecords_alreadyLocked(kAllRecords, &records))) return 0;
    total += records;
    copied.push_back(entry);
  }
  if (progress && (!ok(progress->setString(dbeModuleString(kdbeStrCopyingRecords))) || !ok(progress->setValue(0)) ||
                   !ok(progress->setMaxValue(total)))) {
    return 0;
  }
  if (!writeLock()) return 0;
  // Every record would otherwise pass through the journal as well.
  int journaled = 0;
  int result = ok(m_physicalFile->usesJournaling(&journaled)) && (!journaled || ok(m_physicalFile->useJournaling(0)));
  for (size_t index = 0; result && !*canceled && index < copied.size(); ++index) {
    CInterfacePtr<ITablePrivate> table;
    result = m_tables->get(copied[index].name, &table) &&
             ok(table->copyFrom_alreadyLocked(copied[index].table, progress, canceled));
  }
  CInterfacePtr<IPack> tree;
  int invalid = 0;
  result = result && (*canceled || (ok(source->readCategoryTree(&tree)) && writeCategoryTree(tree, 0, 1) &&
                                    initCategoryTree(&invalid) && ok(m_physicalFile->flush())));
  if (journaled) result = ok(m_physicalFile->useJournaling(1)) && result;
  return writeUnlock(result, __FILE__, __LINE__) && result;
}
