// The process's main-thread event queue: where other threads post events
// for the main thread's event loop, in place of a platform's application
// event queue. The command-line tool's main loop waits on it; main-thread
// actions (CThreadAction.h) post to it.
//
// Events are taken in the order in which they were posted. The queue holds
// at most a limited number of events (osSetMainEventQueueCapacity); a post
// to a full queue, or one for which the queue cannot grow, fails and leaves
// the queue as it was. Any thread may post and wait; nothing is recorded as
// an error and nothing throws.

#ifndef OS_MAIN_EVENT_QUEUE_H
#define OS_MAIN_EVENT_QUEUE_H

#include <stddef.h>
#include <stdint.h>

// The event type of application-defined events, the type that carries
// main-thread actions.
constexpr int kosEventApplicationDefined = 15;

struct tMainEvent {
  int type;
  int subtype;
  intptr_t data1;
  intptr_t data2;
};

extern "C" {

// Appends `event` to the queue and wakes a waiting thread: 1 when it was
// queued, 0 when the queue is full or cannot grow.
int osPostMainEvent(const tMainEvent* event);
// Takes the oldest event into `out`, waiting at most `ms` milliseconds for
// one (kcthWaitForever: no limit; 0: only looks). 1 when an event was taken.
int osWaitMainEvent(tMainEvent* out, unsigned ms);
// The number of events waiting.
size_t osCountMainEvents();
// Sets the most events the queue holds (at start 65536); events already
// queued stay. Returns the previous limit.
size_t osSetMainEventQueueCapacity(size_t capacity);

}  // extern "C"

#endif  // OS_MAIN_EVENT_QUEUE_H
