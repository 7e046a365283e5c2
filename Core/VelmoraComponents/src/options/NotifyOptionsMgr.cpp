// The preference-change listeners of an options store (NotifyOptionsMgr.h).

#include "options/NotifyOptionsMgr.h"

#include <algorithm>
#include <new>

#include "CCthLockGuard.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

bool CNotifyOptionsMgr::related(const CXString& registered, const CXString& changed) {
  return changed.startsWith(registered, kStringCompareExact) || registered.startsWith(changed, kStringCompareExact);
}

int CNotifyOptionsMgr::addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) {
  if (!listener) return uerNoError(kgdbErrInvalidArgument);
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  tListenersPtr listeners;
  if (m_listenersByPath.get(path, &listeners)) {
    if (std::find(listeners->begin(), listeners->end(), listener) == listeners->end()) {
      listeners->emplace_back(listener);
    }
    return 1;
  }
  listeners.reset(new (std::nothrow) tListeners);
  if (!listeners) return uerNoError(kgdbErrOutOfMemory);
  listeners->emplace_back(listener);
  return m_listenersByPath.put(path, listeners) || uerNoError(kgdbErrOutOfMemory);
}

int CNotifyOptionsMgr::removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  tListenersPtr listeners;
  if (!m_listenersByPath.get(path, &listeners)) return 1;
  const auto found = std::find(listeners->begin(), listeners->end(), listener);
  if (found == listeners->end()) return uerNoError(kgdbErrInvalidArgument);
  listeners->erase(found);
  tListenersPtr removed;
  return !listeners->empty() || m_listenersByPath.remove(path, &removed);
}

int CNotifyOptionsMgr::removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  std::vector<CXString> emptied;
  CStdIndexedMap<CXString, tListenersPtr>::CIterator it;
  m_listenersByPath.iterator(&it);
  CXString path;
  tListenersPtr listeners;
  while (it.next(&path, &listeners)) {
    listeners->erase(std::remove(listeners->begin(), listeners->end(), listener), listeners->end());
    if (listeners->empty()) emptied.push_back(path);
  }
  // Removed after the walk, which an entry leaving the map would disturb.
  for (const CXString& gone : emptied) m_listenersByPath.remove(gone, &listeners);
  return 1;
}

int CNotifyOptionsMgr::firePreferencesChanged(const CXString& changedPath, const CXString* /*origin*/) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 1;
  CStdIndexedMap<CXString, tListenersPtr>::CIterator it;
  m_listenersByPath.iterator(&it);
  CXString path;
  tListenersPtr listeners;
  while (it.next(&path, &listeners)) {
    if (!related(path, changedPath)) continue;
    for (INotifyPrefsChanged* listener : *listeners) listener->preferencesChanged(changedPath, path);
  }
  return 1;
}

int CNotifyOptionsMgr::hasListeners() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return guard.locked() && !m_listenersByPath.isEmpty();
}

int CNotifyOptionsMgr::hasListenersForPath(const CXString& path) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  CStdIndexedMap<CXString, tListenersPtr>::CIterator it;
  m_listenersByPath.iterator(&it);
  CXString registered;
  while (it.next(&registered, nullptr)) {
    if (registered.startsWith(path, kStringCompareExact)) return 1;
  }
  return 0;
}
