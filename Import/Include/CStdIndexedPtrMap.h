// CStdIndexedPtrMap<K, V*>: a counted map (CStdPtrMap.h) that also keeps
// its keys in the order in which they were added and gives keys and values
// by that position. Putting a key again moves it to the end. The map owns
// one reference to each value. As the other containers, no exception
// escapes (error 1002) and an absent key returns 0 and records nothing; a
// position not below the size records error 1003. Not thread-safe.

#ifndef CSTD_INDEXED_PTR_MAP_H
#define CSTD_INDEXED_PTR_MAP_H

#include <source_location>

#include "CStdPtrMap.h"
#include "CStdSupport.h"
#include "CStdVector.h"

// A position that is not below a container's size.
constexpr int kStdPositionError = 1003;

template <typename K, typename P>
class CStdIndexedPtrMap;

template <typename K, typename V>
class CStdIndexedPtrMap<K, V*> {
 public:
  class CIterator;

  CStdIndexedPtrMap() = default;
  CStdIndexedPtrMap(const CStdIndexedPtrMap&) = delete;
  CStdIndexedPtrMap& operator=(const CStdIndexedPtrMap&) = delete;

  // AddRef on `p` and stores it under `key` as the last entry, releasing the
  // value it replaces.
  int put(const K& key, V* p) {
    int removed = 0;
    return m_order.removeValue(key, &removed) && m_values.put(key, p) && m_order.add(key);
  }

  // Hands out the value of `key` with AddRef.
  int get(const K& key, V** out) const { return m_values.get(key, out); }
  int contains(const K& key) const { return m_values.contains(key); }

  // Erases the entry of `key`; with `removed` given the map's reference
  // passes to the caller, otherwise the value is released.
  int remove(const K& key, V** removed) {
    int found = 0;
    return m_values.contains(key) && m_order.removeValue(key, &found) && m_values.remove(key, removed);
  }

  // Erases and releases every entry whose value is `p`.
  int removeValue(V* p) {
    struct tMatch {
      const CStdPtrMap<K, V*>* values;
      V* p;
    } match{&m_values, p};
    const int dropped = m_order.removeAll(
        [](void* context, const K& key) {
          const auto* wanted = static_cast<tMatch*>(context);
          V* held = nullptr;
          if (!wanted->values->get(key, &held)) return false;
          held->Release();  // the map keeps its own reference
          return held == wanted->p;
        },
        &match);
    return dropped && m_values.removeValue(p);
  }

  // The key, the value (with AddRef) or both at insertion position
  // `position`; either output of getKeyValue may be null.
  int getKey(unsigned position, K* key) const { return getKeyValue(position, key, nullptr); }
  int getValue(unsigned position, V** value) const { return getKeyValue(position, nullptr, value); }
  int getKeyValue(unsigned position, K* key, V** value,
                  const std::source_location& where = std::source_location::current()) const {
    if (position >= m_order.size())
      return uerNoError_func(kStdPositionError, 0, 0, nullptr, where.file_name(), int(where.line()));
    K found{};
    if (!m_order.get(position, &found)) return 0;
    if (value && !m_values.get(found, value)) return 0;
    if (key) *key = found;
    return 1;
  }

  // Releases every value and forgets every key.
  int clear() { return m_order.clear() && m_values.clear(); }

  unsigned size() const { return m_order.size(); }
  int isEmpty() const { return m_order.isEmpty(); }

  int iterator(CIterator* it) const { return it->initialize(*this); }

 private:
  CStdPtrMap<K, V*> m_values;
  CStdVector<K> m_order;
};

// Walks an indexed map in insertion order.
template <typename K, typename V>
class CStdIndexedPtrMap<K, V*>::CIterator {
 public:
  int initialize(const CStdIndexedPtrMap& map) {
    m_map = &map;
    m_position = 0;
    return 1;
  }

  int hasNext() const { return m_map && m_position < m_map->size() ? 1 : 0; }

  // Copies the next key and hands out the next value with AddRef to the
  // outputs given (either may be null); 0 at the end.
  int next(K* key, V** value) {
    if (!hasNext()) return 0;
    return m_map->getKeyValue(m_position++, key, value);
  }

 private:
  const CStdIndexedPtrMap* m_map = nullptr;
  unsigned m_position = 0;
};

#endif  // CSTD_INDEXED_PTR_MAP_H
