// The miscellaneous table of a catalog file (DBMiscTable.h).

#include "schema/DBMiscTable.h"

#include <new>

#include "DBMirrorManager.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

CDBMiscTable::CDBMiscTable(CVleDatabase* database, IPhysicalFile* physicalFile)
    : m_database(database), m_physicalFile(physicalFile) {}

CDBMiscTable::~CDBMiscTable() { m_records = nullptr; }

int CDBMiscTable::newStore() {
  m_records = nullptr;
  m_store.reset(new (std::nothrow) CNamedRecords);
  if (!m_store) return uerNoError(kdbeErrOutOfMemory);
  m_records = m_store.get();
  return 1;
}

int CDBMiscTable::create() {
  return newStore() && m_store->create(kLogicalFile, m_physicalFile) &&
         withRecords([&](int loaded) -> int { return !loaded || ensurePrefs(); });
}

int CDBMiscTable::load(int* deferLoad) {
  return newStore() && m_store->load(kLogicalFile, m_physicalFile, deferLoad);
}

int CDBMiscTable::repair() {
  if (!m_store) return uerNoError(kdbeErrNoLogicalFile);
  return m_store->repair() && withRecords([&](int loaded) -> int { return !loaded || ensurePrefs(); });
}

int CDBMiscTable::updateMiscRecord(const CXString& name, IPack* pack) {
  _GUID mirror = {};
  if (!m_records || !m_records->updateRecord(name, pack)) return 0;
  if (!m_database || !m_database->useMirroring(&mirror)) return 1;
  return CDBMirrorManager::getInstance()->updateTableEntry(mirror, kMirrorMiscTableEntry, name, 0, pack);
}

int CDBMiscTable::performInitialMirroring() {
  _GUID mirror = {};
  if (!m_database || !m_database->useMirroring(&mirror)) return 1;
  CDBMirrorManager* manager = CDBMirrorManager::getInstance();
  return withRecords([&](int loaded) -> int {
    if (!loaded) return 1;
    for (const char* name : {kPrefsRecord, kCategoriesRecord}) {
      CInterfacePtr<IPack> record;
      if (name == kCategoriesRecord && !m_records->hasEntry(name)) continue;
      if ((name == kPrefsRecord && !ensurePrefs()) || !m_records->getRecordCopy(name, &record) ||
          !manager->addTableEntry(mirror, kMirrorMiscTableEntry, name, 0, record)) {
        return 0;
      }
    }
    return 1;
  });
}
