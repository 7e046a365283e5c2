// The host-name cache (HostNameCache.h).

#include "transport/HostNameCache.h"

#include <cstring>

#include "oiuTime.h"

// Answers lookups from name to address and back out of one table of entries stamped with an
// expiry. add writes the stamp from the clock, and both finders go through living, which refuses
// what is past its time. Addresses match only when the whole structure is equal byte for byte.
bool CHostNameCache::tAddress::operator==(const tAddress& other) const {
  return std::memcmp(&address, &other.address, sizeof address) == 0;
}

CHostNameCache& CHostNameCache::process() {
  static CHostNameCache cache(oiuCurrentTime);
  return cache;
}

CHostNameCache::CHostNameCache(tClock clock)
    : m_clock(clock), m_entries(kEntries, [](const tName& first, const tName& second) {
        return first.expiry < second.expiry;
      }) {}

void CHostNameCache::add(const CXString& name, const tSocketAddress& address, int failed) {
  // At clock 1000 a found name expires at 4600, a failed one at 1020.
  m_entries.keep(tAddress{address}, tName{name, m_clock() + (failed ? kFailedLife : kFoundLife)});
}

template <typename tMatches>
std::optional<std::pair<CHostNameCache::tAddress, CHostNameCache::tName>> CHostNameCache::living(
    tMatches matches) const {
  auto found = m_entries.findIf(
      [&](const tAddress& address, const tName& name) { return !name.name.isEmpty() && matches(address, name); });
  // Expiry 4600 still answers at 4600 but not at 4601. The stale entry stays in the table; only
  // the result is dropped.
  if (found && found->second.expiry < m_clock()) found.reset();
  return found;
}

int CHostNameCache::findAddress(const CXString& name, tSocketAddress* address) {
  const auto found = living([&](const tAddress&, const tName& entry) { return entry.name == name; });
  if (found) *address = found->first.address;
  return found ? 1 : 0;
}

int CHostNameCache::findName(const tSocketAddress& address, CXString* name) {
  const auto found = living([&](const tAddress& entry, const tName&) { return entry == tAddress{address}; });
  if (found) *name = found->second.name;
  return found ? 1 : 0;
}
