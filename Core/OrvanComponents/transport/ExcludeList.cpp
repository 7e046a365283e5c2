// The exclude list (ExcludeList.h).

#include "transport/ExcludeList.h"

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CStdSet.h"
#include "transport/TransportClock.h"

namespace {

struct tExcludeList {
  CCthSimpleLock lock;
  CStdSet<CXString> addresses;
  double started = transportClockNow();
};

// Built at the first call, even one from another unit's static initialisation.
tExcludeList& excludeList() {
  static tExcludeList list;
  return list;
}

// Built when the module loads, so that its life starts then.
[[maybe_unused]] const tExcludeList& g_loaded = excludeList();

}  // namespace

int checkExcludeList(const CXString& address, int add) {
  tExcludeList& list = excludeList();
  CCthLockGuard<CCthSimpleLock> guard(list.lock);
  const double now = transportClockNow();
  // The hour belongs to the list, not to each address: with started at 100, an address added at
  // 3690 is still found at 3700 but gone at 3701.
  if (now - list.started > kExcludeListLife) {
    list.addresses.clear();
    list.started = now;
  }
  // Read before the add, so the call that first puts an address on the list returns 0.
  const int listed = list.addresses.contains(address);
  if (!listed && add && !address.isEmpty()) list.addresses.add(address);
  return listed;
}

void emptyExcludeList() {
  tExcludeList& list = excludeList();
  CCthLockGuard<CCthSimpleLock> guard(list.lock);
  list.addresses.clear();
  list.started = transportClockNow();
}
