// The engine tests' database double, fake mirroring handler and catalog
// fixture (DatabaseTestSupport.h).

#include "database/DatabaseTestSupport.h"

#include <sys/stat.h>

#include <fstream>

#include "storage/CRecordFile.h"
#include "storage/HeaderTestSupport.h"
#include "IIDPairTable.h"
#include "IPack.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "indexes/IndexTypes.h"
#include "TestErrors.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

tResultCode CTestDatabase::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IDBMisc || iid == IID_IUnknown) {
    *out = static_cast<IDBMisc*>(this);
  } else if (iid == IID_IDatabase) {
    *out = static_cast<IDatabase*>(this);
  } else if (iid == IID_IDatabasePrivate) {
    *out = static_cast<IDatabasePrivate*>(this);
  } else if (iid == IID_IMasterTable) {
    *out = static_cast<IMasterTable*>(this);
  } else if (iid == IID_IMasterTable2) {
    *out = static_cast<IMasterTable2*>(this);
  } else if (iid == IID_IMasterTable3) {
    *out = static_cast<IMasterTable3*>(this);
  } else if (iid == IID_IMasterTable4) {
    *out = static_cast<IMasterTable4*>(this);
  } else if (iid == IID_IMasterTable5) {
    *out = static_cast<IMasterTable5*>(this);
  } else if (iid == IID_IDBCategoriesPrivate && categories) {
    return categories->QueryInterface(iid, out);
  } else if (iid == IID_IDatabaseStatistics) {
    *out = static_cast<IDatabaseStatistics*>(this);
  } else if (iid == IID_IUpdateSource && offersUpdateSource) {
    *out = static_cast<IUpdateSource*>(this);
  } else {
    if (iid == IID_IDatabaseTriggers) ++triggerListQuestions;
    *out = nullptr;
    return kcomNoInterface;
  }
  return kcomSuccess;
}

tResultCode CTestDatabase::getName(CXString* out) { return comResultOf(getName_func(out)); }

namespace {

// The master table's result for a table named from outside: an unknown
// name is 8024, not damage.
template <class Call>
tResultCode checked(CDBMasterTable* master, const CXString& table, Call call) {
  return comResultOf(master->checkTableName(table) && call());
}

}  // namespace

namespace {

// The entry of `name` in `map`, with a reference; 8024 for another name.
template <class Table>
tResultCode handOut(const std::map<std::string, Table*>& map, const CXString& name, Table** table) {
  *table = nullptr;
  auto found = map.find(name.getCharBuf());
  if (found == map.end()) {
    CXString parameter = name;
    return comResultOf(uerNoErrorParam(kdbeErrNoSuchTable, &parameter));
  }
  *table = found->second;
  (*table)->AddRef();
  return kcomSuccess;
}

}  // namespace

tResultCode CTestDatabase::getStringListTable(const CXString& name, IStringListTable** list) {
  return handOut(stringLists, name, list);
}

tResultCode CTestDatabase::getIDPairTable(const CXString& name, IIDPairTable** table) {
  return handOut(relations, name, table);
}

int CTestDatabase::notifyCategoryRecordAssignmentChanged(const CStdSet<int>& categories) {
  CStdSet<int>::CIterator it;
  int id = 0;
  std::set<int> ids;
  if (!categories.iterator(&it)) return 0;
  while (it.next(&id)) ids.insert(id);
  categoryNotices.push_back(ids);
  return failCategoryNotices ? uerNoError(kdbeErrInternal) : 1;
}

int CTestDatabase::checkCategoryPermission(const CXString&, int) { return uerNoError(kdbeErrNotImplemented); }

tResultCode CTestDatabase::countRelations(int* count) { return comResultOf(masterTable->countRelations(count)); }

tResultCode CTestDatabase::getIndRelation(int index, CXString* relation, CXString* left, CXString* right) {
  return comResultOf(masterTable->getIndRelation(index, relation, left, right));
}

tResultCode CTestDatabase::getAllFields(const CXString&, IPack**) { return comResultOf(uerNoError(kdbeErrNotOffered)); }

tResultCode CTestDatabase::getPlainTableMaxID(const CXString&, int*) {
  return comResultOf(uerNoError(kdbeErrNotOffered));
}

tResultCode CTestDatabase::setPlainTableMaxID(const CXString&, int) {
  return comResultOf(uerNoError(kdbeErrNotOffered));
}

