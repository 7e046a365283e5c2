// The count of large decoded pictures held whole (upmPictureMemory.h).

#include "upmPictureMemory.h"

#include <atomic>
#include <cassert>

namespace {

// Reserves the bytes of large pictures against one shared limit, without a lock; a granted
// reservation is returned later with the same size.
std::atomic<u64> g_picturesHeld{0};

}  // namespace

bool upmMayHoldPicture(u64 bytes) {
  if (bytes < kupmPictureCountedFrom) return true;
  u64 held = g_picturesHeld.load(std::memory_order_relaxed);
  do {
    // Subtracting from the limit keeps held + bytes from wrapping. A failed exchange reloads held,
    // so this test runs again.
    if (bytes > kupmPicturesHeldMost || held > kupmPicturesHeldMost - bytes) return false;
  } while (!g_picturesHeld.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
  return true;
}

void upmGiveBackPicture(u64 bytes) {
  assert(bytes >= kupmPictureCountedFrom);
  const u64 before = g_picturesHeld.fetch_sub(bytes, std::memory_order_relaxed);
  assert(before >= bytes);
  (void)before;
}

u64 upmPictureBytesHeld() { return g_picturesHeld.load(std::memory_order_relaxed); }
