// CStdMap<K, V>: an ordered map from unique keys to copied values over the
// standard map. Entries are kept and handed out in key order (CStdSupport.h:
// K's less-than, GUIDs descending by their bytes). No operation lets an
// exception escape: each returns 1 or 0, and a caught exception (memory, a
// copy or comparison of keys or values) is recorded as error 1002; what was
// changed before it stays changed. An absent key is not an error.
//
// The operations are virtual so that derived maps (indexed or limited maps)
// see every change: putAll and removeAll go through the virtual put and
// remove. removeValue needs V's equality. Not thread-safe.

#ifndef CSTD_MAP_H
#define CSTD_MAP_H

#include <map>

#include "CStdSet.h"
#include "CStdSupport.h"
#include "CStdVector.h"

template <typename K, typename V>
class CStdMap {
 public:
  class CIterator;

  CStdMap() = default;
  CStdMap(const CStdMap&) = default;
  CStdMap& operator=(const CStdMap&) = default;
  virtual ~CStdMap() = default;

  // Assigns the value of a present key (the key stored first stays), or
  // inserts a new entry.
  virtual int put(const K& key, const V& value) {
    return stdGuarded([&] {
      items_.insert_or_assign(key, value);
      return 1;
    });
  }

  // Puts every entry of `other` in key order through the virtual put; stops
  // at the first put that fails.
  virtual int putAll(const CStdMap& other) {
    return stdGuarded([&] {
      for (const auto& [key, value] : other.items_) {
        if (!put(key, value)) return 0;
      }
      return 1;
    });
  }

  virtual int contains(const K& key) const {
    return stdGuarded([&] { return items_.count(key) != 0 ? 1 : 0; });
  }

  // Copies the value of `key` to `out`. An absent key returns 0, leaves
  // `out` alone and records nothing.
  virtual int get(const K& key, V* out) const {
    return stdGuarded([&] {
      const auto found = items_.find(key);
      if (found == items_.end()) return 0;
      *out = found->second;
      return 1;
    });
  }

  virtual unsigned size() const { return unsigned(items_.size()); }

  // Empties `keys` and adds every key.
  virtual int getKeys(CStdSet<K>* keys) const {
    if (!keys->clear()) return 0;
    for (const auto& entry : items_) {
      if (!keys->add(entry.first)) return 0;
    }
    return 1;
  }

  // On entry `*count` is the room in `keys`; copies the first keys in key
  // order until the room or the map is exhausted and sets `*count` to the
  // number copied.
  virtual int getKeys(K* keys, unsigned* count) const {
    return copyFirst(keys, count, [](const auto& entry) -> const K& { return entry.first; });
  }

  // The same for the values, in key order.
  virtual int getValues(V* values, unsigned* count) const {
    return copyFirst(values, count, [](const auto& entry) -> const V& { return entry.second; });
  }

  // Empties `values`, reserves room and appends the values in key order.
  virtual int getValues(CStdVector<V>* values) const {
    if (!values->clear() || !values->ensureCapacity(size())) return 0;
    for (const auto& entry : items_) {
      if (!values->add(entry.second)) return 0;
    }
    return 1;
  }

  virtual int clear() {
    items_.clear();
    return 1;
  }

  // Erases the entry of `key` after copying its value to `removed` (may be
  // null). An absent key returns 0 and records nothing.
  virtual int remove(const K& key, V* removed) {
    return stdGuarded([&] {
      const auto found = items_.find(key);
      if (found == items_.end()) return 0;
      if (removed) *removed = found->second;
      items_.erase(found);
      return 1;
    });
  }

  // Removes the keys in their order through the virtual remove; stops at
  // the first key the map does not hold and returns 0, so the keys after it
  // stay in the map.
  virtual int removeAll(const CStdSet<K>& keys) {
    typename CStdSet<K>::CIterator it;
    keys.iterator(&it);
    K key;
    while (it.hasNext()) {
      if (!it.next(&key) || !remove(key, nullptr)) return 0;
    }
    return 1;
  }

  // Erases every entry whose value equals `value`; 1 also when none did.
  virtual int removeValue(const V& value) {
    return stdGuarded([&] {
      std::erase_if(items_, [&](const auto& entry) { return entry.second == value; });
      return 1;
    });
  }

  int isEmpty() const { return items_.empty() ? 1 : 0; }

  int iterator(CIterator* it) const { return it->initialize(*this); }

 protected:
  using tItems = std::map<K, V, CStdKeyOrder<K>>;

  tItems items_;

 private:
  template <typename Out, typename Field>
  int copyFirst(Out* out, unsigned* count, Field field) const {
    return stdGuarded([&] {
      unsigned copied = 0;
      for (auto entry = items_.begin(); entry != items_.end() && copied < *count; ++entry)
        out[copied++] = field(*entry);
      *count = copied;
      return 1;
    });
  }
};

// Walks a map in key order (CStdIteratorBase).
template <typename K, typename V>
class CStdMap<K, V>::CIterator : public CStdIteratorBase<tItems> {
 public:
  int initialize(const CStdMap& map) {
    this->bind(map.items_);
    return 1;
  }

  // Copies the next entry's key and value to the outputs given (either may
  // be null) and advances; 0 at the end.
  int next(K* key, V* value) {
    return this->step([&](const auto& entry) {
      if (key) *key = entry.first;
      if (value) *value = entry.second;
    });
  }

  // Replaces the value of the entry the last `next` returned; 0 when there
  // is none.
  int setValue(const V& value) {
    return this->withLast([&](auto& entry) { entry.second = value; });
  }
};

#endif  // CSTD_MAP_H
