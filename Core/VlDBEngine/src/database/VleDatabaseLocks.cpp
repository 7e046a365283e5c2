// The catalog's read/write lock and idle work (VleDatabaseObject.h). The
// lock is the physical file's; a catalog without a file fails with 8038.

#include "database/VleDatabaseObject.h"
#include "oiuTime.h"

int CVleDatabaseObject::readLock() {
  return (m_physicalFile || closedError()) && !comFailed(m_physicalFile->readLock());
}

int CVleDatabaseObject::tryReadLock() { return m_physicalFile && !comFailed(m_physicalFile->tryReadLock()); }

int CVleDatabaseObject::readUnlock() {
  return (m_physicalFile || closedError()) && !comFailed(m_physicalFile->readUnlock());
}

int CVleDatabaseObject::isLocked(int* locked) {
  return (m_physicalFile || closedError()) && !comFailed(m_physicalFile->isLocked(locked));
}

int CVleDatabaseObject::writeLock() {
  return (m_physicalFile || closedError()) && !comFailed(m_physicalFile->writeLock());
}

int CVleDatabaseObject::writeUnlock(int success, const char* sourceFile, int line) {
  if (!m_physicalFile) return closedError();
  int journaling = 0;
  const int asked = !comFailed(m_physicalFile->usesJournaling(&journaling));
  const int written = !asked || !journaling || writeBackCategoryTree();
  return !comFailed(m_physicalFile->writeUnlock(success, sourceFile, line)) && asked && written;
}

// The read lock is only tried, to see whether a writer works: the physical
// file's idle work takes the write lock itself, so it runs after the read
// lock is released (under it, it would wait for its own thread).
int CVleDatabaseObject::doIdle(int* didWork) {
  if (m_closed || m_maintenance || m_compressing || !tryReadLock()) return 1;
  const int treeDue =
      m_categoryTree && m_categoryTreeDirty && oiuCurrentPreciseTime() - m_lastTreeWriteBack > kTreeWriteBackInterval;
  int worked = readUnlock();
  if (worked && m_fileLock.tryLock()) {
    worked = !comFailed(m_physicalFile->doIdle(didWork));
    worked = m_fileLock.unlock() && worked;
  }
  if (worked) m_idleSource.notifyDoIdle(didWork);
  if (!treeDue || !worked || !writeLock()) return worked;
  int written = 1;
  if (m_fileLock.tryLock()) {
    if (m_categoryTreeDirty) {
      written = writeBackCategoryTree();
      m_lastTreeWriteBack = oiuCurrentPreciseTime();
    }
    m_fileLock.unlock();
  }
  return writeUnlock(written, __FILE__, __LINE__) && written;
}
