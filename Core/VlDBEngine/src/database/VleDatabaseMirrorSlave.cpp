// Catalog mirroring on the receiving side (VleDatabaseObject.h): a slave
// catalog follows its master through what the master's mirror module hands
// to IDBMirroring2 (master-table entries, the miscellaneous records
// "Prefs" and "Categories", table records), and the reading side through
// which a mirror module copies a catalog. Records of "Categories" keep the
// in-memory category tree in step, outside an initial mirroring, which
// builds the tree once at its end. Listeners hear of the changes after the
// write lock is released.

#include <functional>
#include <vector>

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "schema/CategoryTree.h"
#include "schema/DBMasterTable.h"
#include "schema/DBMiscTable.h"
#include "IIDList.h"
#include "IRecord.h"
#include "ITable.h"
#include "database/MirrorSettings.h"
#include "schema/TableList.h"
#include "common/UncheckedChangeScope.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr char kCategoriesTable[] = "Categories";
constexpr u32 kRecordNameKey = "RcNm"_4cc;
constexpr u32 kTableTypeKey = "TbTp"_4cc;
constexpr int kPlainTable = 1;
constexpr int kStringListTable = 2;

typedef CCthLockGuard<CCommonRecursiveLock> tObjectGuard;
typedef CMirrorSettings tSettings;
// What the listeners are told once the locks are released.
typedef std::vector<std::function<void()>> tNotices;

// `work` under the catalog's write lock, released with its outcome.
template <class Work>
int underWriteLock(CVleDatabaseObject* database, Work&& work) {
  if (!database->writeLock()) return 0;
  const int done = work();
  return database->writeUnlock(done, __FILE__, __LINE__) && done;
}

template <class Work>
int underReadLock(CVleDatabaseObject* database, Work&& work) {
  if (!database->readLock()) return 0;
  const int done = work();
  return database->readUnlock() && done;
}

void tell(const tNotices& notices) {
  for (const auto& notice : notices) notice();
}

// A record holding the data pack `pack`.
int recordOf(IPack* pack, IRecord** record) {
  CInterfacePtr<IRecord> made;
  if (!pack) return uerNoError(kdbeErrNoObject);
  if (!ok(createRecordInstance(&made)) || !ok(made->putDataPack(pack))) return 0;
  *record = made.detach();
  return 1;
}

// The integer field of a record, 0 when it has none.
int integerField(IRecord* record, unsigned field) {
  int has = 0, value = 0;
  return ok(record->hasFieldEntry(field, &has)) && has && ok(record->getInteger(field, &value)) ? value : 0;
}

CXString stringField(IRecord* record, unsigned field) {
  int has = 0;
  CXString value;
  if (!ok(record->hasFieldEntry(field, &has)) || !has || !ok(record->getString(field, &value))) return CXString();
  return value;
}

// A copy of the record "Prefs" whose catalog properties are marked as a
// slave's: 'Slav' 1 and 'ActM' 0 in their mirroring settings; the
// properties too, when asked for. The master's record stays as it is.
int markedAsSlave(IPack* prefs, IPack** marked, IPack** properties) {
  CInterfacePtr<IPack> copy, item;
  const int has = tSettings::hasItem(prefs, CCommonDBMiscTable::kCatalogPropertiesKey);
  if (!ok(prefs->createCopy(&copy)) ||
      !ok(has ? copy->getPack(CCommonDBMiscTable::kCatalogPropertiesKey, &item) : createRecPackInstance(&item)) ||
      !tSettings::setFlags(item, {{tSettings::kSlaveKey, 1}, {tSettings::kActiveKey, 0}}) ||
      !ok(copy->putPack(CCommonDBMiscTable::kCatalogPropertiesKey, item))) {
    return 0;
  }
  *marked = copy.detach();
  if (properties) *properties = item.detach();
  return 1;
}

// The settings go out as a master's: a catalog made from them is no slave
// of this one, and its mirror has the whole catalog.
int handOutAsMastersPrefs(IPack* prefs) {
  CInterfacePtr<IPack> properties, settings;
  if (!tSettings::hasItem(prefs, CCommonDBMiscTable::kCatalogPropertiesKey)) return 1;
  if (!ok(prefs->getPack(CCommonDBMiscTable::kCatalogPropertiesKey, &properties)) ||
      !tSettings::read(properties, &settings)) {
    return 0;
  }
  if (!settings) return 1;
  return tSettings::removeItem(settings, tSettings::kSlaveKey) && ok(settings->putLong(tSettings::kActiveKey, 1)) &&
         ok(properties->putPack(tSettings::kSettingsKey, settings)) &&
         ok(prefs->putPack(CCommonDBMiscTable::kCatalogPropertiesKey, properties));
}

}  // namespace

