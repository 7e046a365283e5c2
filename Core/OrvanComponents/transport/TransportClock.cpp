// The transport's replaceable clock (TransportClock.h).

#include "transport/TransportClock.h"

#include <atomic>

#include "oiuTime.h"

namespace {

std::atomic<double (*)()> g_clock{oiuCurrentPreciseTime};

}  // namespace

double transportClockNow() { return g_clock.load()(); }

void transportClockSet(double (*clock)()) { g_clock = clock ? clock : oiuCurrentPreciseTime; }
