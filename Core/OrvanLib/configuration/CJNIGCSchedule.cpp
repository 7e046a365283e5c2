// The garbage-collection schedule of the Java host (CJNIGCSchedule.h).

#include "CJNIGCSchedule.h"

#include "CCthLockGuard.h"

CJNIGCSchedule::CJNIGCSchedule(tClock clock) : m_clock(clock), m_next(clock() + kDefaultInterval) {}

void CJNIGCSchedule::countObject() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  ++m_total;
  ++m_sinceCollection;
  if (m_threshold != 0 && m_sinceCollection > unsigned(m_threshold)) m_requested = true;
}

void CJNIGCSchedule::setThreshold(int threshold) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_threshold = threshold;
}

void CJNIGCSchedule::request() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_requested = true;
}

void CJNIGCSchedule::setInterval(int seconds) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  const double last = m_interval == kNeverByTime ? m_clock() : m_next - m_interval;
  m_interval = seconds == 0 ? kNeverByTime : seconds;
  m_next = last + m_interval;
}

bool CJNIGCSchedule::takeDueCollection(int force) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return false;
  const double now = m_clock();
  if (!force && !(m_requested && now >= m_next)) return false;
  m_requested = false;
  m_sinceCollection = 0;
  m_next = now + m_interval;
  return true;
}

void CJNIGCSchedule::collectionDone() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  m_next = m_clock() + m_interval;
}

unsigned int CJNIGCSchedule::totalObjects() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_total;
}

unsigned int CJNIGCSchedule::objectsSinceCollection() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_sinceCollection;
}

bool CJNIGCSchedule::isRequested() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_requested;
}

double CJNIGCSchedule::nextCollectionTime() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return m_next;
}