tResultCode CTestDatabase::createField(const CXString& table, unsigned id, const CXString& name,
                                       const tFieldType& type) {
  return checked(masterTable, table, [&] { return masterTable->createField(table, id, name, type); });
}

tResultCode CTestDatabase::deleteField(const CXString& table, unsigned id) {
  return checked(masterTable, table, [&] { return masterTable->deleteField(table, id); });
}

tResultCode CTestDatabase::countFields(const CXString& table, int* count) {
  return checked(masterTable, table, [&] { return masterTable->countFields(table, count); });
}

tResultCode CTestDatabase::getIndField(const CXString& table, int index, unsigned* id, CXString* name,
                                       tFieldType* type) {
  return checked(masterTable, table, [&] { return masterTable->getIndField(table, index, id, name, type); });
}

int CTestDatabase::fieldOf(const CXString& table, unsigned id, CXString* name, tFieldType* type) {
  return masterTable->checkTableName(table) && masterTable->getField(table, id, name, type);
}

tResultCode CTestDatabase::hasField(const CXString& table, unsigned id, int* has) {
  return checked(masterTable, table, [&] { return masterTable->hasField(table, id, has); });
}

tResultCode CTestDatabase::makeNewFieldID(const CXString& table, unsigned* id) {
  return checked(masterTable, table, [&] { return masterTable->makeNewFieldID(table, id); });
}

tResultCode CTestDatabase::setSimpleIndexing(const CXString& table, unsigned id, unsigned flags) {
  return checked(masterTable, table, [&] { return masterTable->setSimpleIndexing(table, id, flags); });
}

tResultCode CTestDatabase::getSimpleIndexing(const CXString& table, unsigned id, unsigned* flags) {
  return checked(masterTable, table, [&] { return masterTable->getSimpleIndexing(table, id, flags); });
}

tResultCode CTestDatabase::countSimpleIndices(const CXString& table, int* count) {
  return checked(masterTable, table, [&] { return masterTable->countSimpleIndices(table, count); });
}

tResultCode CTestDatabase::getIndSimpleIndex(const CXString& table, int index, unsigned* id, unsigned* flags) {
  return checked(masterTable, table, [&] { return masterTable->getIndSimpleIndex(table, index, id, flags); });
}

tResultCode CTestDatabase::getIndexType(const CXString& table, unsigned id, unsigned kind, tSortIndexType* type) {
  return checked(masterTable, table, [&] { return dbeGetFieldIndexType(masterTable, table, id, kind, version, type); });
}

tResultCode CTestDatabase::getLogicalFile(const CXString& table, unsigned kind, int* file, int* found) {
  return checked(masterTable, table, [&] { return masterTable->getLogicalFile(table, kind, file, found); });
}

tResultCode CTestDatabase::setLogicalFile(const CXString& table, unsigned kind, int file) {
  if (failLogicalFileEntries) return comResultOf(uerNoError(kdbeErrDiskFull));
  return checked(masterTable, table, [&] { return masterTable->setLogicalFile(table, kind, file); });
}

tResultCode CTestDatabase::removeLogicalFile(const CXString& table, unsigned kind, int* removed) {
  return checked(masterTable, table, [&] { return masterTable->removeLogicalFile(table, kind, removed); });
}

tResultCode CTestDatabase::getSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int* file,
                                              int* found) {
  return checked(masterTable, table, [&] { return masterTable->getSimpleIndexFile(table, id, kind, file, found); });
}

tResultCode CTestDatabase::setSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int file) {
  return checked(masterTable, table, [&] { return masterTable->setSimpleIndexFile(table, id, kind, file); });
}

tResultCode CTestDatabase::getHaveValueFile(const CXString& table, unsigned id, unsigned kind, int* file, int* found) {
  return checked(masterTable, table, [&] { return masterTable->getHaveValueFile(table, id, kind, file, found); });
}

tResultCode CTestDatabase::setHaveValueFile(const CXString& table, unsigned id, unsigned kind, int file) {
  return checked(masterTable, table, [&] { return masterTable->setHaveValueFile(table, id, kind, file); });
}

tResultCode CTestDatabase::removeSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int* removed) {
  return checked(masterTable, table, [&] { return masterTable->removeSimpleIndexFile(table, id, kind, removed); });
}

tResultCode CTestDatabase::getTableType(const CXString& table, unsigned char* type) {
  return checked(masterTable, table, [&] { return masterTable->getTableType(table, type); });
}

