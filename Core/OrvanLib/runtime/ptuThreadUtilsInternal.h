// The deadline arithmetic behind ptuTimeoutToAbsTime, with the time of day
// passed in so that it can be checked against fixed clock readings.

#ifndef PTU_THREAD_UTILS_INTERNAL_H
#define PTU_THREAD_UTILS_INTERNAL_H

#include <sys/time.h>

#include <ctime>

// The deadline `ms` milliseconds after `now`.
timespec ptuDeadlineAfter(const timeval& now, unsigned ms);

#endif  // PTU_THREAD_UTILS_INTERNAL_H
