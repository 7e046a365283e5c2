// CPtrQueue: a thread-safe first-in-first-out queue of pointers, through
// which a journaled paged file moves its transactions between its pools
// (CPagedFile.h). The queue does not own what the pointers point to, and a
// pointer is in a given queue at most once. Every operation returns 1 on
// success and 0 on failure.

#ifndef CPTR_QUEUE_H
#define CPTR_QUEUE_H

#include "CCthEvent.h"
#include "CCthSimpleLock.h"
#include "CStdVector.h"

class CPtrQueue {
 public:
  CPtrQueue() = default;
  CPtrQueue(const CPtrQueue&) = delete;
  CPtrQueue& operator=(const CPtrQueue&) = delete;

  // Appends `p` and wakes one waiting dequeue. Fails only when the queue
  // cannot grow.
  int enqueue(void* p);
  // Waits without a time limit until the queue has become non-empty, then
  // takes the first pointer out. Fails when the wait fails, or when the
  // queue was emptied (by remove) between the wake and the take.
  int dequeue(void** p);
  // The first pointer without taking it out; null when the queue is empty,
  // which still succeeds.
  int peek(void** p);
  // The first pointers, up to `most` of them, into `items` without taking
  // them out; *count receives how many.
  int peek(void** items, unsigned most, unsigned* count);
  // Takes `p` out wherever it is; succeeds also when it is not queued. A
  // queue left empty no longer wakes a dequeue.
  int remove(void* p);
  unsigned size();

 private:
  CCthSimpleLock m_lock;
  // Set whenever the queue has become non-empty; a dequeue that leaves
  // pointers behind sets it again for the next waiter. Waited for outside
  // the lock.
  CCthEvent m_nonEmpty{0};
  CStdVector<void*> m_items;
};

#endif  // CPTR_QUEUE_H
