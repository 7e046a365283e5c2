// The main-thread event queue (osMainEventQueue.h): a deque under a simple
// lock and an event with automatic reset that a post sets, so that a waiter
// that found the queue empty passes its wait once something was posted. The
// queue is created on first use and lives as long as the process, so that
// a thread may still post while the library's static objects are being
// destroyed.

#include "osMainEventQueue.h"

#include <chrono>
#include <deque>
#include <new>

#include "CCthEvent.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"

namespace {

constexpr size_t kDefaultCapacity = 65536;

struct tQueue {
  CCthSimpleLock lock;
  CCthEvent posted{0};
  std::deque<tMainEvent> events;
  size_t capacity = kDefaultCapacity;
};

tQueue& queue() {
  static tQueue* const instance = new tQueue;  // never destroyed, see above
  return *instance;
}

// Takes the oldest event: 1 when there was one.
int takeEvent(tQueue& q, tMainEvent* out) {
  CCthLockGuard<CCthSimpleLock> guard(q.lock);
  if (!guard.locked() || q.events.empty()) return 0;
  *out = q.events.front();
  q.events.pop_front();
  return 1;
}

}  // namespace

int osPostMainEvent(const tMainEvent* event) {
  tQueue& q = queue();
  {
    CCthLockGuard<CCthSimpleLock> guard(q.lock);
    if (!guard.locked() || q.events.size() >= q.capacity) return 0;
    try {
      q.events.push_back(*event);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  q.posted.set();
  return 1;
}

int osWaitMainEvent(tMainEvent* out, unsigned ms) {
  tQueue& q = queue();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms == kcthWaitForever ? 0 : ms);
  for (;;) {
    if (takeEvent(q, out)) return 1;
    unsigned wait = kcthWaitForever;
    if (ms != kcthWaitForever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return 0;
      wait = unsigned(left);
    }
    // A set that came before this wait is not lost: the event stays
    // signalled until a wait consumes it.
    q.posted.wait(wait);
  }
}

size_t osCountMainEvents() {
  tQueue& q = queue();
  CCthLockGuard<CCthSimpleLock> guard(q.lock);
  return guard.locked() ? q.events.size() : 0;
}

size_t osSetMainEventQueueCapacity(size_t capacity) {
  tQueue& q = queue();
  CCthLockGuard<CCthSimpleLock> guard(q.lock);
  const size_t previous = q.capacity;
  q.capacity = capacity;
  return previous;
}
