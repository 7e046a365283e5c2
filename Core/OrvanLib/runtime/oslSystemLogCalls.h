// The system log calls behind oslSystemLog, and its clock, replaceable by
// tests that must not depend on a running log daemon or on time passing.
// Not exported.

#ifndef OSL_SYSTEM_LOG_CALLS_H
#define OSL_SYSTEM_LOG_CALLS_H

struct tOslSystemLogCalls {
  void (*openLog)(const char* identity, int option, int facility);
  void (*log)(int priority, const char* format, ...);
  void (*closeLog)();
  // Seconds of a steady clock, for the folding of repeats; null: the
  // system's.
  double (*now)();
};

// Replaces the calls; null restores openlog, syslog, closelog and the
// system's steady clock.
void oslSetSystemLogCalls(const tOslSystemLogCalls* calls);

#endif  // OSL_SYSTEM_LOG_CALLS_H
