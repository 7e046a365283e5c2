// CWorkTurns: how many of a cataloging run's threads read assets at once.
// A run starts more threads than it has turns, and a thread reads an asset
// only while it holds a turn; a thread whose reading waits for another
// process (CCthOutsideWait) lends its turn for the wait, so that another
// thread reads the next asset on the processor it left. When the wait ends
// the thread takes a turn back ahead of the threads that would begin an
// asset, as soon as one is free; after a bounded wait it takes one even if
// none is, so that no lock it held through the wait can keep the others
// from their turns for long: for a while more threads then read than there
// are turns, and no new asset is begun until that is over.

#ifndef WORK_TURNS_H
#define WORK_TURNS_H

#include <condition_variable>
#include <mutex>

class CWorkTurns {
 public:
  CWorkTurns() = default;
  CWorkTurns(const CWorkTurns&) = delete;
  CWorkTurns& operator=(const CWorkTurns&) = delete;

  // Makes `turns` more turns free.
  void add(unsigned turns);
  // Takes a free turn unless a thread waits to take one back; false when
  // none came free within `ms` milliseconds.
  bool take(unsigned ms);
  // Gives a turn back: the one taken, or taken back after a wait.
  void give();
  // Takes a turn back after a wait: the first free one, or after `ms`
  // milliseconds one beyond the turns.
  void takeBack(unsigned ms);

 private:
  std::mutex m_lock;
  std::condition_variable m_given;
  // Below zero while threads back from a wait read beyond the turns.
  long m_free = 0;
  // Threads waiting in takeBack, which go first.
  unsigned m_returning = 0;
};

#endif  // WORK_TURNS_H
