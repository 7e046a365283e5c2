// The tables of the catalog database object (VleDatabaseObject.h): the
// open tables by name, new tables and their removal, and the relations.
// The getters take no database lock; the table list changes only under the
// write lock or while the catalog opens, is made or closes.

#include "schema/DBMasterTable.h"
#include "IIDPairTable.h"
#include "IStringListTable.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

namespace {

constexpr unsigned char kRecordTable = 1;
constexpr unsigned char kStringListTable = 2;
constexpr unsigned char kRelationTable = 3;

constexpr unsigned kFieldCategories = 0xFFFFFFFF;
constexpr unsigned kSortIndex = 1;
// The first format version whose record table indexes its records'
// categories as a whole.
constexpr unsigned kCategoryIndexVersion = 12;

}  // namespace

int CVleDatabaseObject::masterTable(CDBMasterTable** master) {
  *master = m_master.get();
  return *master ? 1 : closedError();
}

int CVleDatabaseObject::tableInterface(const CXString& name, const _GUID& iid, void** out) {
  if (!checkNotClosed()) return 0;
  if (!m_tables) return closedError();
  CInterfacePtr<ITablePrivate> table;
  if (!m_tables->get(name, &table)) return 0;
  return (!comFailed(table->QueryInterface(iid, out)) && *out) || uerNoError(kdbeErrNoInterface);
}

int CVleDatabaseObject::getTable(const CXString& name, ITable** table) {
  return tableInterface(name, IID_ITable, reinterpret_cast<void**>(table));
}

int CVleDatabaseObject::getStringListTable(const CXString& name, IStringListTable** table) {
  return tableInterface(name, IID_IStringListTable, reinterpret_cast<void**>(table));
}

int CVleDatabaseObject::getIDPairTable(const CXString& name, IIDPairTable** table) {
  return tableInterface(name, IID_IIDPairTable, reinterpret_cast<void**>(table));
}

int CVleDatabaseObject::getIndTable(int index, ITablePrivate** table) {
  return (m_tables || closedError()) && m_tables->getIndEntry(index, nullptr, table);
}

// ---- New tables and their removal

int CVleDatabaseObject::createTableOf(const CXString& name, unsigned char type, const _GUID& iid, void** out) {
  if (!checkNotClosed() || !checkAccessible() || !writeLock()) return 0;
  CInterfacePtr<ITablePrivate> table;
  const int made = createTableGeneric(name, type, &table) &&
                   ((!comFailed(table->QueryInterface(iid, out)) && *out) || uerNoError(kdbeErrNoInterface));
  return writeUnlock(made, __FILE__, __LINE__) && made;
}

int CVleDatabaseObject::createTableWithFieldProperties(const CXString& name, ITable** table) {
  return createTableOf(name, kRecordTable, IID_ITable, reinterpret_cast<void**>(table));
}

int CVleDatabaseObject::createStringListTable(const CXString& name, IStringListTable** table) {
  return createTableOf(name, kStringListTable, IID_IStringListTable, reinterpret_cast<void**>(table));
}

int CVleDatabaseObject::createIDPairTable(const CXString& name, IIDPairTable** table) {
  return createTableOf(name, kRelationTable, IID_IIDPairTable, reinterpret_cast<void**>(table));
}

int CVleDatabaseObject::createTableGeneric(const CXString& name, unsigned char type, ITablePrivate** table) {
  CDBMasterTable* master = nullptr;
  if (!masterTable(&master) || !master->createTableEntry(name, type) || !m_tables->openTable(name, nullptr) ||
      !m_tables->get(name, table)) {
    return 0;
  }
  return addCategoryIndexEntry(name);
}

int CVleDatabaseObject::addCategoryIndexEntry(const CXString& name) {
  unsigned version = 0;
  if (name != CXString("AssetRecords")) return 1;
  if (!getDBVersion(&version, nullptr)) return 0;
  return version < kCategoryIndexVersion || m_master->setSimpleIndexing(name, kFieldCategories, kSortIndex);
}

int CVleDatabaseObject::skipsTable(const CXString& name, int* skip) {
  unsigned version = 0;
  *skip = 0;
  if (name != CXString("RecordCategoryRelations")) return 1;
  if (!getDBVersion(&version, nullptr)) return 0;
  *skip = version >= kCategoryIndexVersion;
  return 1;
}

int CVleDatabaseObject::deleteTable(const CXString& name) {
  if (!checkNotClosed() || !checkAccessible() || !writeLock()) return 0;
  CInterfacePtr<ITablePrivate> table;
  const int removed = m_tables->getAndRemove(name, &table) && !comFailed(table->remove());
  return writeUnlock(removed, __FILE__, __LINE__) && removed;
}

int CVleDatabaseObject::verifyTableName(const CXString& name, CXString* stored) {
  CDBMasterTable* master = nullptr;
  return checkNotClosedNorMaintenance() && masterTable(&master) && master->verifyTableName(name, stored);
}

// ---- Relations

int CVleDatabaseObject::defineRelation(const CXString& relation, const CXString& left, const CXString& right) {
  CDBMasterTable* master = nullptr;
  if (!masterTable(&master) || !writeLock()) return 0;
  const int defined = master->defineRelation(relation, left, right);
  return writeUnlock(defined, __FILE__, __LINE__) && defined;
}

int CVleDatabaseObject::countRelations(int* count) {
  CDBMasterTable* master = nullptr;
  return masterTable(&master) && master->countRelations(count);
}

int CVleDatabaseObject::getIndRelation(int index, CXString* relation, CXString* left, CXString* right) {
  CDBMasterTable* master = nullptr;
  return masterTable(&master) && master->getIndRelation(index, relation, left, right);
}
