// Update messages: the registrations in one ordered set under one
// recursive lock, and the rate limit of idle messages.

#include "umsMessages.h"

#include <cstdint>
#include <utility>

#include "CCthRecursiveLock.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "oiuTime.h"
#include "umsMessagesClock.h"

namespace {

struct CObjectProcData {
  void* object;
  tumsProc proc;

  bool operator<(const CObjectProcData& other) const {
    const auto key = [](const CObjectProcData& d) {
      return std::pair(reinterpret_cast<uintptr_t>(d.object), reinterpret_cast<uintptr_t>(d.proc));
    };
    return key(*this) < key(other);
  }
};

constexpr double kIdleInterval = 0.01;

CCthRecursiveLock g_lock;
CStdSet<CObjectProcData> g_registrations;
double (*g_clock)() = oiuCurrentPreciseTime;
double g_lastIdle = 0;

void deliver(umsMessage message, void* data) {
  CStdArray<CObjectProcData> snapshot;
  if (!g_registrations.toArray(&snapshot)) return;
  for (u32 i = 0; i < snapshot.count; ++i) {
    const CObjectProcData& registration = snapshot.elements[i];
    if (g_registrations.contains(registration)) registration.proc(registration.object, message, data);
  }
}

}  // namespace

void umsSetClock(double (*clock)()) {
  g_clock = clock ? clock : oiuCurrentPreciseTime;
  g_lastIdle = 0;
}

int umsInit() { return 1; }

int umsExit() {
  if (!g_lock.lock()) return 0;
  g_registrations.clear();
  return g_lock.unlock();
}

int umsInstall(void* object, tumsProc proc) {
  if (!g_lock.lock()) return 0;
  const int added = g_registrations.add({object, proc});
  g_lock.unlock();
  return added;
}

int umsRemove(void* object, tumsProc proc) {
  if (!g_lock.lock()) return 0;
  const CObjectProcData registration = {object, proc};
  const int removed = g_registrations.contains(registration) && g_registrations.remove(registration);
  g_lock.unlock();
  return removed;
}

int umsDoUpdate(umsMessage message, void* data) {
  if (!g_lock.lock()) return 0;
  if (message != kumsIdle) {
    deliver(message, data);
  } else if (g_clock() > g_lastIdle + kIdleInterval) {
    deliver(message, data);
    g_lastIdle = g_clock();
  }
  return g_lock.unlock();
}
