// Makes an object that its owner keeps in a unique_ptr, without throwing:
// the engine reports a failed allocation as an error like any other.

#ifndef MAKE_OWNED_H
#define MAKE_OWNED_H

#include <memory>
#include <new>
#include <utility>

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// `slot` owns a new T made of `arguments`, in place of what it held; 1000
// when memory runs out.
template <class T, class... Arguments>
int makeOwned(std::unique_ptr<T>* slot, Arguments&&... arguments) {
  slot->reset(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
  return *slot ? 1 : uerNoError(kdbeErrOutOfMemory);
}

#endif  // MAKE_OWNED_H
