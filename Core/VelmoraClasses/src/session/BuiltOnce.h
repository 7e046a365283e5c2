// tBuiltOnce<T>: a process-wide structure of the class library (a table of
// names, a map) filled on first use from any thread, read afterwards without
// a lock, and emptied again by the library's stop.
//
// The mark is set with release only once the structure is complete and read
// with acquire, so a thread that sees it set without the lock also sees
// every entry; a thread that does not see it takes the lock and looks again,
// so the structure is filled once. Readers never see a half-filled one.

#ifndef VELMORA_CLASSES_BUILT_ONCE_H
#define VELMORA_CLASSES_BUILT_ONCE_H

#include <atomic>

#include "CCthLockGuard.h"

template <class T>
struct tBuiltOnce {
  T value;
  std::atomic<bool> built{false};

  // 1 once `value` is filled: by an earlier call, or now by `fill(value)`
  // under `lock` (int fill(T&)). A fill that fails is emptied and leaves the
  // mark clear, so a later call tries again; 0 then, and when the lock
  // cannot be taken.
  template <class Lock, class Fill>
  int build(Lock& lock, Fill fill) {
    if (built.load(std::memory_order_acquire)) return 1;
    CCthLockGuard<Lock> guard(lock);
    if (!guard.locked()) return 0;
    if (built.load(std::memory_order_relaxed)) return 1;
    if (!fill(value)) {
      value.clear();
      return 0;
    }
    built.store(true, std::memory_order_release);
    return 1;
  }

  // REQUIRES: the caller holds the lock of `build`, and no thread reads.
  void clear() {
    value.clear();
    built.store(false, std::memory_order_release);
  }
};

#endif  // VELMORA_CLASSES_BUILT_ONCE_H
