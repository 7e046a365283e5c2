// Thread priorities (switched off) and the conversion of a time-out into the
// absolute real-time deadline of pthread_cond_timedwait.

#include "ptuThreadUtils.h"

#include "ptuThreadUtilsInternal.h"

int ptuGetNormalPriority() { return 0; }
int ptuGetLowPriority() { return 0; }
int ptuGetIdlePriority() { return 0; }
int ptuGetUsePriority() { return 0; }
int ptuGetMutexPriorityCapability() { return 0; }

timespec ptuDeadlineAfter(const timeval& now, unsigned ms) {
  time_t seconds = now.tv_sec + time_t(ms / 1000);
  long micros = long(now.tv_usec) + long(ms % 1000) * 1000;
  if (micros > 999999) {
    micros -= 1000000;
    ++seconds;
  }
  return timespec{seconds, micros * 1000};
}

void ptuTimeoutToAbsTime(unsigned ms, timespec* deadline) {
  timeval now;
  gettimeofday(&now, nullptr);
  *deadline = ptuDeadlineAfter(now, ms);
}
