// The word behind the simple and the recursive lock: taken and freed with
// atomic operations, so that a lock nobody else wants costs one atomic
// exchange each way. A taker that finds it held spins briefly (the
// sections these locks guard are mostly a few map look-ups), then sleeps
// in the kernel until a release wakes it; a release wakes a sleeper only
// when one may be waiting. Not owned by a thread: any thread may release
// it. Not exported on its own; the locks hold one each.

#ifndef CCTH_LOCK_WORD_H
#define CCTH_LOCK_WORD_H

#include <atomic>

class CCthLockWord {
 public:
  CCthLockWord() = default;
  CCthLockWord(const CCthLockWord&) = delete;
  CCthLockWord& operator=(const CCthLockWord&) = delete;

  // Waits until the word is free and takes it.
  void acquire();
  // Takes the word when it is free; false at once when it is held.
  bool tryAcquire();
  // Frees the word and wakes one sleeping taker, if any. REQUIRES: held.
  void release();

 private:
  enum : int { kFree = 0, kHeld = 1, kHeldAndWaitedFor = 2 };
  std::atomic<int> m_state{kFree};
};

#endif  // CCTH_LOCK_WORD_H
