// The engine tests' database double, fake mirroring handler and catalog
// fixture (DatabaseTestSupport.h).

#include "DatabaseTestSupport.h"

#include "CRecordFile.h"
#include "IPack.h"
#include "TestErrors.h"
#include "VlDBEngineErrors.h"
#include "uerErrors.h"

// The class has several interface bases, so each branch casts to the one asked for, which may
// shift the pointer. IUnknown is answered through the IDBMisc base, because a direct cast would be
// ambiguous and COM identity needs the same pointer for each IUnknown query. An unknown interface
// sets the out pointer to null as well as failing.
tResultCode CTestDatabase::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IDBMisc || iid == IID_IUnknown) {
    *out = static_cast<IDBMisc*>(this);
  } else if (iid == IID_IDatabase) {
    *out = static_cast<IDatabase*>(this);
  } else if (iid == IID_IMasterTable) {
    *out = static_cast<IMasterTable*>(this);
  } else {
    *out = nullptr;
    return kcomNoInterface;
  }
  return kcomSuccess;
}

tResultCode CTestDatabase::getName(CXString* out) {
  *out = name.c_str();
  return kcomSuccess;
}

namespace {

// The master table's result for a table named from outside: an unknown
// name is 8024, not damage.
template <class Call>
tResultCode checked(CDBMasterTable* master, const CXString& table, Call call) {
  // The short circuit keeps the operation from running once the name is refused, so the caller's
  // out parameters are then not touched by it. The callers' lambdas capture by reference, which
  // holds because the call is finished before this returns.
  return comResultOf(master->checkTableName(table) && call());
}

}  // namespace

// This operation and the next two fail with the same error whatever table is named; they neither
// consult the master table nor write to their out parameters.
tResultCode CTestDatabase::getAllFields(const CXString&, IPack**) { return comResultOf(uerNoError(kdbeErrNotOffered)); }

tResultCode CTestDatabase::getPlainTableMaxID(const CXString&, int*) { return comResultOf(uerNoError(kdbeErrNotOffered)); }

tResultCode CTestDatabase::setPlainTableMaxID(const CXString&, int) { return comResultOf(uerNoError(kdbeErrNotOffered)); }

tResultCode CTestDatabase::countFields(const CXString& table, int* count) {
  return checked(masterTable, table, [&] { return masterTable->countFields(table, count); });
}

tResultCode CTestDatabase::getIndField(const CXString& table, int index, unsigned* id, CXString* name,
                                       tFieldType* type) {
  return checked(masterTable, table, [&] { return masterTable->getIndField(table, index, id, name, type); });
}

tResultCode CTestDatabase::getSimpleIndexing(const CXString& table, unsigned id, unsigned* flags) {
  return checked(masterTable, table, [&] { return masterTable->getSimpleIndexing(table, id, flags); });
}

tResultCode CTestDatabase::getLogicalFile(const CXString& table, unsigned kind, int* file, int* found) {
  return checked(masterTable, table, [&] { return masterTable->getLogicalFile(table, kind, file, found); });
}

tResultCode CTestDatabase::setLogicalFile(const CXString& table, unsigned kind, int file) {
  return checked(masterTable, table, [&] { return masterTable->setLogicalFile(table, kind, file); });
}

tResultCode CTestDatabase::removeLogicalFile(const CXString& table, unsigned kind, int* removed) {
  return checked(masterTable, table, [&] { return masterTable->removeLogicalFile(table, kind, removed); });
}

