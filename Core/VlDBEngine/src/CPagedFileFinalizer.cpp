// The journal finalizer thread (CPagedFileFinalizer.h). Relies on the paged
// file's direct operations and transaction hand-over (CPagedFile.h), the
// error objects of the component framework and the system log.

#include "CPagedFileFinalizer.h"

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPagedFile.h"
#include "CPagedFileTransaction.h"
#include "CXString.h"
#include "EngineEvents.h"
#include "EngineStrings.h"
#include "IFileRef.h"
#include "IOrvanErrorInfo.h"
#include "ModuleIdentity.h"
#include "ommMemory.h"


// Thread that carries journal transactions over into the base file. run() peeks at the active
// transaction, applyTransaction() copies its pages and closes it, and a failed pass is reported
// and tried again after a pause. stop() sets both events the loop waits on, and lastFailure()
// shares the last error under a lock.
CPagedFileFinalizer::CPagedFileFinalizer(const char* name, CPagedFile* file, unsigned pageSize)
    : CCthThread(name), m_file(file), m_pageSize(pageSize) {}

CPagedFileFinalizer::~CPagedFileFinalizer() {
  // run() uses this object's members: it must have ended before they go.
  stop();
  join(kcthWaitForever);
}

// The base class is told first, so that a thread woken by either event finds shouldStop() true;
// m_work ends the idle wait, m_stopRequested the retry pause.
int CPagedFileFinalizer::stop() {
  const int previous = CCthThread::stop();
  m_stopRequested.set();
  m_work.set();
  return previous;
}

CInterfacePtr<IOrvanErrorInfo> CPagedFileFinalizer::lastFailure() {
  CCthLockGuard<CCommonSimpleLock> guard(m_failureLock);
  return m_lastFailure;
}

void CPagedFileFinalizer::pause(unsigned ms) { m_stopRequested.wait(ms); }

void CPagedFileFinalizer::run() {
  void* buffer = nullptr;
  if (!ommNewPtr(m_pageSize, &buffer)) return;
  const tJournalTimings& timings = m_file->timings();
  while (!shouldStop()) {
    CPagedFileTransaction* t = nullptr;
    // A successful peek without a transaction means there is nothing to do; a failed peek counts
    // as a failed pass below.
    if (m_file->peekActiveTransaction(&t) && !t) {
      m_work.wait(timings.idle);
    } else if (!t || !applyTransaction(t, buffer)) {
      reportFailure();
      ++m_failedPasses;
      pause(timings.retry);
    }
  }
  ommDisposePtr(buffer);
}

int CPagedFileFinalizer::applyTransaction(CPagedFileTransaction* t, void* buffer) {
  int setsSize = 0;
  unsigned size = 0;
  t->getResultingBaseFileSize(&setsSize, &size);
  if (setsSize && !m_file->setSizeDirect(size)) return 0;
  CTransactionPages pages;
  if (!pages.load(t)) return 0;
  // Ascending, so that the base file is written front to back.
  for (unsigned i = 0; i < pages.count(); ++i) {
    // Pages past the resulting end are dropped: with size 10, page 9 is written and page 10
    // skipped.
    if (setsSize && pages[i] >= size) continue;
    if (!t->readPage(pages[i], buffer) || !m_file->writePageDirect(pages[i], buffer)) return 0;
  }
  // Closed only once the flush has succeeded. An earlier failure returns with the transaction
  // still unclosed, so a later pass can write its pages again from the start.
  return m_file->flushDirect() && m_file->closeActiveTransaction(t);
}

void CPagedFileFinalizer::reportFailure() {
  CInterfacePtr<IOrvanErrorInfo> error;
  COrvanCOM* const framework = comGetFramework();
  const bool hasError = framework && !comFailed(framework->GetErrorInfo(&error)) && error;
  if (hasError) {
    // Guards against lastFailure() copying the pointer meanwhile; without a new error the previous
    // one stays.
    CCthLockGuard<CCommonSimpleLock> guard(m_failureLock);
    m_lastFailure = error;
  }
  CInterfacePtr<IFileRef> file;
  CXString name, text;
  const bool hasName = m_file->getIFileRef(&file) && !comFailed(file->getFileName(&name));
  if (hasError && hasName) {
    text.loadRsrc(getModuleRsrcFile(), kdbeStrJournalFailureOfFile, 0);
    text.replaceAllSubstrings(CXString("%s"), name);
    CXString message;
    error->getErrorMessageString(&message, &text);
    text = message;
  } else {
    text.loadRsrc(getModuleRsrcFile(), kdbeStrJournalFailure, 0);
  }
  dbeReportFailedWrite(text);
}
