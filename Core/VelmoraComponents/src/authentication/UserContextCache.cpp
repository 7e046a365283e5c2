// The cache of user contexts and login records (UserContextCache.h).

#include "authentication/UserContextCache.h"

#include <new>

#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "common/VelmoraComponentsErrors.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

// Keeps login records in one map and answers lookups with either a pointer to the record or a copy
// of its pack. Lookups and stores take the lock, purge, and only then search, so an expired
// context is not found. The purge locks again inside those calls, which works because the lock is
// recursive. A caller that keeps a returned record pointer must already hold the lock before the
// call, since a later purge, removal or clear can free the record.
constexpr u32 kDefaultCacheTimeout = 300;

using tCacheGuard = CCthLockGuard<CCthRecursiveLock>;

int lockFailed() { return uerNoError(kgdbErrLockFailed); }

}  // namespace

tUserContextCacheRec::tUserContextCacheRec() = default;
tUserContextCacheRec::~tUserContextCacheRec() = default;

CUserContextCache::CUserContextCache(tClock clock) : m_clock(clock ? clock : oiuCurrentPreciseTime) {}

// Takes no lock itself; callers hold it. The exact key is tried first, so "Ann" finds its own
// record even if "ANN" is also stored; only a miss scans the whole map. When nothing matches,
// loginName is left as it was.
tUserContextCacheRec* CUserContextCache::recordOf(const CXString& key, CXString* loginName) {
  auto found = m_records.find(key);
  if (found == m_records.end()) {
    for (auto entry = m_records.begin(); entry != m_records.end(); ++entry) {
      const tUserContextCacheRec& record = *entry->second;
      // A record without a unique ID has none to match, not the empty one.
      if (record.loginName.equals(key, kStringCompareIgnoreCase) ||
          (!record.uniqueUserID.isEmpty() && record.uniqueUserID.equals(key, kStringCompareIgnoreCase))) {
        found = entry;
        break;
      }
    }
  }
  if (found == m_records.end()) return nullptr;
  if (loginName) *loginName = found->first;
  return found->second.get();
}

int CUserContextCache::findUserContextDataCacheEntry(const CXString& key, tUserContextCacheRec** record,
                                                     CXString* loginName) {
  *record = nullptr;
  tCacheGuard guard(m_lock);
  if (!guard.locked()) return lockFailed();
  // Else a login's password check would find an expired record.
  if (!purgeExpiredUserContextDataInCache()) return 0;
  *record = recordOf(key, loginName);
  return *record ? 1 : 0;
}

int CUserContextCache::findUserContextDataInCache(const CXString& key, IPack** copy) {
  *copy = nullptr;
  tCacheGuard guard(m_lock);
  if (!guard.locked()) return lockFailed();
  if (!purgeExpiredUserContextDataInCache()) return 0;
  const tUserContextCacheRec* record = recordOf(key, nullptr);
  if (!record || !record->pack) return 0;
  // Copied while the lock is held, so no other thread can drop the record midway.
  return record->pack->createCopy(copy) == kcomSuccess;
}

int CUserContextCache::addUserContextDataToCache(const CXString& loginName, const CXString& uniqueUserID,
                                                 IPack* pack, int expiring, tUserContextCacheRec** record) {
  if (record) *record = nullptr;
  tCacheGuard guard(m_lock);
  if (!guard.locked()) return lockFailed();
  // Purging first removes an expired record of this login, so the store below starts a new one
  // with a fresh creation time.
  if (!purgeExpiredUserContextDataInCache()) return 0;
  CInterfacePtr<IPack> copy;
  // Copied before the map is touched: if this fails, an existing record stays unchanged and no new
  // one appears.
  if (pack && pack->createCopy(&copy) != kcomSuccess) return 0;
  auto found = m_records.find(loginName);
  if (found == m_records.end()) {
    try {
      auto created = std::make_unique<tUserContextCacheRec>();
      created->loginName = loginName;
      created->creationTime = m_clock();
      found = m_records.emplace(loginName, std::move(created)).first;
    } catch (const std::bad_alloc&) {
      return uerNoError(kgdbErrOutOfMemory);
    }
  }
  tUserContextCacheRec& entry = *found->second;
  // An existing record keeps its passwordHash and creationTime; only these three fields are
  // replaced.
  entry.uniqueUserID = uniqueUserID;
  entry.expiring = expiring;
  entry.pack = copy;
  if (record) *record = &entry;
  return 1;
}

int CUserContextCache::purgeExpiredUserContextDataInCache() {
  const u32 timeout = CPrefs().getPrefInteger(kprefClientInfoCacheTimeoutKey, kDefaultCacheTimeout);
  if (timeout == 0) return 1;
  tCacheGuard guard(m_lock);
  if (!guard.locked()) return lockFailed();
  const double now = m_clock();
  std::erase_if(m_records, [&](const auto& entry) {
    const tUserContextCacheRec& record = *entry.second;
    // With a timeout of 300, a record created at 1000 goes from 1300 on, even if its context was
    // stored at 1290.
    return record.pack && record.expiring && record.creationTime + timeout <= now;
  });
  return 1;
}

int CUserContextCache::removeUserContextDataCacheEntry(const CXString& loginName) {
  tCacheGuard guard(m_lock);
  if (!guard.locked()) return lockFailed();
  // Matches the map key alone, unlike the lookups: a unique user ID given here is not searched
  // for, and the call still returns 1.
  m_records.erase(loginName);
  return 1;
}

int CUserContextCache::clearUserContextDataCache() {
  tCacheGuard guard(m_lock);
  if (!guard.locked()) return lockFailed();
  m_records.clear();
  return 1;
}
