// CStdVector: a growable vector of values whose operations never throw.
//
// Operations return 1 on success and 0 on failure. Where an exception is
// caught (memory exhausted, an index rejected by checked access, a throwing
// copy of T), error 1002 is recorded with the operation's source location
// and 0 is returned; what had already changed stays changed. T needs copy
// construction and assignment. Not thread-safe.
//
// This is the part of the container family that the text type needs; the
// rest of its operations join it with the containers.

#ifndef CSTD_VECTOR_H
#define CSTD_VECTOR_H

#include <vector>

#include "OrvanTypes.h"
#include "uerErrors.h"

template <class T>
class CStdVector {
 public:
  CStdVector() = default;

  // Appends a copy.
  int add(const T& value) {
    try {
      items_.push_back(value);
      return 1;
    } catch (...) {
      return uerNoError(1002);
    }
  }

  // Copies element `index` to *out; an index not below the size reports 1002
  // and leaves *out alone.
  int get(u32 index, T* out) const {
    try {
      *out = items_.at(index);
      return 1;
    } catch (...) {
      return uerNoError(1002);
    }
  }

  int clear() {
    items_.clear();
    return 1;
  }

  u32 size() const { return u32(items_.size()); }
  int isEmpty() const { return items_.empty() ? 1 : 0; }

 private:
  std::vector<T> items_;
};

#endif  // CSTD_VECTOR_H
