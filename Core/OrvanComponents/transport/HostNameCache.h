// CHostNameCache: 24 host names with their IPv4 addresses, kept for an hour
// after a lookup, or for 20 seconds after a reverse lookup that found no
// name (the name is then the dotted address itself), so that slow or
// failing lookups are not repeated at once. Full, it overwrites the entry
// that expires first. Safe on any thread.

#ifndef HOST_NAME_CACHE_H
#define HOST_NAME_CACHE_H

#include <optional>
#include <utility>

#include "CRecentValues.h"
#include "CXString.h"
#include "transport/TCP_Socket.h"

class CHostNameCache {
 public:
  static constexpr u32 kEntries = 24;
  static constexpr u32 kFoundLife = 3600;
  static constexpr u32 kFailedLife = 20;
  // Seconds since 1970.
  typedef unsigned (*tClock)();

  // The cache that the address helpers of the process share.
  static CHostNameCache& process();

  explicit CHostNameCache(tClock clock);

  // Keeps `name` for `address` (its entry, else a free one, else the one
  // that expires first); for 20 s when `failed`, else for an hour.
  void add(const CXString& name, const tSocketAddress& address, int failed);
  // The address of the latest entry named exactly `name`, while it lives.
  int findAddress(const CXString& name, tSocketAddress* address);
  // The name of the entry of `address`, while it lives.
  int findName(const tSocketAddress& address, CXString* name);

 private:
  struct tAddress {
    tSocketAddress address;
    bool operator==(const tAddress& other) const;
  };
  struct tName {
    CXString name;  // empty: no name
    u32 expiry;
  };

  // The entry matched by `matches(address, name)` while it lives.
  template <typename tMatches>
  std::optional<std::pair<tAddress, tName>> living(tMatches matches) const;

  const tClock m_clock;
  CRecentValues<tAddress, tName> m_entries;
};

#endif  // HOST_NAME_CACHE_H
