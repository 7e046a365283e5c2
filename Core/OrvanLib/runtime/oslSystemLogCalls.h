// The system log calls behind oslSystemLog, replaceable by tests that must
// not depend on a running log daemon. Not exported.

#ifndef OSL_SYSTEM_LOG_CALLS_H
#define OSL_SYSTEM_LOG_CALLS_H

struct tOslSystemLogCalls {
  void (*openLog)(const char* identity, int option, int facility);
  void (*log)(int priority, const char* format, ...);
  void (*closeLog)();
};

// Replaces the calls; null restores openlog, syslog and closelog.
void oslSetSystemLogCalls(const tOslSystemLogCalls* calls);

#endif  // OSL_SYSTEM_LOG_CALLS_H