tResultCode CTestDatabase::setExternalName(const CXString& table, unsigned id, const CXString& name,
                                           unsigned language) {
  return checked(masterTable, table, [&] { return masterTable->setExternalName(table, id, name, language); });
}

tResultCode CTestDatabase::getExternalName(const CXString& table, unsigned id, unsigned language, CXString* name,
                                           int* found) {
  return checked(masterTable, table, [&] { return masterTable->getExternalName(table, id, language, name, found); });
}

tResultCode CTestDatabase::setGlobalID(const CXString& table, unsigned id, const _GUID& guid) {
  return checked(masterTable, table, [&] { return masterTable->setGlobalID(table, id, guid); });
}

int CTestDatabase::globalIDOf(const CXString& table, unsigned id, _GUID* guid, int* found) {
  return masterTable->checkTableName(table) && masterTable->getGlobalID(table, id, guid, found);
}

int CTestDatabase::tableOf(const CXString& name, ITable** table) { return !comFailed(handOut(tables, name, table)); }

int CTestDatabase::getDBVersion(unsigned* formatVersion, unsigned* subVersion) {
  *formatVersion = version;
  if (subVersion) *subVersion = 0;
  return 1;
}

int CTestDatabase::getName_func(CXString* out) {
  *out = name.c_str();
  return 1;
}

tResultCode CTestDatabase::getByGlobalID(const CXString& table, const _GUID& guid, unsigned* id, int* found) {
  return checked(masterTable, table, [&] { return masterTable->getByGlobalID(table, guid, id, found); });
}

tResultCode CTestDatabase::getFieldAdditionalProperties(const CXString& table, unsigned id, IPack** properties) {
  return checked(masterTable, table, [&] { return masterTable->getFieldAdditionalProperties(table, id, properties); });
}

tResultCode CTestDatabase::setFieldAdditionalProperties(const CXString& table, unsigned id, IPack* properties) {
  return checked(masterTable, table, [&] { return masterTable->setFieldAdditionalProperties(table, id, properties); });
}

tResultCode CTestDatabase::getGlobalAdditionalProperties(const CXString& table, IPack** properties) {
  return checked(masterTable, table, [&] { return masterTable->getGlobalAdditionalProperties(table, properties); });
}

tResultCode CTestDatabase::setGlobalAdditionalProperties(const CXString& table, IPack* properties) {
  return checked(masterTable, table, [&] { return masterTable->setGlobalAdditionalProperties(table, properties); });
}

tResultCode CTestDatabase::getStringList(const CXString& table, IPack** list) {
  return checked(masterTable, table, [&] { return masterTable->getStringList(table, list); });
}

tResultCode CTestDatabase::putStringList(const CXString& table, IPack* list) {
  return checked(masterTable, table, [&] { return masterTable->putStringList(table, list); });
}

tResultCode CTestDatabase::getStringListTableMaxID(const CXString& table, int* maxID) {
  return checked(masterTable, table, [&] { return masterTable->getStringListTableMaxID(table, maxID); });
}

tResultCode CTestDatabase::setStringListTableMaxID(const CXString& table, int maxID) {
  return checked(masterTable, table, [&] { return masterTable->setStringListTableMaxID(table, maxID); });
}

tResultCode CTestDatabase::getSortIndexLanguages(const CXString& table, unsigned id, unsigned*** languages) {
  return checked(masterTable, table, [&] { return masterTable->getSortIndexLanguages(table, id, languages); });
}

tResultCode CTestDatabase::setSortIndexLanguages(const CXString& table, unsigned id, unsigned* languages,
                                                 unsigned count) {
  return checked(masterTable, table, [&] { return masterTable->setSortIndexLanguages(table, id, languages, count); });
}

tResultCode CTestDatabase::setSortIndexFile(const CXString& table, unsigned id, unsigned language, int file) {
  return checked(masterTable, table, [&] { return masterTable->setSortIndexFile(table, id, language, file); });
}

tResultCode CTestDatabase::getSortIndexFile(const CXString& table, unsigned id, unsigned language, int* file,
                                            int* found) {
  return checked(masterTable, table, [&] { return masterTable->getSortIndexFile(table, id, language, file, found); });
}

