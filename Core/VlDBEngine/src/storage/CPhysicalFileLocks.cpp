// The physical file's read/write lock and the flushes it schedules
// (CPhysicalFile.h): the writer thread reads and writes again freely, the
// outermost write unlock flushes or defers, and idle time catches up with
// deferred commits and failed flushes.

#include <algorithm>
#include <cassert>
#include <string>

#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "common/VlDBEngineErrors.h"
#include "ofiFiles.h"
#include "storage/CFileCache.h"
#include "storage/CPhysicalFile.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// A deferred commit is made at idle once this many seconds passed.
constexpr double kIdleCommitDelay = 5.0;

// The text of event 286 for a write operation that failed at `sourceFile`
// (`line`), naming the calling thread's error when it has one; the error
// stays pending. Sources are named relative to the tree, as errors name
// them, so that the line stays short and whole.
CXString failedWriteText(const char* sourceFile, int line) {
  CXString where;
  ofiGetSourceTreePath(sourceFile, &where);
  std::string text = std::string("Error during write operation at ") + where.getUTF8String() + " (" +
                     std::to_string(line) + ")";
  CInterfacePtr<IOrvanErrorInfo> error;
  COrvanCOM* const framework = comGetFramework();
  if (framework && !comFailed(framework->GetErrorInfo(&error)) && error) {
    // Reading takes the error; it stays the caller's, for the failure it
    // reports.
    framework->SetErrorInfo(error);
    unsigned number = 0, errorLine = 0;
    uisString255 file = {};
    error->getNumber(&number);
    error->getLineNumber(&errorLine);
    CXString errorFile;
    if (!comFailed(error->getFileName(&file, sizeof file))) errorFile = &file;
    if (errorFile.isEmpty()) errorFile = "Unknown Source File";
    text += ", original error " + std::to_string(int(number)) + " at " + errorFile.getUTF8String() + " (" +
            std::to_string(int(errorLine)) + ")";
  }
  return CXString(text.c_str());
}

}  // namespace

int CPhysicalFile::isWriter() { return m_hasWriter && pthread_equal(m_writer.load(), cthGetCurrentThreadID()) ? 1 : 0; }

int CPhysicalFile::writeLock() {
  if (isWriter()) {
    ++m_writeDepth;
    return 1;
  }
  // A reader asking for the write lock would wait for its own read lock
  // for ever: the operation fails instead.
  assert(!isReader());
  if (isReader()) return uerNoError(kdbeErrLockFailed);
  if (!m_rwLock.writelock()) return 0;
  m_writer = cthGetCurrentThreadID();
  m_hasWriter = 1;
  m_writeDepth = 1;
  m_writtenSinceFlush = 1;
  return 1;
}

int CPhysicalFile::writeUnlock(int success, const char* sourceFile, int line) {
  if (!isWriter()) return uerNoError(kdbeErrLockFailed);
  if (!success) reportFailedWrite(sourceFile, line);
  // What the session held back belongs to its pages before any flush or
  // reader meets them.
  const int heldWritten = m_writeDepth > 1 || writeHeldBack();
  if (--m_writeDepth > 0) return 1;
  int flushed = 1;
  if (m_open) {
    if (m_flushCountdown > 0) {
      --m_flushCountdown;
      m_lastDeferral = m_environment.now();
    } else if (pthread_equal(m_deferringThread.load(), m_writer.load())) {
      // The countdown stays at 0: the commit is due, and made when the
      // thread stops deferring, or by the next unlock of another thread.
      m_commitDeferred = 1;
      m_lastDeferral = m_environment.now();
    } else {
      const int deferred = m_commitDeferred.exchange(0);
      flushed = flushAtUnlock(success, sourceFile, line);
      if (flushed) {
        resetFlushCountdown();
      } else {
        // The commit stays due: the countdown stays at 0, so the next
        // unlock tries again, and a deferring thread that stops deferring
        // makes it again rather than taking it as made.
        m_commitDeferred = deferred;
      }
    }
  }
  // A failed flush keeps its error pending for the caller.
  const int unlocked = releaseWriteLock();
  return unlocked && flushed && heldWritten;
}

int CPhysicalFile::holdUntilUnlock(CHeldBackWrite* write) {
  if (!isWriter() || m_writeDepth < 1) return 0;
  if (std::find(m_heldBack.begin(), m_heldBack.end(), write) == m_heldBack.end()) m_heldBack.push_back(write);
  return 1;
}

int CPhysicalFile::forget(CHeldBackWrite* write) {
  m_heldBack.erase(std::remove(m_heldBack.begin(), m_heldBack.end(), write), m_heldBack.end());
  return 1;
}

int CPhysicalFile::writeHeldBackOf(int lf) { return !isWriter() || lf == 0 || writeHeldBack(lf); }

