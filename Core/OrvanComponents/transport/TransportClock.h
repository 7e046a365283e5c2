// The clock of the connection manager's schedules (its idle rounds and
// sweeps), of the exclude list and of the login throttle: seconds as a
// double, the base library's precise clock unless a test replaces it.
// What waits for a time of this clock registers a waker, which a test that
// moves its clock calls, so that the wait ends at the clock's time rather
// than at the real one.

#ifndef TRANSPORT_CLOCK_H
#define TRANSPORT_CLOCK_H

#include <functional>

double transportClockNow();
// Null restores oiuCurrentPreciseTime. For tests. Calls the wakers.
void transportClockSet(double (*clock)());
// Calls every registered waker: the replaced clock has moved. For tests.
void transportClockMoved();
// For tests: `handler` is told (on the waiting thread, which then reads
// the clock again) of every time of the clock that something of the
// transport is about to wait for, so that a test's clock may move there.
// It may move the clock, but not call transportClockMoved, whose wakers
// may need a lock its caller holds. Null: none.
void transportClockSetWaitHandler(void (*handler)(double due));
// Tells the wait handler, if any, that the calling thread is about to wait
// until `due`.
void transportClockWaitingFor(double due);

// A waker registered for its life: `wake` is called (on the thread that
// moves the clock) whenever the clock is replaced or moved.
class CTransportClockWaker {
 public:
  explicit CTransportClockWaker(std::function<void()> wake);
  ~CTransportClockWaker();
  CTransportClockWaker(const CTransportClockWaker&) = delete;
  CTransportClockWaker& operator=(const CTransportClockWaker&) = delete;

 private:
  const std::function<void()> m_wake;
};

#endif  // TRANSPORT_CLOCK_H
