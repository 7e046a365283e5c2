// The turns of a cataloging run's threads (WorkTurns.h).

#include "WorkTurns.h"

#include <chrono>

void CWorkTurns::add(unsigned turns) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_free += long(turns);
  }
  m_given.notify_all();
}

bool CWorkTurns::take(unsigned ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  if (!m_given.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_free > 0 && m_returning == 0; })) {
    return false;
  }
  --m_free;
  return true;
}

void CWorkTurns::give() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_free;
  }
  // Both those that begin and those that come back wait here.
  m_given.notify_all();
}

void CWorkTurns::takeBack(unsigned ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  ++m_returning;
  m_given.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_free > 0; });
  --m_returning;
  --m_free;
  const bool beginsMayGo = m_returning == 0 && m_free > 0;
  guard.unlock();
  // Threads that would begin waited while this one came back.
  if (beginsMayGo) m_given.notify_all();
}
