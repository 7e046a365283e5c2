// CSimpleListOf<T, N>: a list of plain values (identifiers, doubles, small
// records) kept byte for byte in one memory handle (ommMemory.h), so that
// they can be handed on or stored as one block. The first append makes room
// for N values; when the room runs out it grows to twice what is needed.
// The handle holds `capacity` values; those at and above `count` are unused.
// Memory failures are recorded by the memory functions (error 1000, or 1004
// for a locked handle that would have to move). Not thread-safe.

#ifndef CSIMPLE_LIST_OF_H
#define CSIMPLE_LIST_OF_H

#include <climits>
#include <cstring>
#include <type_traits>

#include "OrvanTypes.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

template <typename T, int N = 128>
class CSimpleListOf {
  static_assert(std::is_trivially_copyable_v<T>, "values are copied byte for byte");
  static_assert(N > 0 && u64(N) * sizeof(T) <= kommMaxHandleSize, "the first room must fit a handle");

 public:
  // The values in use. The owner may set it to 0 to empty the list and
  // reuse its room.
  int count = 0;

  CSimpleListOf() = default;
  CSimpleListOf(const CSimpleListOf&) = delete;
  CSimpleListOf& operator=(const CSimpleListOf&) = delete;
  ~CSimpleListOf() { ommDisposeHdl(values_); }

  int capacity() const { return capacity_; }

  // Returns 0 without change when room cannot be made.
  int append(const T& value) {
    if (count == INT_MAX || !enlargeList(count + 1)) return 0;
    CommHdlLock lock(values_);
    std::memcpy(lock.data() + offsetOf(count), &value, sizeof(T));
    ++count;
    return 1;
  }

  // Inserts before position `index`, growing the room by one value; an
  // index at or above the count appends, a negative one returns 0.
  int insert(int index, const T& value) {
    if (index < 0) return 0;
    if (index >= count) return append(value);
    if (capacity_ == INT_MAX || !ummInsertBytesIntoHandle(values_, u32(offsetOf(index)), sizeof(T), &value)) return 0;
    ++count;
    ++capacity_;
    return 1;
  }

  // Copies value `index`; 0 for an index outside 0 to count - 1.
  int get(int index, T* out) const {
    if (index < 0 || index >= count) return 0;
    CommHdlLock lock(values_);
    std::memcpy(out, lock.data() + offsetOf(index), sizeof(T));
    return 1;
  }

  // Removes value `index`, shrinking the room by one value; 0 for an index
  // outside 0 to count - 1.
  int remove(int index) {
    if (index < 0 || index >= count) return 0;
    if (!ummDeleteBytesFromHandle(values_, int(offsetOf(index)), sizeof(T))) return 0;
    --count;
    --capacity_;
    return 1;
  }

  // Makes room for at least `needed` values: N at first, then twice
  // `needed` whenever the room is smaller. 0 when the room cannot be made;
  // the list is then as it was.
  int enlargeList(int needed) {
    if (!values_) {
      if (!ommNewHdl(u32(offsetOf(N)), 0, &values_)) return 0;
      capacity_ = N;
    }
    if (capacity_ >= needed) return 1;
    const int64 room = 2 * int64(needed);
    if (room > INT_MAX || offsetOf(room) > kommMaxHandleSize) return uerNoError(1000);
    if (!ommResizeHdl(values_, u32(offsetOf(room)))) return 0;
    capacity_ = int(room);
    return 1;
  }

 private:
  static u64 offsetOf(int64 index) { return u64(index) * sizeof(T); }

  unsigned char** values_ = nullptr;
  int capacity_ = 0;
};

#endif  // CSIMPLE_LIST_OF_H
