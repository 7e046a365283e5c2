// CHeapGiveBack: gives the memory a process freed back to the system. The C
// library keeps freed memory in its heaps for use again, and a process that
// works on many threads keeps a heap per thread: after a burst of logins
// that held many collections (100 logins with 500 each free about 200 MB)
// the server's resident memory would stay at its peak until the process
// ends, and a cataloging run whose threads each decoded a large picture
// once keeps every thread's heap at that picture's size. Once the heaps
// hold a bound more free memory than when it last gave back, a look returns
// their free pages (malloc_trim); it looks at most once a period, so a
// process under steady work pays for the look rarely and for the give-back
// only after real growth.
//
// Not locked: one thread looks at a time (the server's transport runs its
// idle handlers one round at a time; a cataloging run looks from a thread
// of its own).

#ifndef CHEAP_GIVE_BACK_H
#define CHEAP_GIVE_BACK_H

#include <cstddef>

// What the heaps are asked: the free bytes they hold in resident pages, to
// return their free pages, and the process's resident anonymous bytes. The
// last is cheap to ask; the free bytes are not, as the heaps count them
// under each heap's lock in turn, holding up the threads that allocate.
struct tHeapCalls {
  size_t (*freeBytes)();
  void (*giveBack)();
  size_t (*residentBytes)();
};

// How often the resident memory is looked at, the growth of the heaps' free
// memory since the last give-back that is worth another, and how long the
// heaps go unasked at most while the resident memory has not grown by that
// much since they were last asked.
struct tHeapGiveBackBounds {
  double periodSeconds;
  size_t worthGivingBack;
  double heapsAskedAtLeastEverySeconds;
};

class CHeapGiveBack {
 public:
  // A server at its idle pass: the memory departed clients freed.
  static constexpr tHeapGiveBackBounds kServerIdle = {2.0, size_t(32) << 20, 2.0};
  // A cataloging run, looked at on a clock of its own: a dozen threads
  // decoding at once free megabytes within a few hundredths of a second,
  // which matter beside the couple of hundred megabytes a run holds; a
  // give-back costs about 3 ms. Free memory that stays resident raises no
  // peak until some heap grows anew, which the resident memory shows, so
  // the heaps (about 2 ms a time over a dozen threads' heaps, and the
  // threads wait on each heap's lock meanwhile) are asked only once it has
  // grown, or after a quarter of a second.
  static constexpr tHeapGiveBackBounds kCatalogingRun = {0.02, size_t(1) << 20, 0.25};

  // Over the C library's heaps, or over `calls` (tests).
  explicit CHeapGiveBack(const tHeapGiveBackBounds& bounds = kServerIdle, const tHeapCalls* calls = nullptr);
  CHeapGiveBack(const CHeapGiveBack&) = delete;
  CHeapGiveBack& operator=(const CHeapGiveBack&) = delete;

  // A look at `now` (seconds; a clock set back starts a new period): the
  // resident memory, and the heaps' free memory once it has grown by the
  // bound since the heaps were last asked or their own period has passed;
  // whether it gave memory back.
  bool look(double now);

  // The size from which giveBackLargeBlocksWhenFreed has blocks mapped on
  // their own: each such block costs a mapping, its pages' first-touch
  // faults and an unmapping, so a buffer made again and again (a band of
  // rows) is kept below it.
  static constexpr size_t kLargeBlockBytes = size_t(128) << 10;

  // Makes the C library give blocks of 128 KiB and more back to the system
  // as soon as they are freed, and trim a heap's top above 128 KiB, for the
  // whole process. By default it raises both bounds to the largest block
  // freed so far (up to 32 and 64 MB): one decoded picture then makes every
  // thread's heap keep as much, free, for the rest of the process, which no
  // give-back returns (a thread heap's top is trimmed only by its bound).
  // Called once a process starts work on many threads; calling it again
  // changes nothing.
  static void giveBackLargeBlocksWhenFreed();

 private:
  const tHeapGiveBackBounds m_bounds;
  const tHeapCalls m_calls;
  double m_nextLook = 0;
  double m_nextHeapLook = 0;
  // The resident memory when the heaps were last asked (after their
  // give-back, when they gave back).
  size_t m_residentAtHeapLook = 0;
  // The free bytes after the last give-back, lowered as the heaps use them
  // again: what was given back then is not given back twice.
  size_t m_freeAfterGiveBack = 0;
};

#endif  // CHEAP_GIVE_BACK_H
