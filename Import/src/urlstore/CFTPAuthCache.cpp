// The FTP login cache (CFTPAuthCache.h), under the cache's lock.

#include "CFTPAuthCache.h"

#include "CCthLockGuard.h"
#include "uerErrors.h"

int CFTPAuthCache::addEntry(const PtrReference<CAuthInfo>& record) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  PtrReference<CAuthInfo> stored;
  if (!record->dup(stored)) return 0;
  return m_entries.append(stored) ? 1 : uerNoError(1000);
}

int CFTPAuthCache::getUserEntry(const PtrReference<CAuthInfo>& key, PtrReference<CAuthInfo>& found) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  found = nullptr;
  if (!guard.locked()) return 0;
  for (u32 i = 0; i < m_entries.count; ++i) {
    const CAuthInfo& entry = *m_entries.elements[i];
    if (entry.isSameServer(*key) && entry.getUsername() == key->getUsername()) return entry.dup(found);
  }
  return 0;
}
