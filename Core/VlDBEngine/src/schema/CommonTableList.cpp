// The open tables of a catalog by name (CommonTableList.h).

#include "schema/CommonTableList.h"

#include "CCthLockGuard.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthSimpleLock> tListGuard;

}  // namespace

CCommonTableList::CCommonTableList(IMasterTable* masterTable) : m_master(masterTable) {}

CCommonTableList::~CCommonTableList() {
  const tListGuard guard(m_lock);
  m_tables.clear();
}

std::vector<CCommonTableList::tEntry>::iterator CCommonTableList::find(const CXString& name) {
  auto entry = m_tables.begin();
  while (entry != m_tables.end() && entry->first != name) ++entry;
  return entry;
}

int CCommonTableList::noSuchTable(const CXString& name) {
  CXString parameter = name;
  return uerNoErrorParam(kdbeErrNoSuchTable, &parameter);
}

int CCommonTableList::load(int* damaged) {
  if (damaged && *damaged) return 1;
  if (getCount() > 0) return 1;
  int count = 0;
  if (comFailed(m_master->countTables(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    CXString name;
    if (comFailed(m_master->getIndTableName(index, &name)) || !openTable(name, damaged)) return 0;
  }
  return 1;
}

int CCommonTableList::openTable(const CXString& name, int* damaged) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (find(name) != m_tables.end()) {
    CXString parameter = name;
    return uerNoErrorParam(kdbeErrTableExists, &parameter);
  }
  unsigned char type = 0;
  if (comFailed(m_master->getTableType(name, &type))) return 0;
  CInterfacePtr<ITablePrivate> table;
  if (!newTableInstance(name, type, &table, damaged)) return 0;
  m_tables.emplace_back(name, table);
  return 1;
}

int CCommonTableList::getCount() {
  const tListGuard guard(m_lock);
  return guard.locked() ? int(m_tables.size()) : 0;
}

int CCommonTableList::getIndEntry(int index, CXString* name, ITablePrivate** table) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (index < 0 || size_t(index) >= m_tables.size()) return uerNoError(kdbeErrOutOfRange);
  if (name) *name = m_tables[index].first;
  if (table) *table = CInterfacePtr<ITablePrivate>(m_tables[index].second).detach();
  return 1;
}

int CCommonTableList::hasEntry(const CXString& name) {
  const tListGuard guard(m_lock);
  return guard.locked() && find(name) != m_tables.end();
}

int CCommonTableList::get(const CXString& name, ITablePrivate** table) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const auto entry = find(name);
  if (entry == m_tables.end()) return noSuchTable(name);
  *table = CInterfacePtr<ITablePrivate>(entry->second).detach();
  return 1;
}

int CCommonTableList::put(const CXString& name, ITablePrivate* table) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const auto entry = find(name);
  if (entry == m_tables.end()) {
    m_tables.emplace_back(name, CInterfacePtr<ITablePrivate>(table));
  } else {
    entry->second = table;
  }
  return 1;
}

int CCommonTableList::getAndRemove(const CXString& name, ITablePrivate** table) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const auto entry = find(name);
  if (entry == m_tables.end()) return noSuchTable(name);
  *table = entry->second.detach();
  m_tables.erase(entry);
  return 1;
}

int CCommonTableList::closeAllTables() {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return 0;
  for (const tEntry& entry : m_tables) entry.second->close();
  m_tables.clear();
  return 1;
}