tResultCode CTestDatabase::getIndFieldProperties(const CXString& table, int index, unsigned* id, int* hasGUID,
                                                 _GUID* guid, tFieldType* type, unsigned* indexing, CXString* name,
                                                 unsigned* language, CXString* externalName, IPack** externalNames,
                                                 IPack** additionalProperties) {
  return checked(masterTable, table, [&] {
    return masterTable->getIndFieldProperties(table, index, id, hasGUID, guid, type, indexing, name, language,
                                              externalName, externalNames, additionalProperties);
  });
}

tResultCode CTestDatabase::getFieldProperties(const CXString& table, const _GUID& guid, unsigned* id, tFieldType* type,
                                              unsigned* indexing, CXString* name, unsigned* language,
                                              CXString* externalName, IPack** externalNames,
                                              IPack** additionalProperties) {
  return checked(masterTable, table, [&] {
    return masterTable->getFieldProperties(table, guid, id, type, indexing, name, language, externalName, externalNames,
                                           additionalProperties);
  });
}

tResultCode CTestDatabase::setFieldProperties(const CXString& table, unsigned id, unsigned indexing,
                                              const CXString& name, unsigned language, const CXString& externalName,
                                              IPack* externalNames, IPack* additionalProperties) {
  return checked(masterTable, table, [&] {
    return masterTable->setFieldProperties(table, id, indexing, name, language, externalName, externalNames,
                                           additionalProperties);
  });
}

tResultCode CTestDatabase::getFieldsProperties(const CXString& table, IPack** fields) {
  return checked(masterTable, table, [&] { return masterTable->getFieldsProperties(table, fields); });
}

tResultCode CTestDatabase::getAllFormulaFields(const CXString& table, CStdSet<unsigned>* ids) {
  return checked(masterTable, table, [&] { return masterTable->getAllFormulaFields(table, ids); });
}

// Never an error: an unknown table has no fields.
tResultCode CTestDatabase::findFieldByName(const CXString& table, const CXString& name, unsigned* id, int* found) {
  return comResultOf(masterTable->findFieldByName(table, name, id, found));
}

tResultCode CTestDatabase::countTables(int* count) { return comResultOf(masterTable->countTables(count)); }

tResultCode CTestDatabase::getIndTableName(int index, CXString* name) {
  return comResultOf(masterTable->getIndTableName(index, name));
}

tResultCode CTestDatabase::removeTableEntry(const CXString& table) {
  return checked(masterTable, table, [&] { return masterTable->removeTableEntry(table); });
}

tResultCode CTestDatabase::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return comResultOf(iid != IID_INotifyIdle || idleListeners.registerUpdateInterface(listener));
}

tResultCode CTestDatabase::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return comResultOf(iid != IID_INotifyIdle || idleListeners.unregisterUpdateInterface(listener));
}

int CTestDatabase::isMirroringSlave(int* isSlave) {
  *isSlave = mirroringSlave;
  return failSlaveQuestion ? uerNoError(kdbeErrInternal) : 1;
}

int CTestDatabase::useMirroring(_GUID* mirrorID) {
  if (mirrored) *mirrorID = mirror;
  return mirrored;
}

int CTestDatabase::getDateFields(const CXString& table, CStdSet<unsigned>* fields) {
  return masterTable->getDateFields(table, fields);
}

int CTestDatabase::getAllTableNames(CStdSet<CXString>* names) { return masterTable->getAllTableNames(names); }

CFakeMirrorHandler::CFakeMirrorHandler() { CDBMirrorManager::getInstance()->installDBMirrorHandler(this); }

CFakeMirrorHandler::~CFakeMirrorHandler() { CDBMirrorManager::getInstance()->uninstallDBMirrorHandler(this); }

int CFakeMirrorHandler::record(const char* operation, const _GUID& mirror, int kind, const CXString& name, int recordID,
                               IPack* data) {
  tMirrorCall call{operation, mirror, kind, name.getCharBuf(), recordID, {}};
  if (data && comFailed(data->createCopy(&call.data))) return 0;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_calls.push_back(call);
  return answer;
}

int CFakeMirrorHandler::addTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name, int recordID,
                                      IPack* data) {
  return record("add", mirror, kind, name, recordID, data);
}

int CFakeMirrorHandler::updateTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name, int recordID,
                                         IPack* data) {
  return record("update", mirror, kind, name, recordID, data);
}

int CFakeMirrorHandler::deleteTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name,
                                         int recordID) {
  return record("delete", mirror, kind, name, recordID, nullptr);
}

