// One cached page (CCachePage.h). Buffers come from the page-memory budget
// (CCacheResourceMgr.h) or, when it refuses, from an unused page of any
// file through the global cache (CGlobalCache.h).

#include "storage/CCachePage.h"

#include <cassert>
#include <cstring>

#include "storage/CCacheResourceMgr.h"
#include "storage/CCachedPhysicalFile.h"
#include "CCthLockGuard.h"
#include "storage/CGlobalCache.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

typedef CCthLockGuard<CCommonSimpleLock> tGuard;

CCachePage::CCachePage(CCachedPhysicalFile* file, int logicalFile, unsigned page, int lowPriority)
    : m_logicalFile(logicalFile),
      m_page(page),
      m_lowPriority(lowPriority),
      m_file(file),
      m_fromTempFile(file->isTempFile() == 0 ? 1 : 0) {}

CCachePage::~CCachePage() {
  assert(m_referenceCount.load() == 0);
  CGlobalCache::getInstance()->removePageFromLists(this);
  flushLocked();
  dropSidecar();
  if (m_buffer) CCacheResourceMgr::getInstance()->releasePageBuffer(m_buffer, kPageSize);
}

void CCachePage::dropSidecar() { delete m_sidecar.exchange(nullptr, std::memory_order_acq_rel); }

CPageSidecar* CCachePage::installSidecar(CPageSidecar* sidecar) {
  CPageSidecar* installed = nullptr;
  if (m_sidecar.compare_exchange_strong(installed, sidecar, std::memory_order_acq_rel)) return sidecar;
  delete sidecar;
  return installed;
}

int CCachePage::swapsBytes() { return m_swapProc && m_file->isSwapped() ? 1 : 0; }

void CCachePage::convert(unsigned char* buffer, tSwapDirection direction) {
  m_swapProc(m_swapContext, buffer, kPageSize, m_page, direction);
}

void CCachePage::pinLocked(unsigned char** data, int keepSidecar) {
  assert(m_buffer);
  *data = m_buffer;
  ++m_pinCount;
  if (m_access != kPageAccessRead) {
    m_dirty = 1;
    // Whatever the holder writes, the sidecar no longer tells.
    if (!keepSidecar) dropSidecar();
  }
}

int CCachePage::getBasePointer(unsigned char** data) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  pinLocked(data);
  return 1;
}

int CCachePage::getBasePointer_diskByteOrder(unsigned char** data) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  pinLocked(data);
  // A second pointer in disk order must not convert the buffer back.
  if (swapsBytes() && !m_inDiskOrder) {
    convert(m_buffer, kSwapHostToDisk);
    m_inDiskOrder = 1;
  }
  return 1;
}

void CCachePage::unpinLocked() {
  assert(m_pinCount > 0);
  if (m_pinCount > 0) --m_pinCount;
  if (m_pinCount == 0 && m_buffer && m_inDiskOrder) {
    convert(m_buffer, kSwapDiskToHost);
    m_inDiskOrder = 0;
  }
}

int CCachePage::releaseBasePointer() {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  unpinLocked();
  return 1;
}

int CCachePage::getData_diskByteOrder(unsigned char* destination) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  if (!m_buffer) return uerNoError(kdbeErrInvalidArgument);
  memcpy(destination, m_buffer, kPageSize);
  if (swapsBytes() && !m_inDiskOrder) convert(destination, kSwapHostToDisk);
  return 1;
}

namespace {

int rangeInPage(int offset, int length) {
  return offset >= 0 && length >= 0 && (long long)offset + length <= CCachePage::kPageSize ? 1 : 0;
}

}  // namespace

// The copies run under the page lock, which pinning and unpinning around
// them would take twice more: the caller's reference keeps the buffer.
int CCachePage::readBytes(unsigned char* destination, int offset, int length) {
  if (!rangeInPage(offset, length)) return uerNoError(kdbeErrOutOfRange);
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  assert(m_buffer);
  // As a pin does: a page taken for writing counts as changed.
  if (m_access != kPageAccessRead) m_dirty = 1;
  memcpy(destination, m_buffer + offset, size_t(length));
  return 1;
}

int CCachePage::writeBytes(const unsigned char* source, int offset, int length) {
  if (!rangeInPage(offset, length)) return uerNoError(kdbeErrOutOfRange);
  if (!m_file->getWritePerm()) return uerNoError(kdbeErrReadOnly);
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  assert(m_buffer);
  m_dirty = 1;
  dropSidecar();
  memcpy(m_buffer + offset, source, size_t(length));
  return 1;
}

int CCachePage::setSwapProc(tPageSwapProc procedure, void* context) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  setSwapProcLocked(procedure, context);
  return 1;
}

int CCachePage::getBasePointer(unsigned char** data, tPageSwapProc procedure, void* context) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  setSwapProcLocked(procedure, context);
  pinLocked(data);
  return 1;
}

int CCachePage::getBasePointerKeepingSidecar(unsigned char** data, tPageSwapProc procedure, void* context) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  setSwapProcLocked(procedure, context);
  pinLocked(data, 1);
  return 1;
}

void CCachePage::setSwapProcLocked(tPageSwapProc procedure, void* context) {
  // The buffer was loaded as stored, without a procedure to convert it.
  if (procedure && procedure != m_swapProc && m_file->isSwapped() && m_buffer) {
    procedure(context, m_buffer, kPageSize, m_page, kSwapDiskToHost);
    if (m_access != kPageAccessRead) m_dirty = 1;
    dropSidecar();
  }
  m_swapProc = procedure;
  m_swapContext = context;
}

