// CListOfPointer<T>: a CListOf of element pointers that owns its elements.
// removeAll() and the destructor delete every element that is not null
// (through T's virtual destructor where it has one). A copy holds new
// copies of the source's elements, default-constructed and assigned from
// them in order; it stops at the first element it cannot make or append,
// so a copy made while memory runs short is a prefix of its source. Not
// thread-safe.
//
// A copy ends at a null element of its source, which it cannot copy.

#ifndef CLIST_OF_POINTER_H
#define CLIST_OF_POINTER_H

#include <new>

#include "CListOf.h"

template <typename T>
class CListOfPointer : public CListOf<T*> {
 public:
  CListOfPointer() = default;
  CListOfPointer(const CListOfPointer& other) : CListOf<T*>() {
    for (u32 i = 0; i < other.count; ++i) {
      if (!other.elements[i]) return;
      T* const copy = new (std::nothrow) T();
      if (!copy) return;
      *copy = *other.elements[i];
      if (!this->append(copy)) {
        delete copy;
        return;
      }
    }
  }
  CListOfPointer& operator=(const CListOfPointer&) = delete;
  ~CListOfPointer() override { removeAll(); }

  int removeAll() {
    for (u32 i = 0; i < this->count; ++i) delete this->elements[i];
    return CListOf<T*>::removeAll();
  }
};

#endif  // CLIST_OF_POINTER_H
