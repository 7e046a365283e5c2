// The movie layer's abilities (QuickTimeComponents.h).

#include "QuickTimeComponents.h"

#include "CCthSimpleLock.h"

namespace {

struct tComponents {
  CCthSimpleLock lock;
  bool gathered = false;
  bool mpeg2 = false;
  bool avi = false;
};

tComponents g_components;

// The first caller to get the lock fills in both flags and later callers only read them. A failed
// lock answers 0 before any flag is looked at, so 0 says nothing about the format.
int supportFlag(bool tComponents::*flag) {
  if (!g_components.lock.lock()) return 0;
  if (!g_components.gathered) {
    g_components.mpeg2 = g_components.avi = true;
    g_components.gathered = true;
  }
  const int result = g_components.*flag;
  g_components.lock.unlock();
  return result;
}

}  // namespace

int CQuickTimeComponents::qtSupportsMPEG2() { return supportFlag(&tComponents::mpeg2); }

int CQuickTimeComponents::qtSupportsAVI() { return supportFlag(&tComponents::avi); }
