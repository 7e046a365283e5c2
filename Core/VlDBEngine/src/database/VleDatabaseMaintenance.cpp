// Catalog maintenance of the catalog database object (VleDatabaseObject.h):
// compress, migrate, repair and rebuild, each under the write lock and the
// file lock for its whole run, and the rebuild frame that empties a catalog
// so that a mirror or a rebuild fills it again table by table.

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "storage/CPageMaps.h"
#include "schema/DBMasterTable.h"
#include "schema/DBMiscTable.h"
#include "common/EngineStrings.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IStringListTable.h"
#include "common/MakeOwned.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

typedef CCthLockGuard<CCommonRecursiveLock> tGuard;

constexpr unsigned kMirroringKey = "Mirr"_4cc;
constexpr unsigned kUseMirroringKey = "UseM"_4cc;
// Counts every record of a table.
constexpr int kAllRecords = -2;
constexpr unsigned char kRelationTable = 3;
// The indexing bit that only text-like fields keep.
constexpr unsigned kTextIndexingBit = 0x2;

// Whether the progress object (may be null) tells a cancellation; a failed
// question is none.
int askCanceled(IProgress* progress) {
  int canceled = 0;
  return progress && ok(progress->getCanceled(&canceled)) && canceled;
}

int keepsTextIndexing(unsigned type) {
  return type == kFieldCodeText || type == kFieldCodeBinary || type == kFieldCodeStringEnum;
}

// The frame of a compress or repair: the file lock for the whole run, with
// journaling switched off meanwhile and restored at the end.
class CMaintenanceRun {
 public:
  CMaintenanceRun(CCommonRecursiveLock& fileLock, IPhysicalFile* file) : m_fileGuard(fileLock), m_file(file) {}
  ~CMaintenanceRun() {
    if (m_journaled) m_file->useJournaling(1);
  }
  CMaintenanceRun(const CMaintenanceRun&) = delete;
  CMaintenanceRun& operator=(const CMaintenanceRun&) = delete;

  // 0 when the lock or the switch failed.
  int begin() {
    if (!m_fileGuard.locked() || !ok(m_file->usesJournaling(&m_journaled))) return 0;
    return !m_journaled || ok(m_file->useJournaling(0));
  }

 private:
  const tGuard m_fileGuard;
  IPhysicalFile* const m_file;
  int m_journaled = 0;
};

}  // namespace

// ---- What the maintenance runs share

void CVleDatabaseObject::tellAccessibility() {
  int accessible = 0;
  isAccessible(&accessible);
  m_propertiesSource.notifyCatalogAccessibilityHasChanged(this, m_id, accessible);
}

int CVleDatabaseObject::openTables(std::vector<CInterfacePtr<ITablePrivate>>* tables) {
  const int count = m_tables->getCount();
  tables->clear();
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<ITablePrivate> table;
    if (!m_tables->getIndEntry(index, nullptr, &table)) return 0;
    tables->push_back(table);
  }
  return 1;
}

// ---- Compress

int CVleDatabaseObject::compress(IProgress* progress) {
  if (!checkNotClosedNorMaintenance() || !writeLock()) return 0;
  int compressed = 0;
  {
    CMaintenanceRun run(m_fileLock, m_physicalFile);
    if (run.begin()) {
      m_compressing = 1;
      m_propertiesSource.notifyCatalogAccessibilityHasChanged(this, m_id, 0);
      compressed = compressAll(progress);
      m_compressing = 0;
      tellAccessibility();
    }
  }
  return writeUnlock(compressed, __FILE__, __LINE__) && compressed;
}

int CVleDatabaseObject::compressAll(IProgress* progress) {
  std::vector<CInterfacePtr<ITablePrivate>> tables;
  if (progress && !ok(progress->init(dbeModuleString(kdbeStrCompressingCatalog), 0, 1))) return 0;
  if (!openTables(&tables)) return 0;
  for (ITablePrivate* table : tables) {
    int canceled = 0;
    if (!ok(table->compress_alreadyLocked(progress, &canceled))) return 0;
    if (canceled || askCanceled(progress)) return uerNoError(kdbeErrCanceled);
  }
  return ok(m_physicalFile->compress());
}

