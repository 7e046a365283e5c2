// CWakeEvent: an automatic-reset event on one futex of the system, for the
// hand-offs of the transport's hot paths (a reply to its caller, a request
// to a dispatch thread): setting it costs no system call while nobody
// waits, and waking a waiter costs one, with no mutex for the woken thread
// to take again. A waiter looks for the signal briefly before it sleeps,
// so that a hand-off within a round trip's time needs no sleep at all. set() wakes one waiter, or lets the next wait pass at
// once; the wait that passes takes the signal.
//
// The object must outlive every call of set() and wait() on it: a thread
// that sets it while another may destroy it holds a lock the other needs
// first (as the reply table does).

#ifndef WAKE_EVENT_H
#define WAKE_EVENT_H

#include <atomic>
#include <chrono>

#include "OrvanTypes.h"

class CWakeEvent {
 public:
  CWakeEvent() = default;
  CWakeEvent(const CWakeEvent&) = delete;
  CWakeEvent& operator=(const CWakeEvent&) = delete;

  void set();
  void reset() { m_signalled.store(0); }
  // Waits at most `ms` milliseconds (kcthWaitForever: no limit; 0: only
  // looks) until the event is set; whether it was, the signal taken.
  bool wait(u32 ms);

 private:
  // Takes the signal when it is there.
  bool take();
  // Looks for the signal until `until` before the wait sleeps, when few
  // enough threads look already and this thread's recent looks did not
  // keep missing; whether it took it.
  bool lookBeforeSleeping(std::chrono::steady_clock::time_point until);

  std::atomic<int> m_signalled{0};
  std::atomic<int> m_waiters{0};
};

#endif  // WAKE_EVENT_H
