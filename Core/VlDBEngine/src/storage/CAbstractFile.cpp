// Structures kept in a logical file (CAbstractFile.h). Relies on the
// logical-file manager and logical files of the physical file
// (IPhysicalFile.h, ILogicalFile.h) and on cached pages (CCachePage.h).

#include "storage/CAbstractFile.h"

#include <cstring>

#include "storage/CPinnedPage.h"
#include "storage/HeldUntilUnlock.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Files of format version 12 and up share the page layout that a page copy
// relies on.
constexpr unsigned kFirstCopyableVersion = 12;

}  // namespace

// Clears only the two interface pointers. The number, page size and versions keep their last
// values, so a test for a bound structure has to look at the pointers.
void CAbstractFile::unbind() {
  m_manager = nullptr;
  m_logicalFile = nullptr;
}

// Has to run before initialWrite and initialRead, since page size and byte order describe the
// pages these work on. The constant 1 lets it stand in the && chains of open and create.
int CAbstractFile::readLogicalFileProperties() {
  m_logicalFile->haveByteSwapping(&m_swapped);
  m_logicalFile->getPageSize(&m_pageSize);
  return 1;
}

int CAbstractFile::open(ILogicalFileMgr* manager, int lf) {
  if (!manager || lf < 1) return uerNoError(kdbeErrOutOfRange);
  // Runs before any member changes, so a failure here leaves an earlier binding as it was.
  if (!writeHeldBackOf(manager, lf)) return 0;
  m_manager = manager;
  // Starts as 1 so that a number counts as free until the manager says otherwise.
  int isFree = 1;
  int result = !comFailed(manager->isLFileFree(lf, &isFree));
  if (result && isFree) result = uerNoError(kdbeErrOutOfRange);
  result = result && !comFailed(manager->getDBVersion(&m_version, &m_minorVersion));
  m_logicalFile = nullptr;
  result = result && !comFailed(manager->get(lf, &m_logicalFile)) && readLogicalFileProperties() && initialRead();
  m_number = lf;
  if (!result) unbind();
  return result;
}

int CAbstractFile::create(ILogicalFileMgr* manager, int* lf) {
  if (!manager || !lf) return uerNoError(kdbeErrOutOfRange);
  m_manager = manager;
  CInterfacePtr<IPhysicalFile> physical;
  // The physical file is fetched before the logical file is made, so a manager without that
  // interface fails before a number is used up.
  int result = !comFailed(manager->getDBVersion(&m_version, &m_minorVersion)) && getPhysicalFile(&physical);
  m_logicalFile = nullptr;
  result = result && !comFailed(manager->create(lf, &m_logicalFile)) && readLogicalFileProperties() && initialWrite() &&
           initialRead();
  int flushing = 0;
  // A new structure's first page reaches the disk at once.
  if (result && !comFailed(physical->getFlushing(&flushing)) && flushing) result = flushFirstPage();
  if (result) {
    m_number = *lf;
  } else {
    unbind();
  }
  return result;
}

int CAbstractFile::resetFile() {
  if (!m_logicalFile) return uerNoError(kdbeErrInternal);
  // Cutting to one page drops the old contents before page 0 is laid out again; initialRead then
  // brings the members in line with the new page.
  if (comFailed(m_logicalFile->setSize(1)) || !initialWrite() || !initialRead()) return 0;
  return flushFirstPageWhenFlushing();
}

int CAbstractFile::flushFirstPageWhenFlushing() {
  CInterfacePtr<IPhysicalFile> physical;
  int flushing = 0;
  if (!getPhysicalFile(&physical) || comFailed(physical->getFlushing(&flushing))) return 0;
  return flushing ? flushFirstPage() : 1;
}

int CAbstractFile::flushFirstPage() {
  CCachePage* page = nullptr;
  if (!m_logicalFile) return uerNoError(kdbeErrInternal);
  if (comFailed(m_logicalFile->getPage(0, kPageAccessWrite, &page))) return 0;
  // The result is kept aside so that the page is released after a failed flush too.
  const int result = page->flush();
  page->Release();
  return result;
}