// ---- Migrate

int CVleDatabaseObject::migrate(IProgress* progress) {
  if (!checkNotClosedNorMaintenance() || !writeLock()) return 0;
  int can = 0;
  int migrated = canMigrate(&can);
  if (migrated && can) migrated = ok(m_physicalFile->migrate()) && migrateTables(progress);
  return writeUnlock(migrated, __FILE__, __LINE__) && migrated;
}

int CVleDatabaseObject::migrateTables(IProgress* progress) {
  std::vector<CInterfacePtr<ITablePrivate>> tables;
  if (!openTables(&tables)) return 0;
  for (ITablePrivate* table : tables) {
    CInterfacePtr<ITableBrowsingPrivate> browsing;
    if (ok(table->QueryInterface(IID_ITableBrowsingPrivate, reinterpret_cast<void**>(&browsing))) && browsing &&
        !ok(browsing->migrate_alreadyLocked(progress))) {
      return 0;
    }
    if (askCanceled(progress)) return uerNoError(kdbeErrCanceled);
  }
  return 1;
}

// ---- Repair and rebuild

int CVleDatabaseObject::repair(IProgress* progress) { return repair(progress, 0); }

int CVleDatabaseObject::rebuild(IProgress* progress) { return checkNotClosedNorMaintenance() && repair(progress, 1); }

int CVleDatabaseObject::repair(IProgress* progress, int isRebuild) {
  if (!checkNotClosedNorMaintenance() || !writeLock()) return 0;
  int repaired = 0;
  {
    CMaintenanceRun run(m_fileLock, m_physicalFile);
    if (run.begin() && (!progress || ok(progress->init(dbeModuleString(kdbeStrRepairingCatalog), 0, 1)))) {
      m_propertiesSource.notifyCatalogAccessibilityHasChanged(this, m_id, 0);
      repaired = repairUnderMaintenance(progress, isRebuild);
      tellAccessibility();
      repaired = resetCategoryTree() && repaired;
    }
  }
  {
    const tGuard guard(m_objectLock);
    m_nameCached = 0;
  }
  return writeUnlock(repaired, __FILE__, __LINE__) && repaired;
}

int CVleDatabaseObject::repairUnderMaintenance(IProgress* progress, int isRebuild) {
  int fromMirror = 0;
  _GUID mirrorID = {}, module = {};
  CInterfacePtr<IPack> configuration;
  if (!isRebuild && updProductIsServer() && !isMirroring_alreadyLocked(&fromMirror, &mirrorID, &module, &configuration)) {
    uerResetError();
    return uerNoError(kdbeErrFileDamaged);
  }
  if (!ok(m_physicalFile->startRepairing())) return 0;
  m_maintenance = 1;
  int repaired = fromMirror ? rebuildFromMirror(mirrorID, module, configuration, progress) : repair_alreadyLocked(progress);
  m_maintenance = 0;
  repaired = repaired && ok(m_physicalFile->endRepairing());
  if (!repaired) return 0;
  const int treeRepaired = repairCategoryTree(progress);
  if (m_categoryTreeDamaged && treeRepaired) m_categoryTreeDamaged = 0;
  if (askCanceled(progress)) return uerNoError(kdbeErrCanceled);
  if (m_damaged && treeRepaired) m_damaged = 0;
  return treeRepaired && (fromMirror || stopFeedingMirror());
}

