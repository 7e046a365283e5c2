// CCachedPreference: an integer preference of the predefined table
// (CPrefs::getConfigInfo) read on hot paths, such as the search and sort
// time limits and the journal's commit granularity. The value read last
// serves until the registry store changes (regChanges.h: a change made by
// this process, or another process's change once any read has seen it) or
// a second has passed, so that a search or a commit does not examine the
// registry file every time. Safe to share between threads.

#ifndef VLDBENGINE_COMMON_CACHED_PREFERENCE_H
#define VLDBENGINE_COMMON_CACHED_PREFERENCE_H

#include <functional>
#include <mutex>

#include "OrvanTypes.h"

class CCachedPreference {
 public:
  // `name` names a row of the predefined table; `absent` is the value
  // when the table has no such row. `now` gives the time in seconds.
  CCachedPreference(const char* name, u32 absent, std::function<double()> now = nullptr);
  CCachedPreference(const CCachedPreference&) = delete;
  CCachedPreference& operator=(const CCachedPreference&) = delete;

  // The stored value, or the row's default when none is stored.
  u32 value();

 private:
  u32 read() const;

  const char* const m_name;
  const u32 m_absent;
  const std::function<double()> m_now;
  std::mutex m_mutex;
  bool m_known = false;
  u32 m_value = 0;
  u32 m_changes = 0;
  double m_readAt = 0;
};

#endif  // VLDBENGINE_COMMON_CACHED_PREFERENCE_H
