// CStdPtrMap<K, V*>: an ordered map from keys to counted references. V has
// AddRef() and Release() (an interface or a reference-counted class). The
// map owns exactly one reference to each value, from put until the value is
// replaced, removed, cleared or the map is destroyed; values are never null.
// Operations behave as those of CStdMap with the same names (key order, no
// exception escapes, error 1002, absent keys are no error), with the
// reference rules given at each.

#ifndef CSTD_PTR_MAP_H
#define CSTD_PTR_MAP_H

#include <cassert>
#include <map>

#include "CStdMap.h"
#include "CStdPtrVector.h"

template <typename K, typename P>
class CStdPtrMap;

template <typename K, typename V>
class CStdPtrMap<K, V*> : private CStdMap<K, V*> {
  using Base = CStdMap<K, V*>;

 public:
  class CIterator;

  CStdPtrMap() = default;
  CStdPtrMap(const CStdPtrMap&) = delete;
  CStdPtrMap& operator=(const CStdPtrMap&) = delete;
  ~CStdPtrMap() override { clear(); }

  // AddRef on `p`, then stores it under `key`, releasing the value it
  // replaces: putting the same pointer again leaves its count as it was.
  int put(const K& key, V* const& p) override { return store(key, p); }

  // Stores every entry of `other` in key order as put does, but directly,
  // not through the virtual put.
  virtual int putAll(const CStdPtrMap& other) {
    for (const auto& [key, p] : other.items_) {
      if (!store(key, p)) return 0;
    }
    return 1;
  }

  // Hands out the value of `key` with AddRef; the caller owns that
  // reference. An absent key returns 0 and records nothing.
  int get(const K& key, V** out) const override { return Base::get(key, out) && stdRetain(*out); }

  // Erases the entry of `key`. With `removed` given the map's reference
  // passes to the caller; otherwise the value is released. An absent key
  // returns 0 and records nothing.
  int remove(const K& key, V** removed) override {
    V* p = nullptr;
    return Base::remove(key, &p) && stdHandOver(p, removed);
  }

  // Erases and releases every entry whose value is `p`.
  int removeValue(V* const& p) override {
    return stdGuarded([&] {
      return stdRelease(p, std::erase_if(this->items_, [&](const auto& entry) { return entry.second == p; }));
    });
  }

  // Releases every value and removes all entries. A Release that throws
  // records error 1002 and ends the releasing; the entries are removed all
  // the same.
  int clear() override {
    typename Base::tItems held;
    held.swap(this->items_);
    return stdReleaseEach(held, [](const auto& entry) { return entry.second; });
  }

  // Empties `values` (releasing what it held), reserves room and adds the
  // values in key order; the vector takes its own references.
  virtual int getValues(CStdPtrVector<V*>* values) const {
    if (!values->clear() || !values->ensureCapacity(size())) return 0;
    for (const auto& entry : this->items_) {
      if (!values->add(entry.second)) return 0;
    }
    return 1;
  }

  using Base::contains;
  using Base::getKeys;
  using Base::isEmpty;
  using Base::removeAll;
  using Base::size;

  int iterator(CIterator* it) const { return it->initialize(*this); }

 private:
  // The base's copying putAll and getValues, which hand values over
  // uncounted, stay private behind the counting ones above.
  using Base::getValues;
  using Base::putAll;

  int store(const K& key, V* p) {
    assert(p);
    return stdGuarded([&] {
      p->AddRef();
      V* replaced = nullptr;
      try {
        const auto [entry, inserted] = this->items_.try_emplace(key, p);
        if (!inserted) {
          replaced = entry->second;
          entry->second = p;
        }
      } catch (...) {
        p->Release();  // not stored: the reference just taken goes back
        throw;
      }
      if (replaced) replaced->Release();
      return 1;
    });
  }
};

// Walks a counted map as CStdMap<K, V*>::CIterator does.
template <typename K, typename V>
class CStdPtrMap<K, V*>::CIterator : private CStdMap<K, V*>::CIterator {
  using Base = typename CStdMap<K, V*>::CIterator;

 public:
  int initialize(const CStdPtrMap& map) { return Base::initialize(map); }

  using Base::hasNext;

  // Copies the next key and hands out the next value with AddRef to the
  // outputs given (either may be null); 0 at the end.
  int next(K* key, V** value) { return Base::next(key, value) && (!value || stdRetain(*value)); }

  // Erases the entry the last `next` returned and releases its value; 0
  // when there is none.
  int remove() {
    V* p = nullptr;
    return this->withLast([&](const auto& entry) { p = entry.second; }) && Base::remove() && stdRelease(p);
  }
};

#endif  // CSTD_PTR_MAP_H