// A repaired catalog no longer matches what its mirror holds.
int CVleDatabaseObject::stopFeedingMirror() {
  CInterfacePtr<IPack> properties, mirroring;
  int has = 0, use = 0;
  if (!getCatalogProperties_alreadyLocked(&properties) || !ok(properties->hasKey(kMirroringKey, &has))) return 0;
  if (!has) return 1;
  if (!ok(properties->getPack(kMirroringKey, &mirroring)) || !ok(mirroring->hasKey(kUseMirroringKey, &has))) return 0;
  if (!has || !ok(mirroring->getLong(kUseMirroringKey, &use)) || use == 0) return 1;
  {
    const tGuard guard(m_objectLock);
    m_properties = nullptr;
  }
  return ok(mirroring->putLong(kUseMirroringKey, 0)) && ok(properties->putPack(kMirroringKey, mirroring)) &&
         setCatalogProperties_alreadyLocked(properties);
}

int CVleDatabaseObject::repair_alreadyLocked(IProgress* progress) {
  // A catalog whose only damage is its category tree keeps its file and
  // tables as they are.
  const int onlyTree = !m_damaged && m_categoryTreeDamaged;
  if (!onlyTree && (!ok(m_physicalFile->repair()) || !m_master->repair() || !m_misc->repair())) return 0;
  int damaged = 0;
  std::vector<CInterfacePtr<ITablePrivate>> tables;
  if (!m_tables->load(&damaged) || !openTables(&tables)) return 0;
  if (onlyTree) return 1;
  return repairTables(tables, progress) && fixFieldDefinitions(tables) && rebuildAllIndices(tables, progress);
}

int CVleDatabaseObject::setProgressStep(IProgress* progress, unsigned caption,
                                        const std::vector<CInterfacePtr<ITablePrivate>>& tables, int browsableOnly) {
  if (!progress) return 1;
  unsigned long long total = 0;
  for (ITablePrivate* table : tables) {
    CInterfacePtr<ITableBrowsing> browsing;
    unsigned count = 0;
    if (browsableOnly &&
        (!ok(table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))) || !browsing)) {
      continue;
    }
    if (!ok(table->countRecords_alreadyLocked(kAllRecords, &count))) return 0;
    total += count;
  }
  return ok(progress->setString(dbeModuleString(caption))) && ok(progress->setValue(0)) &&
         ok(progress->setMaxValue(total));
}

// Relations are repaired after the tables they relate.
int CVleDatabaseObject::repairTables(const std::vector<CInterfacePtr<ITablePrivate>>& tables, IProgress* progress) {
  if (!setProgressStep(progress, kdbeStrRepairingTables, tables, 0)) return 0;
  for (const int relations : {0, 1}) {
    for (ITablePrivate* table : tables) {
      unsigned char type = 0;
      if (!ok(table->getType_alreadyLocked(&type))) return 0;
      if ((type == kRelationTable) != relations) continue;
      int canceled = 0;
      if (!ok(table->repair_alreadyLocked(progress, &canceled))) return 0;
      if (canceled || askCanceled(progress)) return uerNoError(kdbeErrCanceled);
    }
  }
  return 1;
}

// Each field's failure is its own: the others are still looked at.
int CVleDatabaseObject::fixFieldDefinitions(const std::vector<CInterfacePtr<ITablePrivate>>& tables) {
  const CuerSilentScope silent;
  for (ITablePrivate* table : tables) {
    CInterfacePtr<ITable> fields;
    int count = 0;
    if (!ok(table->QueryInterface(IID_ITable, reinterpret_cast<void**>(&fields))) || !fields ||
        !ok(fields->countFields(&count))) {
      continue;
    }
    for (int index = 0; index < count; ++index) {
      unsigned id = 0, indexing = 0;
      CXString name;
      tFieldType type;
      if (!ok(fields->getIndField(index, &id, &name, &type)) || !ok(fields->getIndexing(id, &indexing))) continue;
      if (type.type == kFieldCodeStringEnum && !m_tables->hasEntry(type.qualifier)) addMissingStringList(type.qualifier);
      if ((indexing & kTextIndexingBit) && !keepsTextIndexing(type.type)) {
        fields->setIndexing(id, indexing & ~kTextIndexingBit);
      }
    }
  }
  return 1;
}