// ---- Initial mirroring

int CVleDatabaseObject::beginInitialMirroring() {
  return underWriteLock(this, [&]() -> int {
    if (!beginRebuild()) return 0;
    m_initialMirroring = 1;
    return 1;
  });
}

int CVleDatabaseObject::endInitialMirroring() {
  return underWriteLock(this, [&]() -> int {
    m_initialMirroring = 0;
    int invalid = 0, flush = 0;
    CInterfacePtr<ILogicalFileMgr> manager;
    return endRebuild() && initCategoryTree(&invalid) && m_misc->getFlushImmediately(&flush) && fileManager(&manager) &&
           ok(manager->setFlushImmediatelyAll(flush));
  });
}

// ---- Master-table entries and miscellaneous records

int CVleDatabaseObject::addTableEntryToMirror(tMirrorTableType kind, const CXString& name, IPack* entry) {
  if (!entry) return uerNoError(kdbeErrNoObject);
  return underWriteLock(this, [&]() -> int {
    if (!checkNotClosed() || !m_misc) return closedError();
    if (kind == kMirrorMasterTableEntry) return addMasterTableEntry(name, entry);
    if (kind != kMirrorMiscTableEntry) return 1;
    if (name == CXString(CCommonDBMiscTable::kCategoriesRecord)) return m_misc->writeCategoryTree(entry);
    if (name != CXString(CCommonDBMiscTable::kPrefsRecord)) return 1;
    CInterfacePtr<IPack> prefs;
    if (!markedAsSlave(entry, &prefs, nullptr)) return 0;
    m_mirroringSlave = 1;
    {
      const tObjectGuard guard(m_objectLock);
      m_properties = nullptr;
      m_nameCached = 0;
    }
    return m_misc->updateMiscRecord(name, prefs);
  });
}

int CVleDatabaseObject::updateTableEntryInMirror(tMirrorTableType kind, const CXString& name, IPack* entry) {
  if (!entry) return uerNoError(kdbeErrNoObject);
  tNotices notices;
  const int updated = underWriteLock(this, [&]() -> int {
    if (!checkNotClosed() || !m_misc) return closedError();
    if (kind == kMirrorMasterTableEntry) {
      int type = 0;
      if (!tSettings::hasItem(entry, kTableTypeKey) || !ok(entry->getLong(kTableTypeKey, &type))) return 1;
      if (type == kPlainTable) return updatePlainMasterTableEntry(name, entry);
      return type != kStringListTable || updateStringListMasterTableEntry(name, entry);
    }
    if (kind != kMirrorMiscTableEntry || name != CXString(CCommonDBMiscTable::kPrefsRecord)) return 1;
    return followMirroredPrefs(entry, &notices);
  });
  if (updated) tell(notices);
  return updated;
}

int CVleDatabaseObject::followMirroredPrefs(IPack* prefs, std::vector<std::function<void()>>* notices) {
  const tObjectGuard guard(m_objectLock);
  CInterfacePtr<IPack> marked, properties, cached;
  if (!guard.locked() || !markedAsSlave(prefs, &marked, &properties) || !ok(properties->createCopy(&cached))) {
    return 0;
  }
  m_mirroringSlave = 1;
  m_properties = cached;
  notices->push_back([this] { m_propertiesSource.notifyCatalogPropertiesChanged(this, m_id); });
  CXString name, current = m_name;
  if (tSettings::hasItem(prefs, CCommonDBMiscTable::kDatabaseNameKey) &&
      ok(prefs->getString(CCommonDBMiscTable::kDatabaseNameKey, &name)) && (m_nameCached || getName_func(&current)) &&
      name != current) {
    if (!setName_func(name)) return 0;
    m_name = name;
    m_nameCached = 1;
    notices->push_back([this, name] { m_propertiesSource.notifyCatalogNameChanged(this, m_id, name); });
  }
  return m_misc->setCatalogProperties(properties);
}

int CVleDatabaseObject::deleteTableEntryFromMirror(tMirrorTableType kind, const CXString& name) {
  return underWriteLock(this, [&]() -> int { return kind != kMirrorMasterTableEntry || deleteTable(name); });
}

// ---- Records
//
// A mirror copies the changes its master made and checked: the copies are
// the engine's own, whoever's thread carries them.

