// CLinkedList<T>: a list of values that is only appended to and walked,
// handing out the values by address. The addresses stay valid while the
// list lives. Not thread-safe.

#ifndef CLINKED_LIST_H
#define CLINKED_LIST_H

#include <list>

#include "CStdSupport.h"

template <typename T>
class CLinkedListIterator;

template <typename T>
class CLinkedList {
 public:
  // Appends a copy. A failed allocation or copy records error 1002 and
  // leaves the list as it was.
  int append(const T& value) {
    return stdGuarded([&] {
      values_.push_back(value);
      return 1;
    });
  }

  int count() const { return int(values_.size()); }

 private:
  friend class CLinkedListIterator<T>;

  std::list<T> values_;
};

// Walks a list from its first value. Valid while the list lives; values
// appended after the iterator reached the end are not seen.
template <typename T>
class CLinkedListIterator {
 public:
  explicit CLinkedListIterator(CLinkedList<T>& list) : current_(list.values_.begin()), end_(list.values_.end()) {}

  // Sets `*out` to the address of the next value (no copy) and moves on; 0
  // after the last value.
  int getNext(T** out) {
    if (current_ == end_) return 0;
    *out = &*current_++;
    return 1;
  }

 private:
  typename std::list<T>::iterator current_;
  typename std::list<T>::iterator end_;
};

#endif  // CLINKED_LIST_H
