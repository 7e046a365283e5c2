// The clock by which a multi-platform access names the folders of a date
// tree: the system's unless a test sets its own.

#ifndef NATIVE_FILE_CLOCK_H
#define NATIVE_FILE_CLOCK_H

// Seconds since 1970 (UTC); null restores oiuCurrentTime.
void nfaSetClock(unsigned (*clock)());
// The current time by that clock.
unsigned nfaCurrentTime();

#endif  // NATIVE_FILE_CLOCK_H