int CVleDatabaseObject::addTableEntryToMirror(const CXString& table, int recordID, IPack* pack) {
  tNotices notices;
  const CUncheckedChangeScope mastersChange;
  const int added = underWriteLock(this, [&]() -> int {
    CInterfacePtr<ITableServer> server;
    CInterfacePtr<IRecord> record;
    return tableInterface(table, IID_ITableServer, reinterpret_cast<void**>(&server)) && recordOf(pack, &record) &&
           ok(server->addRecord(record, recordID, 1)) &&
           (!followsCategoryRecords(table) || addMirroredCategory(recordID, record, &notices));
  });
  if (added) tell(notices);
  return added;
}

int CVleDatabaseObject::updateTableEntryInMirror(const CXString& table, int recordID, IPack* pack) {
  tNotices notices;
  const CUncheckedChangeScope mastersChange;
  const int updated = underWriteLock(this, [&]() -> int {
    CInterfacePtr<ITable> records;
    CInterfacePtr<IRecord> record, stored;
    int count = 0;
    if (!tableInterface(table, IID_ITable, reinterpret_cast<void**>(&records)) || !recordOf(pack, &record) ||
        !ok(records->getRecord(recordID, nullptr, &stored)) || !ok(stored->countEntries(&count))) {
      return 0;
    }
    // The master's record lacks what it no longer has a value for.
    for (int index = 0; index < count; ++index) {
      unsigned field = 0;
      int has = 0;
      if (!ok(stored->getIndEntry(index, &field)) || !ok(record->hasFieldEntry(field, &has)) ||
          (!has && !ok(record->setEntryUndefined(field)))) {
        return 0;
      }
    }
    return ok(records->updateRecord(recordID, record, nullptr)) &&
           (!followsCategoryRecords(table) || followMirroredCategory(recordID, stored, record, &notices));
  });
  if (updated) tell(notices);
  return updated;
}

int CVleDatabaseObject::deleteTableEntryFromMirror(const CXString& table, int recordID) {
  tNotices notices;
  const CUncheckedChangeScope mastersChange;
  const int deleted = underWriteLock(this, [&]() -> int {
    CInterfacePtr<ITable> records;
    return tableInterface(table, IID_ITable, reinterpret_cast<void**>(&records)) &&
           ok(records->deleteRecord(recordID)) &&
           (!followsCategoryRecords(table) || underCategoryTreeLock([&]() -> int {
             notices.push_back([this, recordID] { m_categoriesSource.notifyCategoryDeleted(this, m_id, recordID); });
             return m_categoryTree->deleteCategory(recordID) && setCategoryTreeDirty();
           }));
  });
  if (deleted) tell(notices);
  return deleted;
}

// ---- The category tree of a slave

int CVleDatabaseObject::followsCategoryRecords(const CXString& table) {
  return !m_initialMirroring && m_categoryTree && table == CXString(kCategoriesTable);
}

int CVleDatabaseObject::addMirroredCategory(int id, IRecord* record, std::vector<std::function<void()>>* notices) {
  const int parent = integerField(record, m_categoryFields[kCategoryParent]);
  const unsigned type = unsigned(integerField(record, m_categoryFields[kCategoryType]));
  const CXString name = stringField(record, m_categoryFields[kCategoryName]);
  return underCategoryTreeLock([&]() -> int {
    if (type == kRelatedCategory) {
      const int original = integerField(record, m_categoryFields[kCategoryOriginal]);
      notices->push_back(
          [=, this] { m_categoriesSource.notifyRelatedCategoryAdded(this, m_id, parent, original, id, name); });
      return m_categoryTree->addRelatedCategory(parent, original, id, name) && setCategoryTreeDirty();
    }
    notices->push_back([=, this] { m_categoriesSource.notifyCategoryAdded(this, m_id, parent, id, type, name); });
    return m_categoryTree->addCategory(parent, id, name, type) && setCategoryTreeDirty();
  });
}

