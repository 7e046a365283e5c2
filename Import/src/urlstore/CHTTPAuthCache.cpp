// The HTTP credential cache (CHTTPAuthCache.h): storing by folder, removal
// by cached identifier, and the two lookups, all under the cache's lock.

#include "CHTTPAuthCache.h"

#include "CCthLockGuard.h"
#include "uerErrors.h"

namespace {

bool sameServerAndUser(const CAuthInfo& a, const CAuthInfo& b) {
  return a.isSameServer(b) && a.getUsername() == b.getUsername();
}

// The first entry for which `matches` holds, copied into `found`.
template <class Matches>
int findCopy(const CListOf<PtrReference<CAuthInfo>>& entries, PtrReference<CAuthInfo>& found, Matches matches) {
  found = nullptr;
  for (u32 i = 0; i < entries.count; ++i) {
    if (matches(*entries.elements[i])) return entries.elements[i]->dup(found);
  }
  return 0;
}

}  // namespace

int CHTTPAuthCache::addEntry(const PtrReference<CAuthInfo>& record) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  record->setCached();
  PtrReference<CAuthInfo> stored;
  if (!record->dup(stored)) return 0;
  const CXString& path = record->getPath();
  bool placed = false;
  for (u32 i = 0; i < m_entries.count;) {
    const CAuthInfo& entry = *m_entries.elements[i];
    if (!sameServerAndUser(entry, *record)) {
      ++i;
      continue;
    }
    const bool samePath = entry.getPath() == path;
    if (!samePath && path.startsWith(entry.getPath(), kStringCompareExact)) {
      // A record for a folder above already answers for this one.
      return 1;
    }
    if (samePath || entry.getPath().startsWith(path, kStringCompareExact)) {
      const bool sameRealm = entry.getRealm() == record->getRealm();
      if (placed) {
        if (!m_entries.remove(i)) return uerNoError(1000);
      } else {
        m_entries.elements[i] = stored;
        placed = true;
        ++i;
      }
      if (samePath || !sameRealm) return 1;
      continue;
    }
    ++i;
  }
  if (placed) return 1;
  return m_entries.append(stored) ? 1 : uerNoError(1000);
}

int CHTTPAuthCache::removeEntry(const PtrReference<CAuthInfo>& record) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!record->isCached()) return 1;
  for (u32 i = 0; i < m_entries.count; ++i) {
    if (m_entries.elements[i]->getCachedID() == record->getCachedID()) {
      return m_entries.remove(i) ? 1 : uerNoError(1000);
    }
  }
  return 1;
}

int CHTTPAuthCache::getRealmPathEntry(const PtrReference<CAuthInfo>& key, PtrReference<CAuthInfo>& found) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  return findCopy(m_entries, found, [&](const CAuthInfo& entry) {
    if (!entry.isSameServer(*key)) return false;
    const CXString& path = key->getPath();
    return entry.getRealm() == key->getRealm() || path.startsWith(entry.getPath(), kStringCompareExact) ||
           entry.getPath().startsWith(path, kStringCompareExact);
  });
}

int CHTTPAuthCache::getUserPathEntry(const PtrReference<CAuthInfo>& key, PtrReference<CAuthInfo>& found) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  return findCopy(m_entries, found, [&](const CAuthInfo& entry) {
    return sameServerAndUser(entry, *key) && key->getPath().startsWith(entry.getPath(), kStringCompareExact);
  });
}
