// The clock of the idle-message rate limit, replaceable by tests. Not
// exported.

#ifndef UMS_MESSAGES_CLOCK_H
#define UMS_MESSAGES_CLOCK_H

// Seconds as a double; null restores oiuCurrentPreciseTime. Also forgets
// the time of the last idle message.
void umsSetClock(double (*clock)());

#endif  // UMS_MESSAGES_CLOCK_H
