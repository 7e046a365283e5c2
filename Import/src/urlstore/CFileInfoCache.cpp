// The cache of remote file information (CFileInfoCache.h), under its lock.

#include "CFileInfoCache.h"

#include <new>

#include "CCthLockGuard.h"
#include "uerErrors.h"

namespace {

// A new copy of `entry`; null with error 1000 when memory runs out.
CFileInfo* copyOf(const CFileInfo& entry) {
  CFileInfo* const copy = new (std::nothrow) CFileInfo(entry);
  if (!copy) uerNoError(1000);
  return copy;
}

}  // namespace

int CFileInfoCache::addEntry(const PtrReference<CFileInfo>& entry) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  const PtrReference<CFileInfo> copy(copyOf(*entry));
  if (!copy) return 0;
  return m_entries.append(copy) ? 1 : uerNoError(1000);
}

int CFileInfoCache::getEntry(const PtrReference<CURL>& url, PtrReference<CFileInfo>& out) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  for (u32 i = 0; i < m_entries.count; ++i) {
    const CFileInfo& entry = *m_entries.elements[i];
    if (entry.getURL() && *entry.getURL() == *url) {
      CFileInfo* const copy = copyOf(entry);
      if (!copy) return 0;
      out = copy;
      return 1;
    }
  }
  return 0;
}

int CFileInfoCache::removeEntry(const PtrReference<CURL>& url) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  for (u32 i = 0; i < m_entries.count; ++i) {
    const PtrReference<CURL>& held = m_entries.elements[i]->getURL();
    if (held && *held == *url) return m_entries.remove(i);
  }
  return 1;
}
