// Catalog maintenance of the catalog database object (VleDatabaseObject.h):
// the rebuild frame that empties a catalog so that a mirror or a rebuild
// fills it again table by table.

#include "CCthLockGuard.h"
#include "CPageMaps.h"
#include "DBMasterTable.h"
#include "DBMiscTable.h"
#include "MakeOwned.h"
#include "TableList.h"
#include "VlDBEngineErrors.h"
#include "VleDatabaseObject.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCommonRecursiveLock> tGuard;

}  // namespace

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
