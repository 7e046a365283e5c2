// The host-name cache (HostNameCache.h).

#include "transport/HostNameCache.h"

#include <cstring>

#include "oiuTime.h"

namespace {

bool sameAddress(const tSocketAddress& one, const tSocketAddress& other) {
  return std::memcmp(&one, &other, sizeof one) == 0;
}

}  // namespace

CHostNameCache& CHostNameCache::process() {
  static CHostNameCache cache(oiuCurrentTime);
  return cache;
}

CHostNameCache::CHostNameCache(tClock clock) : m_clock(clock) {}

CHostNameCache::tEntry* CHostNameCache::entryToFill(const tSocketAddress& address) {
  for (tEntry& entry : m_entries) {
    if (!entry.name.isEmpty() && sameAddress(entry.address, address)) return &entry;
  }
  for (tEntry& entry : m_entries) {
    if (entry.name.isEmpty()) return &entry;
  }
  tEntry* first = &m_entries[0];
  for (tEntry& entry : m_entries) {
    if (entry.expiry < first->expiry) first = &entry;
  }
  return first;
}

void CHostNameCache::add(const CXString& name, const tSocketAddress& address, int failed) {
  std::lock_guard<std::mutex> guard(m_lock);
  tEntry* entry = entryToFill(address);
  entry->name = name;
  entry->address = address;
  entry->expiry = m_clock() + (failed ? kFailedLife : kFoundLife);
}

int CHostNameCache::findAddress(const CXString& name, tSocketAddress* address) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const tEntry& entry : m_entries) {
    if (entry.name.isEmpty() || entry.name != name) continue;
    if (entry.expiry < m_clock()) return 0;
    *address = entry.address;
    return 1;
  }
  return 0;
}

int CHostNameCache::findName(const tSocketAddress& address, CXString* name) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const tEntry& entry : m_entries) {
    if (entry.name.isEmpty() || !sameAddress(entry.address, address)) continue;
    if (entry.expiry < m_clock()) return 0;
    *name = entry.name;
    return 1;
  }
  return 0;
}