int CPhysicalFile::writeHeldBack(int lf) {
  int written = 1;
  // A write may hold back again (and a failed one must not be retried at
  // every unlock): each goes from the list before it is called, and the
  // list is looked at again from its end after each. The last held is
  // written first: where a commit's writes touch more pages than the cache
  // holds, the pages written last stay, and in holding order those were
  // the last fields' indexes, the record's first fields' (its name's) the
  // first to go.
  for (size_t i = m_heldBack.size(); i-- > 0;) {
    CHeldBackWrite* const write = m_heldBack[i];
    if (lf != 0 && !write->holdsFor(lf)) continue;
    m_heldBack.erase(m_heldBack.begin() + std::ptrdiff_t(i));
    written = write->writeHeldBack() && written;
    i = m_heldBack.size();
  }
  return written;
}

int CPhysicalFile::releaseWriteLock() {
  m_hasWriter = 0;
  m_writer = pthread_t();
  return m_rwLock.writeunlock();
}

int CPhysicalFile::flushAtUnlock(int success, const char* sourceFile, int line) {
  if (!success || !m_writable || m_super.isFlushingSuppressed()) return 1;
  // Lock calls made by the flush are nested ones.
  m_writeDepth = 1;
  const int flushed =
      (m_flushAllImmediately || m_commitEveryWrite || m_paged.usesJournaling()) ? flush() : flushSelectedLogicalFiles();
  m_writeDepth = 0;
  if (!flushed) {
    // Written since flush stays set: idle time tries again.
    m_writtenSinceFlush = 1;
    reportFailedWrite(sourceFile, line);
  }
  return flushed;
}

void CPhysicalFile::resetFlushCountdown() {
  m_flushCountdown = m_paged.usesJournaling() && !m_commitEveryWrite ? m_environment.journalGranularity() : 0;
}

void CPhysicalFile::reportFailedWrite(const char* sourceFile, int line) {
  m_environment.reportFailedWrite(failedWriteText(sourceFile, line));
}

bool CPhysicalFile::isReader() {
  if (!m_readersLock.lock()) return false;
  const bool reading = m_readers.count(cthGetCurrentThreadID()) != 0;
  m_readersLock.unlock();
  return reading;
}

int CPhysicalFile::enterRead(bool wait) {
  if (isWriter()) return 1;
  const pthread_t self = cthGetCurrentThreadID();
  if (!m_readersLock.lock()) return 0;
  auto found = m_readers.find(self);
  if (found != m_readers.end()) {
    ++found->second;
    m_readersLock.unlock();
    return 1;
  }
  m_readersLock.unlock();
  // The base's refusal of a try records nothing.
  if (!(wait ? m_rwLock.readlock() : m_rwLock.tryReadlock())) return 0;
  if (!m_readersLock.lock()) {
    m_rwLock.readunlock();
    return 0;
  }
  m_readers[self] = 1;
  m_readersLock.unlock();
  return 1;
}

int CPhysicalFile::readLock() { return enterRead(true); }

int CPhysicalFile::tryReadLock() { return enterRead(false); }

int CPhysicalFile::readUnlock() {
  if (isWriter()) return 1;
  if (!m_readersLock.lock()) return 0;
  auto found = m_readers.find(cthGetCurrentThreadID());
  bool release = false;
  if (found != m_readers.end()) {
    if (found->second > 1) {
      --found->second;
    } else {
      m_readers.erase(found);
      release = true;
    }
  }
  m_readersLock.unlock();
  return release ? m_rwLock.readunlock() : 1;
}

int CPhysicalFile::isLocked(int* locked) {
  if (!m_readersLock.lock()) return 0;
  *locked = m_hasWriter || !m_readers.empty() || m_rwLock.isHeld() ? 1 : 0;
  m_readersLock.unlock();
  return 1;
}

int CPhysicalFile::doIdle(int*) {
  if (!m_writtenSinceFlush || !m_open) return 1;
  const bool nested = isWriter();
  if (!nested) {
    // Idle work is done when the file is free: waiting for the lock here
    // would hold the database's file lock against a writer that waits for
    // it in turn (closing does), and the work is as good done next time.
    if (!m_rwLock.tryWritelock()) return 1;
    m_writer = cthGetCurrentThreadID();
    m_hasWriter = 1;
  }
  ++m_writeDepth;
  int result = 1;
  if (m_paged.usesJournaling() && m_environment.now() - m_lastDeferral > kIdleCommitDelay) {
    result = flush();
    if (result) resetFlushCountdown();
  } else if (m_cache) {
    int allFlushed = 0;
    result = m_cache->doIdleFlush(&allFlushed);
    if (result && allFlushed) {
      result = m_super.flush() && m_paged.flush();
      if (result) {
        m_writtenSinceFlush = 0;
        resetFlushCountdown();
      }
    }
  }
  --m_writeDepth;
  if (!nested) {
    m_hasWriter = 0;
    m_writer = pthread_t();
    m_rwLock.writeunlock();
  }
  return result;
}
