// The clock of the connection manager's schedules (its idle rounds and
// sweeps) and of the exclude list: seconds as a double, the base library's
// precise clock unless a test replaces it.

#ifndef TRANSPORT_CLOCK_H
#define TRANSPORT_CLOCK_H

double transportClockNow();
// Null restores oiuCurrentPreciseTime. For tests.
void transportClockSet(double (*clock)());

#endif  // TRANSPORT_CLOCK_H
