// CWakeUpCount: a count of events that threads wait to see move, so that a
// waiter wakes on the work it waits for rather than on a sleep's end.
//
// A waiter reads the count (current) before it looks for work, and waits
// past that value only when it found none: an event signalled between its
// look and its wait still wakes it at once, and no signal is lost. The wait
// keeps an upper bound of the caller's, so that what the caller polls
// besides the events (a stop request, a cancel) is still seen in time.

#ifndef C_WAKE_UP_COUNT_H
#define C_WAKE_UP_COUNT_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CWakeUpCount {
 public:
  CWakeUpCount() = default;
  CWakeUpCount(const CWakeUpCount&) = delete;
  CWakeUpCount& operator=(const CWakeUpCount&) = delete;

  uint64_t current() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
  }
  // Counts an event and wakes every waiter.
  void signal() {
    count();
    m_moved.notify_all();
  }
  // Counts an event that one waiter can use (room for one more) and wakes
  // one waiter: events that come in a burst then wake as many waiters, not
  // every waiter at each of them.
  void signalOne() {
    count();
    m_moved.notify_one();
  }
  // Waits until the count is no longer `seen`, at most `ms` milliseconds;
  // whether it moved.
  bool waitPast(uint64_t seen, unsigned ms) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_moved.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_count != seen; });
  }

 private:
  void count() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_count;
  }

  std::mutex m_lock;
  std::condition_variable m_moved;
  uint64_t m_count = 0;
};

#endif  // C_WAKE_UP_COUNT_H
