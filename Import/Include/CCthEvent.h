// An event that threads wait for, with automatic or manual reset.
//
// An event starts not signalled. With automatic reset a successful wait
// consumes the signal, so exactly one waiter passes per set; with manual
// reset the event stays signalled until reset and every waiter passes.
// Every operation returns 1 on success and 0 when a POSIX call fails;
// nothing is recorded as an error and nothing throws.

#ifndef CCTH_EVENT_H
#define CCTH_EVENT_H

#include <pthread.h>

#include "ptuThreadUtils.h"

class CCthEvent {
 public:
  // `manualReset` 0 gives automatic reset.
  explicit CCthEvent(int manualReset);
  ~CCthEvent();
  CCthEvent(const CCthEvent&) = delete;
  CCthEvent& operator=(const CCthEvent&) = delete;

  // Signals the event and wakes one waiter (every waiter with manual reset).
  int set();
  int reset();
  // Waits until the event is signalled, at most `ms` milliseconds
  // (kcthWaitForever: no limit; 0: only looks). 1 when it was signalled, 0
  // on time-out or a failing wait. With automatic reset a successful wait
  // leaves the event not signalled.
  int wait(unsigned ms);

 private:
  int m_signalled = 0;
  int m_manualReset;
  pthread_cond_t m_condition = PTHREAD_COND_INITIALIZER;
  pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
};

#endif  // CCTH_EVENT_H
