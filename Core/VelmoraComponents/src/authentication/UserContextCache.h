// CUserContextCache: the authenticator's cache of recently built user
// contexts and of the password hashes of recent logins, keyed by login
// name, with the lock that guards it (recursive; where the authenticator
// also needs its main lock, that one is taken first).
//
// A record that holds a context and is expiring lives for the preference
// "ClientInfoCacheTimeout" (seconds, default 300; 0 keeps everything) from
// its creation: filling in the context later does not extend its life.
// Records without a context (a login's password record) and records that
// are not expiring stay until the cache is cleared. Every lookup and store
// purges first. Contexts are copied on the way in and out, so no caller
// shares a pack with the cache.
//
// Operations return 1 on success and 0 on failure with the error recorded
// on the calling thread; a lookup that finds nothing returns 0 and records
// nothing.

#ifndef USER_CONTEXT_CACHE_H
#define USER_CONTEXT_CACHE_H

#include <map>
#include <memory>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPack.h"

// "ClientInfoCacheTimeout": the seconds an expiring record lives.
inline constexpr char kprefClientInfoCacheTimeoutKey[] = "{39B98B4A-0DFD-4f67-A60A-043CA5F14639}";

// One cached login. The cache owns it; a pointer handed out stays valid
// while the caller holds the cache's lock.
struct tUserContextCacheRec {
  tUserContextCacheRec();
  ~tUserContextCacheRec();
  tUserContextCacheRec(const tUserContextCacheRec&) = delete;
  tUserContextCacheRec& operator=(const tUserContextCacheRec&) = delete;

  CXString loginName;  // the key in the cache
  int expiring = 0;
  double creationTime = 0;  // the cache's clock at creation, not at updates
  CInterfacePtr<IPack> pack;  // the user context, or none
  CXString passwordHash;      // written and compared by the login only
  CXString uniqueUserID;
};

class CUserContextCache {
 public:
  // Seconds since 1970, with fractions.
  using tClock = double (*)();

  // `clock` is the time the records age by; tests give their own.
  explicit CUserContextCache(tClock clock = nullptr);
  CUserContextCache(const CUserContextCache&) = delete;
  CUserContextCache& operator=(const CUserContextCache&) = delete;

  // The cache's lock, for a caller that keeps a record across calls.
  CCthRecursiveLock& lock() { return m_lock; }

  // The record of `key`: the record of that exact login name, else the
  // first in login-name order whose login name or unique user ID equals
  // the key ignoring case. `loginName` (optional) gets the record's key.
  int findUserContextDataCacheEntry(const CXString& key, tUserContextCacheRec** record,
                                    CXString* loginName = nullptr);
  // A new copy, with one reference, of the context cached for `key`; a
  // record without a context counts as none.
  int findUserContextDataInCache(const CXString& key, IPack** copy);
  // Creates the record of `loginName` when there is none, then sets its
  // unique user ID, expiring flag and context (a copy of `pack`, or none).
  // `record` (optional) gets the record.
  int addUserContextDataToCache(const CXString& loginName, const CXString& uniqueUserID, IPack* pack,
                                int expiring, tUserContextCacheRec** record = nullptr);
  // Drops the expiring records with a context whose time is up.
  int purgeExpiredUserContextDataInCache();
  // Drops the record of exactly `loginName`, if there is one: what it
  // holds no longer tells about that login.
  int removeUserContextDataCacheEntry(const CXString& loginName);
  // Drops every record.
  int clearUserContextDataCache();

 private:
  tUserContextCacheRec* recordOf(const CXString& key, CXString* loginName);

  tClock m_clock;
  CCthRecursiveLock m_lock;
  std::map<CXString, std::unique_ptr<tUserContextCacheRec>> m_records;  // under m_lock
};

#endif  // USER_CONTEXT_CACHE_H
