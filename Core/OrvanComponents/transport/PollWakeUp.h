// CPollWakeUp: a descriptor that a thread waiting in poll waits on as well,
// so that another thread can end that wait at once instead of letting it
// run its time (an event counter of the system). A wake-up given while
// nobody waits ends the next wait. When the system gives no descriptor,
// there is none, and waits run their time as they would without it.

#ifndef POLL_WAKE_UP_H
#define POLL_WAKE_UP_H

class CPollWakeUp {
 public:
  CPollWakeUp();
  ~CPollWakeUp();
  CPollWakeUp(const CPollWakeUp&) = delete;
  CPollWakeUp& operator=(const CPollWakeUp&) = delete;

  // The descriptor to wait on for reading; -1 when there is none.
  int descriptor() const { return m_descriptor; }
  // Ends the wait in progress, or the next one. Any thread may call it.
  void wakeUp();
  // Takes the wake-ups given so far, so that the next wait waits again.
  void take();
  // Waits `ms` milliseconds, or less when woken; takes the wake-up.
  void pause(unsigned ms);

 private:
  int m_descriptor = -1;
};

#endif  // POLL_WAKE_UP_H