tResultCode CTestDatabase::getSimpleIndexFile(const CXString& table, unsigned id, unsigned kind, int* file,
                                              int* found) {
  return checked(masterTable, table, [&] { return masterTable->getSimpleIndexFile(table, id, kind, file, found); });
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

// Counting tables, like fetching a name by index below, takes no table name, so both go straight
// to the master table without the name check.
tResultCode CTestDatabase::countTables(int* count) { return comResultOf(masterTable->countTables(count)); }

tResultCode CTestDatabase::getIndTableName(int index, CXString* name) {
  return comResultOf(masterTable->getIndTableName(index, name));
}

tResultCode CTestDatabase::removeTableEntry(const CXString& table) {
  return checked(masterTable, table, [&] { return masterTable->removeTableEntry(table); });
}

// The mirror's ID is written only when mirroring is on; otherwise the caller's variable keeps its
// value, and only the return value tells the two cases apart.
int CTestDatabase::useMirroring(_GUID* mirrorID) {
  if (mirrored) *mirrorID = mirror;
  return mirrored;
}

// The handler registers itself for its whole lifetime with the manager that getInstance returns,
// so constructing one in a test is enough to receive the calls. The destructor must take it out
// again, or the manager could call into a destroyed object.
CFakeMirrorHandler::CFakeMirrorHandler() { CDBMirrorManager::getInstance()->installDBMirrorHandler(this); }

CFakeMirrorHandler::~CFakeMirrorHandler() { CDBMirrorManager::getInstance()->uninstallDBMirrorHandler(this); }

int CFakeMirrorHandler::record(const char* operation, const _GUID& mirror, int kind, const CXString& name,
                               int recordID, IPack* data) {
  // The entry starts with an empty data pointer, which stays empty when the operation brings no
  // data.
  tMirrorCall call{operation, mirror, kind, name.getCharBuf(), recordID, {}};
  // A copy is logged, so that what the caller later does to its pack does not alter the entry. If
  // copying fails, the operation is refused and nothing is logged.
  if (data && comFailed(data->createCopy(&call.data))) return 0;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_calls.push_back(call);
  // The call is logged before the preset answer is returned, so with an answer of 0 a test still
  // finds the refused call in the log.
  return answer;
}

// The three table operations differ in the log only by their operation word, and they share one
// answer: setting it to 0 refuses adds, updates and deletes alike.
int CFakeMirrorHandler::addTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name,
                                      int recordID, IPack* data) {
  return record("add", mirror, kind, name, recordID, data);
}

int CFakeMirrorHandler::updateTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name,
                                         int recordID, IPack* data) {
  return record("update", mirror, kind, name, recordID, data);
}

int CFakeMirrorHandler::deleteTableEntry(const _GUID& mirror, tMirrorTableType kind, const CXString& name,
                                         int recordID) {
  return record("delete", mirror, kind, name, recordID, nullptr);
}

// The list is copied under the mutex, so a test can walk the result while other threads go on
// adding calls.
std::vector<tMirrorCall> CFakeMirrorHandler::calls() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_calls;
}

// Each test body starts with the catalog's write lock held, since link() ends by taking it.
void CatalogTest::SetUp() {
  PhysicalFileTest::SetUp();
  catalogFile = createCatalog();
  link();
}

void CatalogTest::TearDown() {
  unlock();
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so there may be no catalog to
  // close. unlock() above copes with that too, as the flag is then still false.
  if (catalogFile) {
    EXPECT_EQ(1, catalogFile->close(0)) << takeError();
  }
}

// Needed for each newly opened catalog object, not just the first: it gets the database double
// before the lock is taken.
void CatalogTest::link() {
  ASSERT_TRUE(catalogFile);
  catalogFile->setIDBMisc(&database);
  lock();
}

CInterfacePtr<IPhysicalFile> CatalogTest::physicalFile() {
  CInterfacePtr<IPhysicalFile> file;
  EXPECT_EQ(kcomSuccess, catalogFile->ExternalQueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&file)));
  return file;
}

CInterfacePtr<ILogicalFileMgr> CatalogTest::manager() {
  CInterfacePtr<ILogicalFileMgr> manager;
  EXPECT_EQ(kcomSuccess,
            catalogFile->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
  return manager;
}

// The number in lf chooses the path: 0 creates a record file and hands lf to create, any other
// value opens that logical file. A test that starts with lf = 0 and passes the same variable again
// after reopen() thus gets the file it created, provided create stored its number there.
CInterfacePtr<IRecordFile> CatalogTest::recordFile(int* lf) {
  CRecordFile* object = new CRecordFile;
  CInterfacePtr<IRecordFile> file;
  EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IRecordFile, reinterpret_cast<void**>(&file)));
  // The query gave the smart pointer its own reference, so the one from new is dropped here; the
  // object then lives as long as its interface pointers.
  object->ExternalRelease();
  EXPECT_EQ(kcomSuccess, *lf ? file->open(manager(), *lf) : file->create(manager(), lf)) << takeError();
  return file;
}

// Repeated calls do nothing. The flag is set only after the lock was obtained, because a failed
// ASSERT returns early, so unlock() never releases a lock that was not taken.
void CatalogTest::lock() {
  if (locked) return;
  ASSERT_EQ(1, catalogFile->writeLock());
  locked = true;
}

void CatalogTest::unlock() {
  if (!locked) return;
  EXPECT_EQ(1, catalogFile->writeUnlock(1, __FILE__, __LINE__));
  // Cleared even if the unlock reported a failure, since EXPECT does not return; TearDown will not
  // try a second time.
  locked = false;
}

// Closes the catalog and opens it anew, ending with the write lock held again, as a test body
// expects. Interfaces fetched earlier through manager(), physicalFile() or recordFile() belong to
// the old object and must be fetched again.
void CatalogTest::reopen() {
  unlock();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  catalogFile = openCatalog();
  link();
}
