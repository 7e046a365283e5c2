// The base of the engine's tables (AbstractTable.h). Closing is checked first
// everywhere so that a closed table never reaches the released master table.

#include "tables/AbstractTable.h"

#include "IDatabase.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Keeps a table's name, its reference to the master table and a one-way closed flag. The locking
// operations take the lock, do their work and unlock whatever the outcome; the _alreadyLocked
// forms leave the lock to the caller. remove() ends in close(), after which checkOpen() refuses
// further work.
CAbstractTable::CAbstractTable(IMasterTable* master) : m_master(master) {}

CAbstractTable::~CAbstractTable() = default;

int CAbstractTable::checkOpen() {
  if (!m_closed) return 1;
  CXString parameter = m_name;
  return uerNoErrorParam(kdbeErrTableClosed, &parameter);
}

// The flag is set before the listeners are told, so one that closes the table again gets the
// error, not a second message. The master table is still held during sendCloseMessage() and is
// released even when that fails.
int CAbstractTable::close() {
  if (!checkOpen()) return 0;
  m_closed = 1;
  const int told = sendCloseMessage();
  m_master = nullptr;
  return told;
}

int CAbstractTable::getName(CXString* name) {
  if (!readLock()) return 0;
  const int copied = getName_alreadyLocked(name);
  return readUnlock() && copied;
}

int CAbstractTable::getName_alreadyLocked(CXString* name) {
  if (name) *name = m_name;
  return 1;
}

int CAbstractTable::getType_alreadyLocked(unsigned char* type) {
  return checkOpen() && !comFailed(m_master->getTableType(m_name, type));
}

int CAbstractTable::remove() {
  if (!writeLock()) return 0;
  // The entry goes first, because close() releases the master table it is removed through. If the
  // removal fails, the table stays open.
  const int removed = checkOpen() && !comFailed(m_master->removeTableEntry(m_name)) && close();
  return writeUnlock(removed, __FILE__, __LINE__) && removed;
}

int CAbstractTable::setName(const CXString& name) {
  m_name = name;
  return 1;
}

int CAbstractTable::notifyDBDamaged(const char* sourceFile, int line) {
  if (!m_master) return 1;
  CInterfacePtr<IDBMisc> database;
  if (comFailed(m_master->QueryInterface(IID_IDBMisc, reinterpret_cast<void**>(&database))) || !database) {
    return uerNoError(kdbeErrNoInterface);
  }
  return !comFailed(database->notifyDBDamaged(sourceFile, line));
}

int CAbstractTable::notOffered() { return uerNoError(kdbeErrNotOffered); }

int CAbstractTable::readLock() { return 1; }

int CAbstractTable::readUnlock() { return 1; }

int CAbstractTable::writeLock() { return 1; }

int CAbstractTable::writeUnlock(int, const char*, int) { return 1; }
