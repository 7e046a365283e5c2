// CHeapGiveBack: gives the memory that departed clients freed back to the
// system, from the server root's idle pass. The C library keeps freed
// memory in its heaps for use again: after a burst of logins that held
// many collections (100 logins with 500 each free about 200 MB) the
// server's resident memory would stay at its peak until the process ends.
// Once the heaps hold a bound more free memory than when it last gave
// back, the idle pass returns their free pages (malloc_trim); it looks at
// most once a period, so a server under steady work pays for the look
// rarely and for the give-back only after real growth.
//
// Not locked: called by one thread at a time (the transport runs the idle
// handlers one round at a time).

#ifndef HEAP_GIVE_BACK_H
#define HEAP_GIVE_BACK_H

#include <cstddef>

// What the heaps are asked: the free bytes they hold, and to return their
// free pages.
struct tHeapCalls {
  size_t (*freeBytes)();
  void (*giveBack)();
};

class CHeapGiveBack {
 public:
  // How often the heaps are looked at, and the growth of their free memory
  // since the last give-back that is worth another.
  static constexpr double kPeriodSeconds = 2.0;
  static constexpr size_t kWorthGivingBack = size_t(32) << 20;

  // Over the C library's heaps, or over `calls` (tests).
  explicit CHeapGiveBack(const tHeapCalls* calls = nullptr);
  CHeapGiveBack(const CHeapGiveBack&) = delete;
  CHeapGiveBack& operator=(const CHeapGiveBack&) = delete;

  // The idle pass at `now` (seconds; a clock set back starts a new
  // period): whether it gave memory back.
  bool atIdle(double now);

 private:
  const tHeapCalls m_calls;
  double m_nextLook = 0;
  // The free bytes after the last give-back, lowered as the heaps use them
  // again: what was given back then is not given back twice.
  size_t m_freeAfterGiveBack = 0;
};

#endif  // HEAP_GIVE_BACK_H
