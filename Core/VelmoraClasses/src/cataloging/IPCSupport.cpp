// Keys, key-derived names and the time-out clock of the local IPC
// primitives (IPCSupport.h), over the base library's random numbers, clock
// and thread sleep.

#include "cataloging/IPCSupport.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "CCthThread.h"
#include "oiuTime.h"
#include "osuSystem.h"

namespace {

class CSystemClock : public IIPCClock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  double wallTime() override { return oiuCurrentPreciseTime(); }
  void sleep(unsigned ms) override { CCthThread::sleepMilliSecs(ms); }
  int waitForDescriptor(int descriptor, short events, unsigned ms) override {
    return ipcPollDescriptor(descriptor, events, ms);
  }
};

CSystemClock g_systemClock;
std::atomic<IIPCClock*> g_clock{&g_systemClock};

}  // namespace

// Keys name sockets, semaphores and segments that every process of the
// machine shares, while the random numbers of processes seeded alike (in the
// same second, or not at all) repeat each other: the process ID, spread over
// all 32 bits, keeps such processes' keys apart.
u32 ipcNewKey() {
  const u32 processMix = u32(getpid()) * 2654435761u;
  u32 key = 0;
  while (key == 0) key = u32(osuRandom()) ^ processMix;
  return key;
}

int ipcFormatName(char* buffer, size_t size, const char* prefix, u32 key) {
  const int length = snprintf(buffer, size, "%s%x", prefix, key);
  return length >= 0 && size_t(length) < size ? 1 : 0;
}

IIPCClock* ipcSetClock(IIPCClock* clock) {
  IIPCClock* const replaced = g_clock.exchange(clock ? clock : &g_systemClock);
  return replaced == &g_systemClock ? nullptr : replaced;
}

double ipcNow() { return g_clock.load()->now(); }

double ipcWallTime() { return g_clock.load()->wallTime(); }

bool ipcWholeSecondsPassed(double start, unsigned timeoutMs) { return ipcNow() - start >= double(timeoutMs / 1000); }

void ipcSleep(unsigned ms) { g_clock.load()->sleep(ms); }

int ipcWaitForDescriptor(int descriptor, short events, unsigned ms) {
  return g_clock.load()->waitForDescriptor(descriptor, events, ms);
}

int ipcPollDescriptor(int descriptor, short events, unsigned ms) {
  // A signal cuts the wait short; the caller's loop looks again and waits
  // the rest.
  pollfd waiting = {descriptor, events, 0};
  return poll(&waiting, 1, int(ms)) > 0 ? 1 : 0;
}
