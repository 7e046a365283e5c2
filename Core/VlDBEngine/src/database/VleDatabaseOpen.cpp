// Opening, creating and closing the catalog file of the catalog database
// object (VleDatabaseObject.h).

#include <cstring>
#include <mutex>
#include <new>

#include "common/AdoptInterface.h"
#include "CCthLockGuard.h"
#include "storage/CPhysicalFile.h"
#include "storage/CTempFile.h"
#include "schema/CategoryTree.h"
#include "schema/DBMasterTable.h"
#include "schema/DBMiscTable.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "common/MakeOwned.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

namespace {

constexpr const char* kCatalogExtension = ".vkf";
constexpr unsigned kCatalogMagic = ".vkf"_4cc;
constexpr unsigned kBackupMagic = "VlBk"_4cc;

// Serialises the closes of every catalog of the process.
std::recursive_mutex g_closeLock;

// The catalog's name for its file: the file's name without ".vkf" (exact
// case), unless the name is nothing but the extension.
int catalogNameOf(IFileRef* path, CXString* name) {
  if (comFailed(path->getFileName(name))) return 0;
  const char* text = name->getCharBuf();
  const size_t length = text ? std::strlen(text) : 0;
  const size_t extension = std::strlen(kCatalogExtension);
  if (length > extension && std::strcmp(text + length - extension, kCatalogExtension) == 0) {
    *name = CXString(std::string(text, length - extension).c_str());
  }
  return 1;
}

unsigned swapped(unsigned value) { return __builtin_bswap32(value); }

}  // namespace

// ---- Objects of the catalog

int CVleDatabaseObject::createPhysicalFileInstance(int kind) {
  if (!m_link) m_link = new (std::nothrow) CDatabaseLink(this);
  CPhysicalFile* file = m_link ? new (std::nothrow) CPhysicalFile(kind) : nullptr;
  if (file) file->setIDBMisc(static_cast<IDBMisc*>(m_link));
  CInterfacePtr<IPhysicalFile> physical;
  if (!adopt(file, IID_IPhysicalFile, &physical)) return 0;
  m_physicalFile = physical;
  return 1;
}

int CVleDatabaseObject::createTempFileInstance() {
  m_tempFile = nullptr;
  CInterfacePtr<IUnknown> made;
  if (!createTempFile(&made)) return 0;
  if (comFailed(made->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&m_tempFile))) || !m_tempFile) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

int CVleDatabaseObject::fileManager(ILogicalFileMgr** manager) {
  if (comFailed(m_physicalFile->QueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(manager))) || !*manager) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

// ---- Opening

int CVleDatabaseObject::initFromPath(IFileRef* path, int isUsersCatalog) {
  m_usersCatalog = isUsersCatalog;
  if (!openFile(path, kEngineFileCatalog)) return 0;
  // A damaged catalog waits for its repair before it mirrors again.
  int damaged = 0;
  isDamaged(&damaged);
  if (damaged) return 1;
  if (!writeLock()) return 0;
  // A start that fails has written nothing: the lock goes as after a
  // successful write, and the open fails with the start's error.
  const int started = startMirroringFromCatalogProperties();
  if (writeUnlock(1, __FILE__, __LINE__) && started) return 1;
  // The start's error stays the caller's.
  const CuerSilentScope silent;
  close();
  return 0;
}

int CVleDatabaseObject::openFile(IFileRef* path, int kind) {
  int damaged = 0, categoryTreeDamaged = 0;
  const int opened = createPhysicalFileInstance(kind) && createTempFileInstance() &&
                     !comFailed(m_physicalFile->open(path, &damaged)) &&
                     loadDBFromPhysFile(&damaged, &categoryTreeDamaged);
  m_path = path;
  // The name is cached now, for the errors that name the catalog.
  CXString name;
  if (opened) getName(&name);
  if (opened && (damaged || categoryTreeDamaged)) notifyDBDamaged(__FILE__, __LINE__, damaged, categoryTreeDamaged);
  if (!opened) {
    // The open's error stays the caller's.
    const CuerSilentScope silent;
    close();
  }
  return opened;
}

int CVleDatabaseObject::loadDBFromPhysFile(int* damaged, int* categoryTreeDamaged) {
  CInterfacePtr<ILogicalFileMgr> manager;
  if (!checkNotClosedNorMaintenance() || comFailed(m_tempFile->checkTempSpace(kTempSpaceForLoad)) ||
      !fileManager(&manager)) {
    return 0;
  }
  if (!makeOwned(&m_master, this, m_physicalFile) || !m_master->load(damaged) ||
      !makeOwned(&m_misc, this, m_physicalFile) || !m_misc->load(damaged)) {
    return 0;
  }
  const int schemaDamaged = *damaged;
  if (!makeOwned(&m_tables, this, static_cast<IMasterTable*>(m_link), manager, m_tempFile) ||
      !m_tables->load(damaged)) {
    return 0;
  }
  if (schemaDamaged) return 1;
  int flush = 0;
  return initCategoryTree(categoryTreeDamaged) && m_misc->getFlushImmediately(&flush) &&
         !comFailed(manager->setFlushImmediatelyAll(flush));
}