int CAbstractFile::remove() {
  int result;
  if (!m_manager || m_number < 1) {
    result = uerNoError(kdbeErrInternal);
  } else {
    // Shrinking first drops the cached copies of the pages, which must not
    // be written back once the pages belong to the free list.
    result = onRemove() && (!m_logicalFile || !comFailed(m_logicalFile->setSize(0))) &&
             !comFailed(m_manager->remove(m_number));
  }
  m_removed = 1;
  return result;
}

int CAbstractFile::getILogicalFile(ILogicalFile** out) {
  if (!out) return 1;
  *out = m_logicalFile;
  // The added reference is the caller's to release. An unbound structure hands out null and still
  // returns 1, so callers must test the pointer.
  if (*out) (*out)->AddRef();
  return 1;
}

int CAbstractFile::canCopyFrom(ILogicalFile* source, int* can) {
  *can = 0;
  CInterfacePtr<ILogicalFileMgr> manager;
  unsigned version = 0;
  int pageSize = 0;
  // The version comes from the source's own manager, not from m_manager. A failed query returns 0
  // with *can at 0, while a source that merely does not fit returns 1: version 11 gives *can 0,
  // version 12 with an equal page size gives 1.
  if (comFailed(source->getLogicalFileManager(&manager)) || !manager ||
      comFailed(manager->getDBVersion(&version, nullptr)) || comFailed(source->getPageSize(&pageSize))) {
    return 0;
  }
  *can = version >= kFirstCopyableVersion && pageSize == m_pageSize ? 1 : 0;
  return 1;
}

int CAbstractFile::copyFrom(ILogicalFile* source) {
  int can = 0;
  if (!m_logicalFile) return uerNoError(kdbeErrInternal);
  if (!canCopyFrom(source, &can)) return 0;
  if (!can) return 1;
  int sourceSwapped = 0;
  unsigned pages = 0;
  source->haveByteSwapping(&sourceSwapped);
  // Sizing the target first gives every index of the loop a page and cuts off old pages beyond the
  // source's end.
  if (comFailed(source->getSize(&pages)) || comFailed(m_logicalFile->setSize(pages))) return 0;
  for (unsigned i = 0; i < pages; ++i) {
    CPinnedPage from, to;
    if (!from.take(source, i, kPageAccessRead) || !to.take(m_logicalFile, i, kPageAccessNew)) return 0;
    memcpy(to.data(), from.data(), size_t(m_pageSize));
    // The bytes arrive in the source's disk order.
    if (sourceSwapped && !m_swapped && !swapPage(to.data(), m_pageSize, int(i), kSwapDiskToHost)) return 0;
    // At most one conversion runs, and on the copy, so the source page stays untouched. With both
    // flags equal the bytes already fit; source 1 and target 0 converts to host order, source 0
    // and target 1 to disk order.
    if (m_swapped && !sourceSwapped && !swapPage(to.data(), m_pageSize, int(i), kSwapHostToDisk)) return 0;
  }
  // Members read from the former pages are stale after the copy.
  return initialRead();
}

// Enough only for pages without multi-byte values: other structures must override it, or copies
// between files of different byte order keep the source's order.
int CAbstractFile::swapPage(unsigned char*, int, int, tSwapDirection) { return 1; }

// Needs m_manager to be set, which callers check or ensure first; the reference obtained belongs
// to the caller.
int CAbstractFile::getPhysicalFile(IPhysicalFile** out) {
  if (comFailed(m_manager->QueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(out)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

int CAbstractFile::isTempFile() {
  CInterfacePtr<IPhysicalFile> physical;
  if (!m_manager || !getPhysicalFile(&physical)) return 0;
  return physical->isTempFile() == 0 ? 1 : 0;
}

int CAbstractFile::notifyDBDamaged(const char* sourceFile, int line) {
  CInterfacePtr<IPhysicalFile> physical;
  // An unbound structure has nowhere to report to, which counts as success; getIInterrupt raises
  // an error in the same state.
  if (!m_manager) return 1;
  return getPhysicalFile(&physical) && !comFailed(physical->notifyDBDamaged(sourceFile, line));
}

int CAbstractFile::getIInterrupt(IInterrupt** out) {
  if (!m_manager) return uerNoError(kdbeErrNoObject);
  if (comFailed(m_manager->QueryInterface(IID_IInterrupt, reinterpret_cast<void**>(out)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}
