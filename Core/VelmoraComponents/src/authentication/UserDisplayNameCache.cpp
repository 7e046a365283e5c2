// The process's cache of display names (UserDisplayNameCache.h).

#include "authentication/UserDisplayNameCache.h"

#include <new>

#include "oiuTime.h"

void CUserDisplayNameCache::useClock(tClock clock) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_clock = clock;
}

double CUserDisplayNameCache::now() const { return m_clock ? m_clock() : oiuCurrentPreciseTime(); }

bool CUserDisplayNameCache::find(const CXString& uniqueID, CXString* displayName) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_entries.find(uniqueID);
  if (found == m_entries.end()) return false;
  if (found->second.expiry < now()) {
    m_entries.erase(found);
    return false;
  }
  *displayName = found->second.displayName;
  return true;
}

void CUserDisplayNameCache::put(const CXString& uniqueID, const CXString& displayName) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A name that cannot be kept is computed again next time.
  try {
    tUserDisplayNameEntry& entry = m_entries[uniqueID];
    entry.expiry = now() + kLifetime;
    entry.displayName = displayName;
  } catch (const std::bad_alloc&) {
  }
}

void CUserDisplayNameCache::clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_entries.clear();
}

CUserDisplayNameCache& userDisplayNameCache() {
  static CUserDisplayNameCache g_UserUID_to_UserDisplayName;
  return g_UserUID_to_UserDisplayName;
}
