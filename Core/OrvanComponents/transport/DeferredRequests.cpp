// The held requests (DeferredRequests.h).

#include "transport/DeferredRequests.h"

#include <chrono>
#include <new>
#include <vector>

#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

CDeferredRequests::CHoldingThread::~CHoldingThread() {
  stop();
  join(kcthWaitForever);
}

CDeferredRequests::CDeferredRequests(tRelease release)
    : m_release(std::move(release)), m_clockWaker([this] { wake(); }) {}

CDeferredRequests::~CDeferredRequests() { shutDown(); }

// Taking the lock keeps the notification from falling between run()'s look at the clock and its
// wait, where it would be lost.
void CDeferredRequests::wake() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_changed.notify_all();
}

int CDeferredRequests::hold(const tRequest& request) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_stopping) return uerNoError(kcomsErrChannelClosed);
  try {
    m_held.emplace(request.notBefore, request);
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  if (!m_thread) {
    m_thread.reset(new (std::nothrow) CHoldingThread(this));
    if (!m_thread || !m_thread->start()) {
      m_thread.reset();
      // With no thread the map was empty before this call, so clearing it drops just the request
      // added above.
      m_held.clear();
      return uerNoError(kcomsErrCannotStartThread);
    }
  }
  m_changed.notify_all();
  return 1;
}

size_t CDeferredRequests::held() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_held.size();
}

void CDeferredRequests::shutDown() {
  std::unique_ptr<CHoldingThread> thread;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
    m_held.clear();
    m_changed.notify_all();
    // Taken out under the lock but destroyed after it is freed: the destructor joins, and run()
    // needs m_lock to see m_stopping and end.
    thread.swap(m_thread);
  }
  thread.reset();
}

void CDeferredRequests::run() {
  std::unique_lock<std::mutex> guard(m_lock);
  while (!m_stopping) {
    if (m_held.empty()) {
      m_changed.wait(guard);
      continue;
    }
    const double next = m_held.begin()->first;
    if (next > transportClockNow()) {
      transportClockWaitingFor(next);
      const double now = transportClockNow();
      // With next at 12.5 and now at 10 this waits at most 2.5 seconds; the loop then starts over,
      // as an earlier request may have been added.
      if (next > now) m_changed.wait_for(guard, std::chrono::duration<double>(next - now));
      continue;
    }
    const double now = transportClockNow();
    std::vector<tRequest> due;
    while (!m_held.empty() && m_held.begin()->first <= now) {
      due.push_back(m_held.begin()->second);
      m_held.erase(m_held.begin());
    }
    // Released without the lock, so that hold() and held() on other threads need not wait for
    // m_release. Requests already in due are still released when a shut-down begins meanwhile.
    guard.unlock();
    for (const tRequest& request : due) m_release(request);
    guard.lock();
  }
}