int CVleDatabaseObject::followMirroredCategory(int id, IRecord* before, IRecord* after,
                                               std::vector<std::function<void()>>* notices) {
  const unsigned* const fields = m_categoryFields;
  const CXString name = stringField(after, fields[kCategoryName]);
  const int parent = integerField(after, fields[kCategoryParent]);
  const unsigned type = unsigned(integerField(after, fields[kCategoryType]));
  return underCategoryTreeLock([&]() -> int {
    if (name != stringField(before, fields[kCategoryName])) {
      if (!m_categoryTree->setCategoryName(id, name) || !setCategoryTreeDirty()) return 0;
      notices->push_back([=, this] { m_categoriesSource.notifyCategoryRenamed(this, m_id, id, name); });
    }
    if (parent != integerField(before, fields[kCategoryParent])) {
      if (!m_categoryTree->setParent(id, parent) || !setCategoryTreeDirty()) return 0;
      notices->push_back([=, this] { m_categoriesSource.notifyCategoryChangedParent(this, m_id, id, parent); });
    }
    if (type == unsigned(integerField(before, fields[kCategoryType]))) return 1;
    if (type == kRelatedCategory) {
      const int original = integerField(after, fields[kCategoryOriginal]);
      notices->push_back([=, this] { m_categoriesSource.notifyCategoryChangedToRelated(this, m_id, id, original); });
      return m_categoryTree->setRelatedCategory(id, original) && setCategoryTreeDirty();
    }
    notices->push_back([=, this] { m_categoriesSource.notifyCategoryChangedType(this, m_id, id, type); });
    return m_categoryTree->setCategoryType(id, type) && setCategoryTreeDirty();
  });
}

// ---- Leaving the slave state

int CVleDatabaseObject::clearMirroringSlaveState() {
  if (!m_mirroringSlave) return 1;
  const int cleared = underWriteLock(this, [&]() -> int {
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> properties, cached;
    if (!guard.locked() || !getCatalogProperties_alreadyLocked(&properties) ||
        !tSettings::setFlags(properties,
                             {{tSettings::kUseKey, 0}, {tSettings::kActiveKey, 0}, {tSettings::kSlaveKey, 0}}) ||
        !setCatalogProperties_alreadyLocked(properties) || !ok(properties->createCopy(&cached))) {
      return 0;
    }
    m_properties = cached;
    return 1;
  });
  if (!cleared) return 0;
  m_mirroringSlave = 0;
  m_propertiesSource.notifyCatalogPropertiesChanged(this, m_id);
  return 1;
}

// ---- What a mirror module copies

int CVleDatabaseObject::countRecords(tMirrorTableType kind, unsigned* count) {
  return underReadLock(this, [&]() -> int {
    if (!m_master || !m_misc) return closedError();
    if (kind == kMirrorMasterTableEntry) return m_master->countRecords(count);
    return kind != kMirrorMiscTableEntry || m_misc->countRecords(count);
  });
}

int CVleDatabaseObject::getIndRecord(tMirrorTableType kind, unsigned index, IPack** entry) {
  return underReadLock(this, [&]() -> int {
    if (!m_master || !m_misc) return closedError();
    if (kind == kMirrorMasterTableEntry) return m_master->getIndRecord(index, entry);
    if (kind != kMirrorMiscTableEntry) return 1;
    CInterfacePtr<IPack> record;
    if (!m_misc->getIndRecord(index, &record)) return 0;
    CXString name;
    if (tSettings::hasItem(record, kRecordNameKey) && ok(record->getString(kRecordNameKey, &name)) &&
        name == CXString(CCommonDBMiscTable::kPrefsRecord) && !handOutAsMastersPrefs(record)) {
      return 0;
    }
    *entry = record.detach();
    return 1;
  });
}

int CVleDatabaseObject::countRecords(const CXString& table, unsigned* count) {
  return underReadLock(this, [&]() -> int {
    CInterfacePtr<IIDList> ids;
    int counted = 0;
    if (!tableInterface(table, IID_IIDList, reinterpret_cast<void**>(&ids)) || !ok(ids->countIDs(&counted))) return 0;
    *count = unsigned(counted);
    return 1;
  });
}

int CVleDatabaseObject::getIndRecord(const CXString& table, unsigned index, int* recordID, IPack** record) {
  return underReadLock(this, [&]() -> int {
    CInterfacePtr<IIDList> ids;
    CInterfacePtr<ITableBrowsingPrivate> browsing;
    CInterfacePtr<IRecord> read;
    int id = 0, got = 0;
    if (!tableInterface(table, IID_IIDList, reinterpret_cast<void**>(&ids)) ||
        !tableInterface(table, IID_ITableBrowsingPrivate, reinterpret_cast<void**>(&browsing)) ||
        !ok(ids->getIDs(int(index), 1, &id, &got))) {
      return 0;
    }
    if (got != 1) return uerNoError(kdbeErrNotFound);
    if (!ok(browsing->getRecord_alreadyLocked(id, nullptr, &read, 0)) || !ok(read->getDataPack(record))) return 0;
    *recordID = id;
    return 1;
  });
}
