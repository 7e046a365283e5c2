// The journal finalizer thread (CPagedFileFinalizer.h). Relies on the paged
// file's direct operations and transaction hand-over (CPagedFile.h), the
// error objects of the component framework and the system log.

#include "storage/CPagedFileFinalizer.h"

#include <algorithm>
#include <cstring>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "storage/CPagedFile.h"
#include "storage/CPagedFileTransaction.h"
#include "CXString.h"
#include "common/EngineEvents.h"
#include "common/EngineStrings.h"
#include "IFileRef.h"
#include "IOrvanErrorInfo.h"
#include "ModuleIdentity.h"
#include "ommMemory.h"


CPagedFileFinalizer::CPagedFileFinalizer(const char* name, CPagedFile* file, unsigned pageSize)
    : CCthThread(name), m_file(file), m_pageSize(pageSize) {}

CPagedFileFinalizer::~CPagedFileFinalizer() {
  // run() uses this object's members: it must have ended before they go.
  stop();
  join(kcthWaitForever);
}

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
  // The page being written and, after it, the page as the base file held it.
  if (!ommNewPtr(2 * m_pageSize, &buffer)) return;
  const tJournalTimings& timings = m_file->timings();
  while (!shouldStop()) {
    CPagedFileTransaction* pending[CPagedFile::kRedoFileCount];
    unsigned count = 0;
    const int peeked = m_file->peekPendingTransactions(pending, CPagedFile::kRedoFileCount, &count);
    if (peeked && count == 0) {
      m_work.wait(timings.idle);
    } else if (!peeked || !applyTransactions(pending, count, buffer)) {
      reportFailure();
      ++m_failedPasses;
      pause(timings.retry);
    }
  }
  ommDisposePtr(buffer);
}

int CPagedFileFinalizer::applyTransactions(CPagedFileTransaction* const* ts, unsigned count, void* buffer) {
  for (unsigned i = 0; i < count; ++i) {
    if (!copyTransaction(ts[i], buffer)) return 0;
  }
  // One sync makes every copied transaction durable; they are retired in
  // the order of their commits, so a failure leaves the oldest unretired
  // one at the head of the queue, to be applied again with those after it.
  if (!m_file->flushDirect()) return 0;
  for (unsigned i = 0; i < count; ++i) {
    if (!m_file->closeActiveTransaction(ts[i])) return 0;
  }
  return 1;
}

int CPagedFileFinalizer::copyTransaction(CPagedFileTransaction* t, void* buffer) {
  int setsSize = 0;
  unsigned size = 0, basePages = 0;
  t->getResultingBaseFileSize(&setsSize, &size);
  if (setsSize && !m_file->setSizeDirect(size)) return 0;
  CTransactionPages pages;
  if (!pages.load(t) || !m_file->getBaseFilePages(&basePages)) return 0;
  u8* const page = static_cast<u8*>(buffer);
  u8* const held = page + m_pageSize;
  // Ascending, so that the base file is written front to back.
  for (unsigned i = 0; i < pages.count(); ++i) {
    const unsigned number = pages[i];
    if (setsSize && number >= size) continue;
    const int whole = t->setsWholePage(number);
    if (number >= basePages) {
      // Changed ranges of a page the base file no longer has: a later
      // transaction, applied before a crash and replayed again after this
      // one, cut the file, and whatever it holds of the page later it
      // writes whole.
      if (whole && (!t->applyPage(number, page) || !m_file->writePageDirect(number, page))) return 0;
      continue;
    }
    if (!whole && pages.count() <= kMostRangesWrittenPages) {
      if (!writeChangedRanges(t, number)) return 0;
      continue;
    }
    if (!m_file->readPageForCopy(number, page)) return 0;
    std::memcpy(held, page, m_pageSize);
    if (!t->applyPage(number, page) || !writeChangedBlocks(number, held, page)) return 0;
  }
  return 1;
}

int CPagedFileFinalizer::writeChangedRanges(CPagedFileTransaction* t, unsigned number) {
  // The ranges are what changed, so the page need not be read to find it:
  // written in order onto what the base file holds, they leave the page as
  // applying them would, and the system's cache marks the blocks they
  // touch as changed, as a write of those blocks would.
  return t->visitChangedRanges(number, [this, number](unsigned offset, const u8* bytes, unsigned count) {
    return m_file->writeBytesDirect(number, offset, bytes, count);
  });
}

int CPagedFileFinalizer::writeChangedBlocks(unsigned number, const u8* held, const u8* page) {
  // Only the blocks that change become dirty, so the sync that follows
  // writes little more than the transaction changed.
  const unsigned block = std::min(kChangedBlock, m_pageSize);
  for (unsigned start = 0; start < m_pageSize;) {
    if (std::memcmp(held + start, page + start, std::min(block, m_pageSize - start)) == 0) {
      start += block;
      continue;
    }
    unsigned end = start + block;
    while (end < m_pageSize && std::memcmp(held + end, page + end, std::min(block, m_pageSize - end)) != 0) {
      end += block;
    }
    end = std::min(end, m_pageSize);
    if (!m_file->writeBytesDirect(number, start, page + start, end - start)) return 0;
    start = end;
  }
  return 1;
}

void CPagedFileFinalizer::reportFailure() {
  CInterfacePtr<IOrvanErrorInfo> error;
  COrvanCOM* const framework = comGetFramework();
  const bool hasError = framework && !comFailed(framework->GetErrorInfo(&error)) && error;
  if (hasError) {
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