// ---- Creating

int CVleDatabaseObject::newDatabaseFile(IFileRef* path) {
  if (!checkNotClosedNorMaintenance() || !createPhysicalFileInstance(kEngineFileCatalog) || !createTempFileInstance() ||
      !writeLock()) {
    return 0;
  }
  if (comFailed(m_physicalFile->create(path))) {
    writeUnlock(0, __FILE__, __LINE__);
    return 0;
  }
  m_path = path;
  CXString name;
  int made = !comFailed(m_physicalFile->setFlushing(0)) && createDBInPhysFile();
  made = !comFailed(m_physicalFile->setFlushing(1)) && made;
  made = made && catalogNameOf(path, &name) && setName(name) && !comFailed(m_physicalFile->flush());
  if (!made) {
    // The file goes, closed first so that nothing is written into it again.
    const CuerSilentScope silent;
    m_physicalFile->close(0);
    path->deleteFile();
  }
  return writeUnlock(made, __FILE__, __LINE__) && made;
}

int CVleDatabaseObject::createDBInPhysFile() {
  CInterfacePtr<ILogicalFileMgr> manager;
  if (!checkNotClosedNorMaintenance() || comFailed(m_tempFile->checkTempSpace(kTempSpaceForLoad)) ||
      !fileManager(&manager)) {
    return 0;
  }
  return makeOwned(&m_master, this, m_physicalFile) && m_master->create() &&
         makeOwned(&m_tables, this, static_cast<IMasterTable*>(m_link), manager, m_tempFile) &&
         m_tables->load(nullptr) && makeOwned(&m_misc, this, m_physicalFile) && m_misc->create();
}

int CVleDatabaseObject::getFileType(IFileRef* file, unsigned* type) {
  if (!type) return 1;
  CInterfacePtr<IDataStream> stream;
  unsigned magic = 0;
  if (comFailed(file->openFile(kFileAccessRead, &stream)) || comFailed(stream->setPos(0)) ||
      comFailed(stream->read(&magic, sizeof magic))) {
    return 0;
  }
  const unsigned inFileOrder = swapped(magic);
  *type = (inFileOrder == kCatalogMagic || magic == kCatalogMagic) ? 0
          : (inFileOrder == kBackupMagic || magic == kBackupMagic) ? 1
                                                                   : 4;
  return 1;
}

// ---- Closing

int CVleDatabaseObject::close() {
  m_closingSource.notifyHasClosed(this, m_id);
  const int locked = !m_physicalFile || writeLock();
  if (!locked) return 0;
  if (m_useMirroring) {
    const CuerSilentScope silent;
    CDBMirrorManager::getInstance()->stopMirroring(m_mirrorID, 0);
  }
  int closed = 0;
  {
    const CCthLockGuard<CCommonRecursiveLock> guard(m_fileLock);
    closed = guard.locked() && closeCatalog();
  }
  return (!m_physicalFile || writeUnlock(closed, __FILE__, __LINE__)) && closed;
}

int CVleDatabaseObject::closeCatalog() {
  const std::lock_guard<std::recursive_mutex> guard(g_closeLock);
  if (m_closed) return 1;
  int closed = closeTablesAndWriteTree();
  if (m_physicalFile) {
    int damaged = 0;
    isDamaged(&damaged);
    closed = !comFailed(m_physicalFile->close(damaged)) && closed;
  }
  cleanup();
  m_closed = 1;
  return closed;
}

int CVleDatabaseObject::closeTablesAndWriteTree() {
  int closed = 1;
  if (m_tables) {
    closed = m_tables->closeAllTables();
    m_tables.reset();
  }
  return closed && writeBackCategoryTree();
}

// The tables go first: they reach the master table while they close.
void CVleDatabaseObject::cleanup() {
  m_categoryTable = nullptr;
  if (m_tables) {
    m_tables->closeAllTables();
    m_tables.reset();
  }
  m_categoryTree.reset();
  m_misc.reset();
  m_master.reset();
}

int CVleDatabaseObject::prepareForImmediateShutdown() {
  if (!m_physicalFile) return 1;
  if (!writeLock()) return 0;
  const int prepared = !comFailed(m_physicalFile->prepareForImmediateShutdown());
  return writeUnlock(prepared, __FILE__, __LINE__) && prepared;
}
