// Thread scheduling priorities and time-out deadlines, shared by the locks,
// the event and the thread class.
//
// Priorities are switched off in this system: every getter answers 0 and
// threads start with the system's default scheduling.

#ifndef PTU_THREAD_UTILS_H
#define PTU_THREAD_UTILS_H

#include <ctime>

// The time-out that means "wait without limit" for every wait and join.
constexpr unsigned kcthWaitForever = 0xFFFFFFFFu;

extern "C" {

int ptuGetNormalPriority();
int ptuGetLowPriority();
int ptuGetIdlePriority();
// Whether threads are started with the priority they were given (0: never).
int ptuGetUsePriority();
// Whether mutexes support priority protection (0: not used).
int ptuGetMutexPriorityCapability();

// The time of day `ms` milliseconds from now, as the absolute deadline that
// the timed POSIX waits take (they measure it on the real-time clock).
void ptuTimeoutToAbsTime(unsigned ms, timespec* deadline);

}  // extern "C"

#endif  // PTU_THREAD_UTILS_H
