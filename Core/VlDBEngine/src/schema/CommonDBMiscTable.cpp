// The records of the miscellaneous table (CommonDBMiscTable.h).

#include "schema/CommonDBMiscTable.h"

#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// The most catalog-properties items a "Prefs" record is cleared of.
constexpr int kMaxPropertiesItems = 100;

int newRecordPack(IPack** out) { return !comFailed(createRecPackInstance(out)); }

}  // namespace

CCommonDBMiscTable::~CCommonDBMiscTable() = default;

// The chain stops at the first failure and addRecord comes last, so a half-filled pack never
// reaches the store. 'CtPp' is left out, which is why its readers ask hasKey first. Needs a loaded
// store.
int CCommonDBMiscTable::ensurePrefs() {
  if (m_records->hasEntry(kPrefsRecord)) return 1;
  CInterfacePtr<IPack> prefs;
  return newRecordPack(&prefs) && !comFailed(prefs->putString(kNamedRecordNameKey, kPrefsRecord)) &&
         !comFailed(prefs->putString(kDatabaseNameKey, "")) && !comFailed(prefs->putBool(kFlushImmediatelyKey, 0)) &&
         m_records->addRecord(kPrefsRecord, prefs);
}

// Because of ensurePrefs, even a getter can add the record to the store.
int CCommonDBMiscTable::readPrefs(IPack** prefs) { return ensurePrefs() && m_records->getRecordCopy(kPrefsRecord, prefs); }

template <class Change>
int CCommonDBMiscTable::changePrefs(Change&& change) {
  return withRecords([&](int loaded) -> int {
    if (!loaded) return 1;
    CInterfacePtr<IPack> prefs;
    if (!ensurePrefs() || !m_records->getRecordAndLock(kPrefsRecord, &prefs)) return 0;
    // `change` returns 0 to give up, and then nothing is written back.
    const int written = change(prefs.operator->()) && updateMiscRecord(kPrefsRecord, prefs);
    // releaseLock stands first so that it also runs when the change failed; with the operands
    // swapped, a failed change would keep the lock of getRecordAndLock. withRecords releases its
    // own lock afterwards.
    return m_records->releaseLock() && written;
  });
}

// ---- "Prefs"

int CCommonDBMiscTable::getDatabaseName(CXString* name) {
  *name = "";
  // A missing key counts as success and leaves the name as the caller set it, here empty.
  auto readName = [&](IPack* prefs) -> int {
    int has = 0;
    return !comFailed(prefs->hasKey(kDatabaseNameKey, &has)) &&
           (!has || !comFailed(prefs->getString(kDatabaseNameKey, name)));
  };
  return withRecords([&](int loaded) -> int {
    CInterfacePtr<IPack> prefs;
    if (loaded) return readPrefs(&prefs) && readName(prefs);
    // withRecords also calls this with 0 when there is no store at all, so the pointer is checked
    // before the temporary load.
    if (!m_records) return 1;
    const CuerSilentScope silent;
    // Uses hasEntry instead of ensurePrefs, so that a temporary load adds no record. A failed read
    // may have touched the name, hence the reset to empty.
    if (m_records->loadRecords(0) && m_records->hasEntry(kPrefsRecord) &&
        m_records->getRecordCopy(kPrefsRecord, &prefs) && !readName(prefs)) {
      *name = "";
    }
    // Runs whether or not the load succeeded, and puts the store back into its deferred state
    // before the lock is released.
    m_records->unloadRecords();
    return 1;
  });
}

int CCommonDBMiscTable::setDatabaseName(const CXString& name) {
  return changePrefs([&](IPack* prefs) -> int { return !comFailed(prefs->putString(kDatabaseNameKey, name)); });
}

int CCommonDBMiscTable::getFlushImmediately(int* flush) {
  *flush = 0;
  return withRecords([&](int loaded) -> int {
    CInterfacePtr<IPack> prefs;
    int has = 0;
    // Both an unloaded store and a missing key succeed with the 0 set above.
    return !loaded || (readPrefs(&prefs) && !comFailed(prefs->hasKey(kFlushImmediatelyKey, &has)) &&
                       (!has || !comFailed(prefs->getBool(kFlushImmediatelyKey, flush))));
  });
}

int CCommonDBMiscTable::setFlushImmediately(int flush) {
  return changePrefs([&](IPack* prefs) -> int { return !comFailed(prefs->putBool(kFlushImmediatelyKey, flush)); });
}

int CCommonDBMiscTable::getCatalogProperties(IPack** properties) {
  return withRecords([&](int loaded) -> int {
    CInterfacePtr<IPack> prefs;
    int has = 0;
    if (!loaded || !readPrefs(&prefs) || comFailed(prefs->hasKey(kCatalogPropertiesKey, &has))) return 0;
    // The new empty pack is not put into "Prefs"; it takes setCatalogProperties to store it.
    return has ? !comFailed(prefs->getPack(kCatalogPropertiesKey, properties)) : newRecordPack(properties);
  });
}

int CCommonDBMiscTable::setCatalogProperties(IPack* properties) {
  return changePrefs([&](IPack* prefs) -> int {
    int has = 1;
    // `has` starts at 1 to enter the loop, and the key is looked up again after each delete. With
    // one stored item, the first pass deletes it, the second finds none and the loop ends.
    for (int removed = 0; removed < kMaxPropertiesItems && has; ++removed) {
      if (comFailed(prefs->hasKey(kCatalogPropertiesKey, &has))) return 0;
      if (has && comFailed(prefs->deleteItem(kCatalogPropertiesKey))) return 0;
    }
    return !comFailed(prefs->putPack(kCatalogPropertiesKey, properties));
  });
}

// ---- "Categories"

int CCommonDBMiscTable::readCategoryTree(IPack** tree) {
  return withRecords([&](int loaded) -> int {
    return loaded && m_records->hasEntry(kCategoriesRecord) ? m_records->getRecordCopy(kCategoriesRecord, tree)
                                                             : newRecordPack(tree);
  });
}

int CCommonDBMiscTable::writeCategoryTree(IPack* tree) {
  // Done before the store is looked at, so the caller's pack gets the name even when nothing is
  // stored.
  if (comFailed(tree->putString(kNamedRecordNameKey, kCategoriesRecord))) return 0;
  return withRecords([&](int loaded) -> int {
    if (!loaded) return 1;
    return m_records->hasEntry(kCategoriesRecord) ? m_records->updateRecord(kCategoriesRecord, tree)
                                                  : m_records->addRecord(kCategoriesRecord, tree);
  });
}

// ---- Records for mirroring

int CCommonDBMiscTable::countRecords(unsigned* count) {
  *count = 0;
  int records = 0;
  if (!m_records) return 1;
  if (!m_records->countRecords(&records)) return 0;
  *count = unsigned(records);
  return 1;
}

int CCommonDBMiscTable::getIndRecord(unsigned position, IPack** record) {
  // Checked here because withRecords would run the lambda with a null store.
  if (!m_records) return uerNoError(kdbeErrOutOfRange);
  // One lock spans both calls, so the name found at `position` still belongs to a record when it
  // is copied.
  return withRecords([&](int) -> int {
    CXString name;
    return m_records->getIndName(int(position), &name) && m_records->getRecordCopy(name, record);
  });
}
