// CStdIndexedMap<K, V>: a map of copied values (CStdMap.h) that also keeps
// its keys in the order in which they were added; its iterator walks them
// in that order. Putting a key again moves it to the end. As the other
// containers, no exception escapes (error 1002) and an absent key returns 0
// and records nothing. Not thread-safe. CStdIndexedPtrMap.h is the form
// that counts references to its values.

#ifndef CSTD_INDEXED_MAP_H
#define CSTD_INDEXED_MAP_H

#include "CStdMap.h"
#include "CStdVector.h"

template <typename K, typename V>
class CStdIndexedMap {
 public:
  class CIterator;

  // Stores a copy of `value` under `key` as the last entry.
  int put(const K& key, const V& value) {
    int removed = 0;
    return m_order.removeValue(key, &removed) && m_values.put(key, value) && m_order.add(key);
  }

  int get(const K& key, V* out) const { return m_values.get(key, out); }
  int contains(const K& key) const { return m_values.contains(key); }

  // Erases the entry of `key`, handing its value to `removed` when given.
  int remove(const K& key, V* removed) {
    int found = 0;
    return m_values.contains(key) && m_order.removeValue(key, &found) && m_values.remove(key, removed);
  }

  int clear() { return m_order.clear() && m_values.clear(); }
  unsigned size() const { return m_order.size(); }
  int isEmpty() const { return m_order.isEmpty(); }

  int iterator(CIterator* it) const { return it->initialize(*this); }

 private:
  CStdMap<K, V> m_values;
  CStdVector<K> m_order;
};

// Walks an indexed map in insertion order; the map must not change meanwhile.
template <typename K, typename V>
class CStdIndexedMap<K, V>::CIterator {
 public:
  int initialize(const CStdIndexedMap& map) {
    m_map = &map;
    m_position = 0;
    return 1;
  }

  int hasNext() const { return m_map && m_position < m_map->size() ? 1 : 0; }

  // Copies the next key and value to the outputs given (either may be
  // null); 0 at the end.
  int next(K* key, V* value) {
    K found{};
    if (!hasNext() || !m_map->m_order.get(m_position++, &found)) return 0;
    if (value && !m_map->m_values.get(found, value)) return 0;
    if (key) *key = found;
    return 1;
  }

 private:
  const CStdIndexedMap* m_map = nullptr;
  unsigned m_position = 0;
};

#endif  // CSTD_INDEXED_MAP_H
