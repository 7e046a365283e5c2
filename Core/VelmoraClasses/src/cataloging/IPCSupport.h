// What the local IPC primitives (CIPCSocket, CIPCMutex, CIPCMemory) and the
// worker channel share: their random keys, the names derived from a key,
// and the clock of their time-outs and pauses, which also stamps the worker
// pool's usage times.

#ifndef IPC_SUPPORT_H
#define IPC_SUPPORT_H

#include <cstddef>

#include "OrvanTypes.h"

// Name prefixes; the key follows in lower-case hexadecimal.
inline constexpr const char* kIPCSocketPathPrefix = "/tmp/VlSocket_";
inline constexpr const char* kIPCMutexPrefix = "VlMut_";
inline constexpr const char* kIPCMemoryPrefix = "VlMem_";
// Room for the mutex and segment names: a prefix, eight digits, the zero.
inline constexpr size_t kIPCShortNameSize = 15;
// New keys drawn for a semaphore or segment before giving up.
inline constexpr int kIPCNameAttempts = 20;

// A new random key; never 0, which stands for "no key".
u32 ipcNewKey();
// `prefix` and `key` in lower-case hexadecimal without leading zeros,
// within `size` bytes; 0 when it does not fit.
int ipcFormatName(char* buffer, size_t size, const char* prefix, u32 key);

// The name of a key with a short prefix ("VlMut_1a2b"), made in place.
struct tIPCShortName {
  tIPCShortName(const char* prefix, u32 key) : valid(ipcFormatName(text, sizeof text, prefix, key)) {}
  char text[kIPCShortNameSize];
  int valid;
};

// Draws up to `attempts` new keys into `*key` until `create()` succeeds;
// after the last failure `*key` is 0.
template <class Create>
int ipcCreateUnderNewKey(int attempts, u32* key, Create create) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    *key = ipcNewKey();
    if (create()) return 1;
  }
  *key = 0;
  return 0;
}

// The clock behind ipcNow, ipcWallTime and ipcSleep. The system's clock
// serves unless a test puts one of its own in place, to drive the pool's
// ages and to let long time-outs pass without waiting them out in full.
class IIPCClock {
 public:
  virtual ~IIPCClock() = default;
  // Seconds on a clock that only moves forward.
  virtual double now() = 0;
  // Seconds since 1970, with their fraction.
  virtual double wallTime() = 0;
  virtual void sleep(unsigned ms) = 0;
  // Waits until `descriptor` is ready for `events` (poll's), at most `ms`
  // milliseconds; 1 when it is ready (an error or hang-up counts as ready,
  // the next read or write tells), 0 when the time passed.
  virtual int waitForDescriptor(int descriptor, short events, unsigned ms) = 0;
};

// Makes `clock` the clock of every later reading and pause (null: the
// system's again) and returns the one it replaces. The caller keeps
// `clock` alive while it is in place.
IIPCClock* ipcSetClock(IIPCClock* clock);

// Seconds on a clock that only moves forward.
double ipcNow();
// Seconds since 1970 on the same clock.
double ipcWallTime();
// Whether `timeoutMs`, counted in whole seconds, has passed since `start`
// (ipcNow); a time-out below 1000 ms has passed at once.
bool ipcWholeSecondsPassed(double start, unsigned timeoutMs);
// Sleeps `ms` milliseconds.
void ipcSleep(unsigned ms);
// Waits until `descriptor` is ready for `events`, at most `ms`
// milliseconds (IIPCClock::waitForDescriptor).
int ipcWaitForDescriptor(int descriptor, short events, unsigned ms);
// The system's wait of IIPCClock::waitForDescriptor, through poll, for
// clocks of tests that wait for real.
int ipcPollDescriptor(int descriptor, short events, unsigned ms);

#endif  // IPC_SUPPORT_H
