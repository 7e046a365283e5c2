// The record table of a catalog file (VleTable.h): construction and final
// release, load and close, the catalog's lock, the state check, triggers,
// removal and idle calls.

#include "tables/VleTable.h"

#include <mutex>

#include "ModuleIdentity.h"

CVleTable::CVleTable(CVleDatabase* database, IMasterTable* master, ILogicalFileMgr* files, ITempFile* tempFile)
    : CCommonTable(database, master), m_files(files), m_tempFile(tempFile), m_database(database) {
  increaseModuleUsage(__FILE__, __LINE__);
  if (m_files && comFailed(m_files->getDBVersion(&m_version, nullptr))) m_version = 0;
}

CVleTable::~CVleTable() { decreaseModuleUsage(__FILE__, __LINE__); }

void CVleTable::OnFinalRelease() {
  m_indexFiles.reset();
  m_recordFiles.reset();
  m_files = nullptr;
  CCommonTable::OnFinalRelease();
}

// ---- Interfaces of the catalog file and the master table

template <class Interface>
int CVleTable::query(const _GUID& iid, Interface** out) {
  *out = nullptr;
  if (!m_files || comFailed(m_files->QueryInterface(iid, reinterpret_cast<void**>(out))) || !*out) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

int CVleTable::physicalFile(IPhysicalFile** file) { return query(IID_IPhysicalFile, file); }

int CVleTable::interrupt(IInterrupt** out) { return query(IID_IInterrupt, out); }

int CVleTable::standardRecordFile(IRecordFile** file) {
  if (!m_recordFiles) return uerNoError(kdbeErrOutOfRange);
  return m_recordFiles->getStandardRecFile(file);
}

namespace {

// The master table's IUpdateSource, with which the table registers its
// idle part.
int updateSourceOf(IMasterTable* master, IUpdateSource** source) {
  *source = nullptr;
  if (!master || comFailed(master->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(source))) || !*source) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

}  // namespace

// ---- State

int CVleTable::checkState(int rebuilding) {
  if (!checkOpen()) return 0;
  int error = 0;
  if (m_repairing || (rebuilding && m_rebuildingIndices)) {
    error = kdbeErrTableBusy;
  } else if (m_compressing) {
    error = kdbeErrTableCompressing;
  } else {
    return 1;
  }
  CXString name = tableName();
  return uerNoErrorParam(error, &name);
}

// ---- Load and close

int CVleTable::load(int* flag) {
  if (!CCommonTable::load(flag)) return 0;
  if (!masterTable()) return checkOpen();
  if (!m_recordFiles) {
    m_recordFiles.reset(new (std::nothrow) CTableRecordFiles(masterTable(), tableName(), m_files));
    if (!m_recordFiles) return uerNoError(kdbeErrOutOfMemory);
  }
  CInterfacePtr<IPhysicalFile> file;
  int readOnly = 0;
  if (!physicalFile(&file) || comFailed(file->isReadOnly(&readOnly)) || !m_recordFiles->openAllFiles(readOnly, flag)) {
    return 0;
  }
  if (!m_indexFiles) {
    m_indexFiles.reset(new (std::nothrow) CTableIndexFiles(masterTable(), tableName(), m_files));
    if (!m_indexFiles) return uerNoError(kdbeErrOutOfMemory);
    if (!m_indexFiles->load(flag)) {
      // A set loaded in part would serve the next load as if whole, and
      // the table's changes would then miss the indexes it lacks.
      m_indexFiles.reset();
      return 0;
    }
  }
  CInterfacePtr<IUpdateSource> source;
  if (!updateSourceOf(masterTable(), &source) ||
      comFailed(source->registerUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle))) {
    return 0;
  }
  m_userAndRoleKeysValid = 0;
  return logicalFilesOpen();
}

int CVleTable::logicalFilesOpen() {
  // One lock for every table of the process: two threads never open the
  // same table's files at once.
  static std::mutex s_opening;
  if (!checkOpen()) return 0;
  std::lock_guard<std::mutex> guard(s_opening);
  if (m_logicalFilesOpen) return 1;
  if (!m_recordFiles || !m_indexFiles) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IPhysicalFile> file;
  int readOnly = 0, backup = 0;
  m_logicalFilesOpen = physicalFile(&file) && !comFailed(file->isReadOnly(&readOnly)) &&
                       m_recordFiles->openAllFiles(readOnly, nullptr) && !comFailed(file->isBackupFile(&backup)) &&
                       (backup || m_indexFiles->openAllFiles(readOnly));
  return m_logicalFilesOpen;
}

int CVleTable::close() {
  if (!checkOpen()) return 0;
  CInterfacePtr<IUpdateSource> source;
  if (!updateSourceOf(masterTable(), &source)) return 0;
  const int closed = CCommonTable::close();
  source->unregisterUpdateInterface(IID_INotifyIdle, &m_xINotifyIdle);
  return closed;
}

// ---- The catalog file's lock

int CVleTable::readLock() {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && !comFailed(file->readLock());
}

int CVleTable::readUnlock() {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && !comFailed(file->readUnlock());
}

int CVleTable::writeLock() {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && !comFailed(file->writeLock());
}

int CVleTable::writeUnlock(int success, const char* sourceFile, int line) {
  CInterfacePtr<IPhysicalFile> file;
  return physicalFile(&file) && !comFailed(file->writeUnlock(success, sourceFile, line));
}

// ---- Removal and idle calls

int CVleTable::remove() {
  if (!writeLock()) return 0;
  const int removed = checkOpen() && (!m_recordFiles || m_recordFiles->deleteAllFiles()) &&
                      (!m_indexFiles || m_indexFiles->deleteAllFiles()) &&
                      !comFailed(masterTable()->removeTableEntry(tableName())) && close();
  return writeUnlock(removed, __FILE__, __LINE__) && removed;
}

int CVleTable::doIdle(int* flag) {
  m_idleSource.notifyDoIdle(flag);
  return 1;
}

// ---- Triggers

namespace {

// Runs `fire` unless the catalog is a mirroring slave, whose records change
// only through its mirror; a failing question fails.
template <class Fire>
int unlessMirroringSlave(CVleDatabase* database, Fire&& fire) {
  int slave = 0;
  if (database && !database->isMirroringSlave(&slave)) return 0;
  return slave ? 1 : fire();
}

}  // namespace

int CVleTable::fireRecordAdded(IRecord* record, int id) {
  return unlessMirroringSlave(m_database, [&] { return CCommonTable::fireRecordAdded(record, id); });
}

int CVleTable::fireRecordUpdated(IRecord* previous, IRecord* updated, int id) {
  return unlessMirroringSlave(m_database, [&] { return CCommonTable::fireRecordUpdated(previous, updated, id); });
}

int CVleTable::fireRecordDeleted(IRecord* record, int id) {
  return unlessMirroringSlave(m_database, [&] { return CCommonTable::fireRecordDeleted(record, id); });
}

int CVleTable::supportsFieldType(unsigned) { return 1; }

// ---- The short record forms: a new ID, permissions checked, nothing
// handed back.

int CVleTable::addRecord_func_alreadyLocked(IRecord* record, int* newID) {
  return addRecord_func_alreadyLocked(record, newID, nullptr, -2, 0, nullptr);
}

int CVleTable::updateRecord_func_alreadyLocked(int id, IRecord* changes) {
  return updateRecord_func_alreadyLocked(id, changes, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
}

int CVleTable::deleteRecord_func_alreadyLocked(int id) {
  return deleteRecord_func_alreadyLocked(id, nullptr, nullptr, nullptr, 0, 0);
}