// Made as a client would make it, which the repair's own maintenance
// state would refuse.
void CVleDatabaseObject::addMissingStringList(const CXString& name) {
  CInterfacePtr<IStringListTable> made;
  m_maintenance = 0;
  createStringListTable(name, &made);
  m_maintenance = 1;
}

int CVleDatabaseObject::rebuildAllIndices(const std::vector<CInterfacePtr<ITablePrivate>>& tables,
                                          IProgress* progress) {
  if (!setProgressStep(progress, kdbeStrConvertingRecords, tables, 1)) return 0;
  for (ITablePrivate* table : tables) {
    CInterfacePtr<ITableBrowsing> browsing;
    if (!ok(table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))) || !browsing) continue;
    int canceled = 0;
    if (!ok(browsing->rebuildIndices_alreadyLocked(progress, &canceled))) return 0;
    if (canceled || askCanceled(progress)) return uerNoError(kdbeErrCanceled);
  }
  return 1;
}

// ---- The rebuild frame

int CVleDatabaseObject::beginRebuild() {
  const tGuard guard(m_fileLock);
  if (!guard.locked()) return 0;
  if (!m_tables || !m_physicalFile) return closedError();
  CInterfacePtr<ILogicalFileMgr> manager;
  if (!fileManager(&manager)) return 0;
  removeAllTables();
  removeAllLogicalFiles(manager);
  {
    const tGuard objectGuard(m_objectLock);
    m_name = CXString();
    m_nameCached = 0;
    m_properties = nullptr;
  }
  m_categoryTable = nullptr;
  m_categoryTreeDirty = 0;
  m_maintenance = 1;
  return makeOwned(&m_master, this, m_physicalFile) && m_master->create() &&
         makeOwned(&m_misc, this, m_physicalFile) && m_misc->create();
}

// Every table goes, with its entry and its files; whatever a table leaves
// behind goes with the logical files that follow.
void CVleDatabaseObject::removeAllTables() {
  const CuerSilentScope silent;
  CXString name;
  while (m_tables->getCount() > 0 && m_tables->getIndEntry(0, &name, nullptr)) {
    CInterfacePtr<ITablePrivate> table;
    if (!m_tables->getAndRemove(name, &table)) return;
    table->remove();
  }
}

// Logical file 0 holds the free pages and stays. Numbers are not dense
// once files were removed, so the occupied ones are searched for until
// every counted one is gone.
void CVleDatabaseObject::removeAllLogicalFiles(ILogicalFileMgr* manager) {
  const CuerSilentScope silent;
  int count = 0;
  if (comFailed(manager->countLogicalFiles(&count))) return;
  int left = count - 1;
  for (int lf = 1; left > 0 && lf < CPageMaps::maxNumLFiles(); ++lf) {
    int isFree = 1;
    if (comFailed(manager->isLFileFree(lf, &isFree)) || isFree) continue;
    manager->remove(lf);
    --left;
  }
}

int CVleDatabaseObject::endTable() {
  if (m_rebuildKind == kMirrorMiscTableEntry) {
    CXString name;
    const int read = m_misc && m_misc->getDatabaseName(&name);
    const tGuard guard(m_objectLock);
    if (read) m_name = name;
    m_nameCached = read;
  } else if (m_rebuildKind == kMirrorRecord) {
    m_rebuildTable = nullptr;
  }
  return 1;
}

// The category tree is left to the repair that follows a rebuild.
int CVleDatabaseObject::endRebuild() {
  const tGuard guard(m_fileLock);
  if (!guard.locked()) return 0;
  CInterfacePtr<ITable> records;
  const int taken = getTable("AssetRecords", &records) && getTable("Categories", &m_categoryTable);
  m_maintenance = 0;
  return taken;
}
