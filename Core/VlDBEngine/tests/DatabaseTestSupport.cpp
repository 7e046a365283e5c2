// The engine tests' database double, fake mirroring handler and catalog
// fixture (DatabaseTestSupport.h).

#include "DatabaseTestSupport.h"

#include "CRecordFile.h"
#include "IPack.h"
#include "TestErrors.h"

tResultCode CTestDatabase::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IDBMisc || iid == IID_IUnknown) {
    *out = static_cast<IDBMisc*>(this);
  } else if (iid == IID_IDatabase) {
    *out = static_cast<IDatabase*>(this);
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

int CTestDatabase::useMirroring(_GUID* mirrorID) {
  if (mirrored) *mirrorID = mirror;
  return mirrored;
}

CFakeMirrorHandler::CFakeMirrorHandler() { CDBMirrorManager::getInstance()->installDBMirrorHandler(this); }

CFakeMirrorHandler::~CFakeMirrorHandler() { CDBMirrorManager::getInstance()->uninstallDBMirrorHandler(this); }

int CFakeMirrorHandler::record(const char* operation, const _GUID& mirror, int kind, const CXString& name,
                               int recordID, IPack* data) {
  tMirrorCall call{operation, mirror, kind, name.getCharBuf(), recordID, {}};
  if (data && comFailed(data->createCopy(&call.data))) return 0;
  std::lock_guard<std::mutex> guard(m_mutex);
  m_calls.push_back(call);
  return answer;
}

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

std::vector<tMirrorCall> CFakeMirrorHandler::calls() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_calls;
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
