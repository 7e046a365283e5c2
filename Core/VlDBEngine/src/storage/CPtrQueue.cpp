// The pointer queue of the journal's transaction pools (CPtrQueue.h).

#include "storage/CPtrQueue.h"

#include "CCthLockGuard.h"
#include "ptuThreadUtils.h"

// Hands pointers from producers to waiting consumers in order of arrival, with a lock around the
// list and an event that tells sleepers there is something to take. An enqueue adds under the lock
// and then sets the event; a dequeue waits first and locks afterwards.
int CPtrQueue::enqueue(void* p) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked() || !m_items.add(p)) return 0;
  return m_nonEmpty.set();
}

int CPtrQueue::dequeue(void** p) {
  *p = nullptr;
  // Waiting with the lock held would keep enqueue from ever adding the awaited pointer.
  if (!m_nonEmpty.wait(kcthWaitForever)) return 0;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked() || !m_items.remove(0, p)) return 0;
  // Two enqueues before a wait may leave just one wake, so the remainder is signalled again.
  if (!m_items.isEmpty()) m_nonEmpty.set();
  return 1;
}

int CPtrQueue::peek(void** p) {
  *p = nullptr;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_items.isEmpty()) m_items.get(0, p);
  return 1;
}

int CPtrQueue::peek(void** items, unsigned most, unsigned* count) {
  *count = 0;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  for (; *count < most && *count < m_items.size(); ++*count) m_items.get(*count, &items[*count]);
  return 1;
}

int CPtrQueue::remove(void* p) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  int removed = 0;
  if (!m_items.removeValue(p, &removed)) return 0;
  // No wake is left behind for a queue that has nothing to take.
  if (m_items.isEmpty()) m_nonEmpty.reset();
  return 1;
}

unsigned CPtrQueue::size() {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return guard.locked() ? m_items.size() : 0;
}
