// CUserDisplayNameCache: the process's display names of unique user and
// role IDs, each kept for an hour from when it was computed, so that lists
// of stored permissions do not read the users catalog or a module for
// every entry. A name changed meanwhile shows once its entry has expired.
// The authenticators fill it under their main lock; its own lock keeps it
// whole when more than one authenticator lives in a process.

#ifndef USER_DISPLAY_NAME_CACHE_H
#define USER_DISPLAY_NAME_CACHE_H

#include <map>
#include <mutex>

#include "CXString.h"

struct tUserDisplayNameEntry {
  double expiry = 0;  // seconds since 1970
  CXString displayName;
};

class CUserDisplayNameCache {
 public:
  // Seconds since 1970, with fractions.
  using tClock = double (*)();
  static constexpr double kLifetime = 3600;

  CUserDisplayNameCache() = default;
  CUserDisplayNameCache(const CUserDisplayNameCache&) = delete;
  CUserDisplayNameCache& operator=(const CUserDisplayNameCache&) = delete;

  // The time entries age by; null for the system's. Tests give their own.
  void useClock(tClock clock);
  // The name cached for the ID while its entry has not expired; an expired
  // entry is dropped.
  bool find(const CXString& uniqueID, CXString* displayName);
  // Keeps the name for the lifetime from now.
  void put(const CXString& uniqueID, const CXString& displayName);
  void clear();

 private:
  double now() const;

  std::mutex m_lock;
  tClock m_clock = nullptr;
  std::map<CXString, tUserDisplayNameEntry> m_entries;  // under m_lock
};

// The one cache of the process.
CUserDisplayNameCache& userDisplayNameCache();

#endif  // USER_DISPLAY_NAME_CACHE_H