std::vector<tMirrorCall> CFakeMirrorHandler::calls() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_calls;
}

std::map<unsigned, unsigned> MasterTableTest::storedIndexing(const char* table) {
  std::map<unsigned, unsigned> stored;
  int count = 0;
  EXPECT_EQ(1, master->countSimpleIndices(table, &count));
  for (int i = 0; i < count; ++i) {
    unsigned field = 0, flags = 0;
    EXPECT_EQ(1, master->getIndSimpleIndex(table, i, &field, &flags));
    stored[field] = flags;
  }
  return stored;
}

CInterfacePtr<IPack> newRecordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

void CatalogTest::SetUp() {
  PhysicalFileTest::SetUp();
  catalogFile = createCatalog();
  link();
}

void CatalogTest::TearDown() {
  unlock();
  if (catalogFile) {
    EXPECT_EQ(1, catalogFile->close(0)) << takeError();
  }
}

void CatalogTest::link() {
  ASSERT_TRUE(catalogFile);
  catalogFile->setIDBMisc(&database);
  ASSERT_EQ(kcomSuccess, manager()->getDBVersion(&database.version, nullptr));
  lock();
}

CInterfacePtr<IPhysicalFile> CatalogTest::physicalFile() {
  CInterfacePtr<IPhysicalFile> file;
  EXPECT_EQ(kcomSuccess, catalogFile->ExternalQueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&file)));
  return file;
}

CInterfacePtr<ILogicalFileMgr> CatalogTest::manager() {
  CInterfacePtr<ILogicalFileMgr> manager;
  EXPECT_EQ(kcomSuccess, catalogFile->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
  return manager;
}

CInterfacePtr<IRecordFile> CatalogTest::recordFile(int* lf) {
  CRecordFile* object = new CRecordFile;
  CInterfacePtr<IRecordFile> file;
  EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IRecordFile, reinterpret_cast<void**>(&file)));
  object->ExternalRelease();
  EXPECT_EQ(kcomSuccess, *lf ? file->open(manager(), *lf) : file->create(manager(), lf)) << takeError();
  return file;
}

void CatalogTest::lock() {
  if (locked) return;
  ASSERT_EQ(1, catalogFile->writeLock());
  locked = true;
}

void CatalogTest::unlock() {
  if (!locked) return;
  EXPECT_EQ(1, catalogFile->writeUnlock(1, __FILE__, __LINE__));
  locked = false;
}

void CatalogTest::reopen() {
  unlock();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  catalogFile = openCatalog();
  link();
}

void CatalogTest::useEmptyCatalog(unsigned version) {
  unlock();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  catalogFile.reset();
  std::ofstream(catalog, std::ios::binary | std::ios::trunc) << emptyCatalogBytes(version);
  catalogFile = openCatalog();
  link();
}

void MasterTableTest::useVersion(unsigned version) {
  database.masterTable = nullptr;
  master.reset();
  useEmptyCatalog(version);
  master = std::make_unique<CDBMasterTable>(&database, physicalFile());
  ASSERT_EQ(1, master->create()) << takeError();
  database.masterTable = master.get();
}

void MasterTableTest::reopenReadOnly() {
  database.masterTable = nullptr;
  master.reset();
  unlock();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  ASSERT_EQ(0, chmod(catalog.c_str(), 0444));
  catalogFile = openCatalog();
  ASSERT_TRUE(catalogFile);
  catalogFile->setIDBMisc(&database);
  master = std::make_unique<CDBMasterTable>(&database, physicalFile());
  int damaged = 0;
  ASSERT_EQ(1, master->load(&damaged)) << takeError();
  database.masterTable = master.get();
}

void MasterTableTest::reload() {
  database.masterTable = nullptr;
  master.reset();
  reopen();
  master = std::make_unique<CDBMasterTable>(&database, physicalFile());
  int damaged = 0;
  ASSERT_EQ(1, master->load(&damaged)) << takeError();
  database.masterTable = master.get();
}

void MasterTableTest::SetUp() {
  CatalogTest::SetUp();
  master = std::make_unique<CDBMasterTable>(&database, physicalFile());
  ASSERT_EQ(1, master->create()) << takeError();
  database.masterTable = master.get();
}

void MasterTableTest::TearDown() {
  database.masterTable = nullptr;
  master.reset();
  CatalogTest::TearDown();
  chmod(catalog.c_str(), 0644);
}
