// CStdLimitedIndexedPtrMap<K, V*>: a map from integer keys to counted
// references that remembers the order in which its keys were last put or
// got, from least to most recently used, and holds at most `limit` entries
// (after construction the largest unsigned 32-bit value: no limit). V has
// AddRef() and Release(). The map owns one reference to each value it
// holds. As the other containers, no exception escapes: a failure records
// error 1002 and returns 0; an absent key returns 0 and records nothing.

#ifndef CSTD_LIMITED_INDEXED_PTR_MAP_H
#define CSTD_LIMITED_INDEXED_PTR_MAP_H

#include <cassert>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

#include "CStdSupport.h"

template <typename K, typename P>
class CStdLimitedIndexedPtrMap;

template <typename K, typename V>
class CStdLimitedIndexedPtrMap<K, V*> {
 public:
  CStdLimitedIndexedPtrMap() = default;
  CStdLimitedIndexedPtrMap(const CStdLimitedIndexedPtrMap&) = delete;
  CStdLimitedIndexedPtrMap& operator=(const CStdLimitedIndexedPtrMap&) = delete;
  ~CStdLimitedIndexedPtrMap() { clear(); }

  // The limit takes effect from the next put.
  void setLimit(unsigned limit) { m_limit = limit; }
  unsigned getLimit() const { return m_limit; }

  // AddRef on `p`, stores it under `key` as the most recently used entry,
  // releasing the value it replaces, then evicts the least recently used
  // entry when the map holds more than the limit (one at most).
  int put(const K& key, V* p) {
    assert(p);
    V* replaced = nullptr;
    V* evicted = nullptr;
    const int stored = stdGuarded([&] {
      const auto found = m_entries.find(key);
      if (found != m_entries.end()) {
        replaced = found->second.value;
        m_order.splice(m_order.end(), m_order, found->second.place);
        p->AddRef();
        found->second.value = p;
        return 1;
      }
      m_order.push_back(key);
      try {
        m_entries.emplace(key, tEntry{p, std::prev(m_order.end())});
      } catch (...) {
        m_order.pop_back();
        throw;
      }
      p->AddRef();
      if (m_entries.size() > m_limit) evicted = evictOldest();
      return 1;
    });
    return stored && releaseHeld(replaced) && releaseHeld(evicted);
  }

  // Hands out the value of `key` with AddRef and makes the key the most
  // recently used.
  int get(const K& key, V** out) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return 0;
    m_order.splice(m_order.end(), m_order, found->second.place);
    *out = found->second.value;
    return stdRetain(*out);
  }

  // Leaves the order alone.
  int contains(const K& key) const { return m_entries.count(key) ? 1 : 0; }

  // Erases the entry of `key` and releases its value.
  int remove(const K& key) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return 0;
    V* const p = found->second.value;
    m_order.erase(found->second.place);
    m_entries.erase(found);
    return stdRelease(p);
  }

  // Releases every value and forgets every key.
  int clear() {
    int released = 1;
    while (!m_order.empty()) released = remove(m_order.front()) && released;
    return released;
  }

  unsigned size() const { return unsigned(m_entries.size()); }

 private:
  struct tEntry {
    V* value;
    typename std::list<K>::iterator place;
  };

  static int releaseHeld(V* p) { return p ? stdRelease(p) : 1; }

  // Takes the least recently used entry out; its reference goes to the
  // caller.
  V* evictOldest() {
    const auto found = m_entries.find(m_order.front());
    V* const p = found->second.value;
    m_entries.erase(found);
    m_order.pop_front();
    return p;
  }

  unsigned m_limit = UINT32_MAX;
  std::list<K> m_order;
  std::unordered_map<K, tEntry> m_entries;
};

#endif  // CSTD_LIMITED_INDEXED_PTR_MAP_H
