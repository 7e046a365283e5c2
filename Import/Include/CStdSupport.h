// What the non-throwing container templates share (CStdVector, CStdSet,
// CStdMap and their counted forms CStdPtrVector and CStdPtrMap): turning an
// exception into error 1002, reference counting, the order of keys in sets
// and maps, and the walk of their iterators.

#ifndef CSTD_SUPPORT_H
#define CSTD_SUPPORT_H

#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <source_location>

#include "OrvanGUID.h"
#include "uerErrors.h"

// Recorded when a container operation caught an exception: memory
// exhausted, an index or range rejected, or an element's copy, comparison or
// a caller's callback that threw.
constexpr int kStdContainerError = 1002;

// Runs `body`, which returns 1 or 0, and returns its result. An exception is
// caught, recorded as error 1002 at the caller's source position and gives
// 0; whatever `body` changed before it threw stays changed.
template <typename Body>
int stdGuarded(Body&& body, const std::source_location& where = std::source_location::current()) noexcept {
  try {
    return body();
  } catch (...) {
    return uerNoError_func(kStdContainerError, 0, 0, nullptr, where.file_name(), int(where.line()));
  }
}

// Reference counting of the counted containers (CStdPtrVector, CStdPtrMap),
// for any T with AddRef() and Release(); a throwing call records error 1002.
template <typename T>
int stdRetain(T* p) {
  return stdGuarded([&] {
    p->AddRef();
    return 1;
  });
}

template <typename T>
int stdRelease(T* p, size_t times = 1) {
  return stdGuarded([&] {
    for (; times > 0; --times) p->Release();
    return 1;
  });
}

// Hands the container's reference to `p` over to the caller through `to`,
// or releases it when `to` is null.
template <typename T>
int stdHandOver(T* p, T** to) {
  if (!to) return stdRelease(p);
  *to = p;
  return 1;
}

// Releases the value of every element of `held`, which the container has
// already let go of; a Release that throws ends the releasing.
template <typename Container, typename ValueOf>
int stdReleaseEach(const Container& held, ValueOf valueOf) {
  return stdGuarded([&] {
    for (const auto& element : held) valueOf(element)->Release();
    return 1;
  });
}

// The order of keys in sets and maps, which is also the order in which they
// hand out keys and values: the key type's less-than (pointers by address).
template <typename K>
struct CStdKeyOrder {
  bool operator()(const K& a, const K& b) const { return std::less<K>()(a, b); }
};

// GUIDs run from the greatest to the smallest, comparing their 16 bytes as
// they lie in memory as unsigned bytes.
template <>
struct CStdKeyOrder<_GUID> {
  bool operator()(const _GUID& a, const _GUID& b) const { return std::memcmp(&a, &b, sizeof(_GUID)) > 0; }
};

// What the iterators of the containers share: walking a standard container
// from the front, and knowing whether the element passed by the last step
// is still there to be replaced or erased. An iterator acts only on the
// element its last `next` returned, and only once, so a second `remove`
// after one `next` never takes an element the caller did not ask for.
//
// A fresh iterator is bound to nothing and has no next element. An iterator
// is valid until its container changes other than through the iterator; one
// bound to a container that is not itself const may change it.
template <typename Container>
class CStdIteratorBase {
 public:
  int hasNext() const { return container_ && position_ != container_->end() ? 1 : 0; }

  // Erases the element the last `next` returned; iteration goes on with the
  // element after it. 0 when there is none (no `next` yet, or it was
  // already removed).
  int remove() {
    if (!hasLast_) return 0;
    hasLast_ = false;
    return stdGuarded([&] {
      position_ = container_->erase(std::prev(position_));
      return 1;
    });
  }

 protected:
  void bind(const Container& container) {
    container_ = const_cast<Container*>(&container);
    position_ = container_->begin();
    hasLast_ = false;
  }

  // Advances and hands the element passed to `use`; 0 at the end. When
  // `use` throws, error 1002 is recorded and the iterator has advanced all
  // the same.
  template <typename Use>
  int step(Use use) {
    if (!hasNext()) return 0;
    hasLast_ = true;
    const auto passed = position_++;
    return stdGuarded([&] {
      use(*passed);
      return 1;
    });
  }

  // Hands the element the last `next` returned to `use`; 0 when there is
  // none.
  template <typename Use>
  int withLast(Use use) {
    if (!hasLast_) return 0;
    return stdGuarded([&] {
      use(*std::prev(position_));
      return 1;
    });
  }

 private:
  Container* container_ = nullptr;
  typename Container::iterator position_{};
  bool hasLast_ = false;
};

#endif  // CSTD_SUPPORT_H