int CCachePage::flushLocked() {
  if (!m_dirty) return 1;
  assert(m_buffer);
  // A buffer handed out in disk order is written as it is.
  const int convertsBuffer = swapsBytes() && !m_inDiskOrder;
  if (convertsBuffer) convert(m_buffer, kSwapHostToDisk);
  const int written = m_file->writeLogicalFilePage(m_buffer, m_logicalFile, m_page);
  if (convertsBuffer) convert(m_buffer, kSwapDiskToHost);
  if (!written) return 0;
  m_access = kPageAccessRead;
  m_dirty = 0;
  return 1;
}

int CCachePage::flush() {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  return flushLocked();
}

unsigned CCachePage::AddRef() { return m_referenceCount.fetch_add(1, std::memory_order_acq_rel) + 1; }

unsigned CCachePage::releaseLocked(int* dirty) {
  *dirty = 0;
  const unsigned before = m_referenceCount.fetch_sub(1, std::memory_order_acq_rel);
  assert(before > 0);
  if (before == 0) {
    m_referenceCount.store(0, std::memory_order_relaxed);
    return 0;
  }
  if (before == 1) assignLocked(dirty);
  return before - 1;
}

// Under the page lock, so that the page enters a list only while
// unreferenced and no prepareForAccess runs between count and list.
unsigned CCachePage::Release() {
  tGuard guard(m_pageLock);
  int dirty = 0;
  const unsigned count = releaseLocked(&dirty);
  guard.unlock();
  // The file takes its own locks, which come before the page lock.
  if (dirty) m_file->setDirty();
  return count;
}

unsigned CCachePage::unpinAndRelease() {
  tGuard guard(m_pageLock);
  unpinLocked();
  int dirty = 0;
  const unsigned count = releaseLocked(&dirty);
  guard.unlock();
  if (dirty) m_file->setDirty();
  return count;
}

int CCachePage::isReferenced() const { return m_referenceCount.load(std::memory_order_acquire) ? 1 : 0; }

int CCachePage::isDirty() { return m_dirty.load(); }

void CCachePage::clearDirtyFlag() {
  tGuard guard(m_pageLock);
  m_dirty = 0;
}

int CCachePage::hasPageBuffer() {
  tGuard guard(m_pageLock);
  return m_buffer ? 1 : 0;
}

tPageAccess CCachePage::getAccessState() {
  tGuard guard(m_pageLock);
  return m_access;
}

CFileCache* CCachePage::peekIFileCache() const { return m_file->peekFileCache(); }

int CCachePage::loadLocked(unsigned char* buffer, tPageAccess access) {
  if (access != kPageAccessNew) {
    if (!m_file->readLogicalFilePage(buffer, m_logicalFile, m_page)) {
      // No half-read content stays: the next access reads the page again.
      CCacheResourceMgr::getInstance()->releasePageBuffer(buffer, kPageSize);
      return 0;
    }
    if (swapsBytes()) convert(buffer, kSwapDiskToHost);
  }
  dropSidecar();
  m_buffer = buffer;
  m_access = access;
  m_dirty = 0;
  return 1;
}

// Write access makes the state write; so does new access on a page only
// read so far, and read access on a new page that was not flushed yet, so
// that the page is written at the next flush. The write state sticks until
// a flush writes the page.
void CCachePage::mergeAccessLocked(tPageAccess access) {
  if (access == kPageAccessWrite || (access == kPageAccessNew && m_access == kPageAccessRead) ||
      (access == kPageAccessRead && m_access == kPageAccessNew))
    m_access = kPageAccessWrite;
}

// A page with a buffer stays in its list while referenced: the lists'
// walkers pass over referenced pages, and the last Release moves it to
// the front of the list it belongs in.
int CCachePage::prepareForAccess(tPageAccess access) {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  if (m_buffer) {
    // A clean page about to change: the file may keep it as it is.
    if (m_access == kPageAccessRead && access != kPageAccessRead && (!swapsBytes() || m_inDiskOrder)) {
      m_file->notePageBeforeChange(m_buffer, m_logicalFile, m_page);
    }
    mergeAccessLocked(access);
  } else {
    // The page whose buffer another just took stays listed until the
    // taker unlinks it.
    if (!CGlobalCache::getInstance()->removePageFromLists(this)) return 0;
    unsigned char* buffer = nullptr;
    if (!CCacheResourceMgr::getInstance()->tryAllocPageBuffer(kPageSize, &buffer) &&
        !CGlobalCache::getInstance()->getCachePage(&buffer))
      return 0;
    if (!loadLocked(buffer, access)) return 0;
  }
  AddRef();
  return 1;
}

int CCachePage::referenceIfBuffered() {
  tGuard guard(m_pageLock);
  if (!guard.locked() || !m_buffer) return 0;
  mergeAccessLocked(kPageAccessRead);
  AddRef();
  return 1;
}

int CCachePage::tryToReleasePageBuffer(unsigned char** buffer) {
  if (!m_pageLock.tryLock()) return 0;
  int handedOver = 0;
  if (m_buffer && m_referenceCount.load(std::memory_order_acquire) == 0 && flushLocked()) {
    *buffer = m_buffer;
    m_buffer = nullptr;
    dropSidecar();
    handedOver = 1;
  }
  m_pageLock.unlock();
  return handedOver;
}

int CCachePage::assignLocked(int* dirty) {
  *dirty = m_dirty;
  // Without a buffer the page has nothing to give to another.
  if (!m_buffer) return 1;
  return CGlobalCache::getInstance()->assignPageToList(this, m_dirty ? kDirtyPageList : kCleanPageList,
                                                       m_lowPriority ? kListTail : kListFront);
}

int CCachePage::assignToCleanOrDirtyList() {
  tGuard guard(m_pageLock);
  if (!guard.locked()) return 0;
  int dirty = 0;
  const int assigned = assignLocked(&dirty);
  guard.unlock();
  if (dirty) m_file->setDirty();
  return assigned;
}
