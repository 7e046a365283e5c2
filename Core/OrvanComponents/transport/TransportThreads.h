// The three service threads of the connection manager: the IO thread
// (reads the sockets and queues what arrives), the write thread (writes
// what channels have pending) and the idle thread (runs the registered
// idle handlers). Each runs until asked to stop and reaches the manager
// through ITransportServiceLoops only. Asking a thread to stop also ends
// the wait it is in, in the manager or in its own pause, so that it ends
// at once rather than when its round is out.

#ifndef TRANSPORT_THREADS_H
#define TRANSPORT_THREADS_H

#include <pthread.h>

#include "CCthEvent.h"
#include "CCthThread.h"
#include "IUnknown.h"

// What the service threads call of the connection manager. Results are
// 0 or kcomFailure.
class ITransportServiceLoops {
 public:
  // The IO thread's identity, recorded once as it starts.
  virtual void setIOThreadID(pthread_t thread) = 0;
  // Handles at most one event, waiting at most `ms` for it in select;
  // *handled tells whether there was one.
  virtual tResultCode handleNextEvent(u32 ms, int* handled) = 0;
  // Writes what is pending, waiting at most `ms` for the write event.
  virtual tResultCode handlePendingWrite(u32 ms) = 0;
  // One round of the idle handlers; *moreWork (0 on entry) set when one
  // asked to be called again at once.
  virtual tResultCode doIdle(int* moreWork) = 0;
  // End the wait of the handleNextEvent, respectively handlePendingWrite,
  // call in progress, or else of the next one. Any thread.
  virtual void endEventWait() = 0;
  virtual void endWriteWait() = 0;

 protected:
  ~ITransportServiceLoops() = default;
};

class CTransportServiceThread : public CCthThread {
 public:
  CTransportServiceThread(const char* name, ITransportServiceLoops* manager) : CCthThread(name), m_manager(manager) {}
  ~CTransportServiceThread() override;

  int stop() override;

 protected:
  // Sleeps `ms` milliseconds, or less when the thread is asked to stop.
  void pause(u32 ms);
  // Ends the wait in the manager that the thread's loop may be in.
  virtual void endLoopWait() {}

  ITransportServiceLoops* const m_manager;

 private:
  CCthEvent m_stopAsked{1};
};

// Waits at most kSelectWaitMs per event; whatever gives it work (a new
// channel, a shut-down) ends the wait at once (IChannelSelectorWakeUp.h).
// Only a call that failed is followed by a pause of kIdlePauseMs, so that
// a manager whose rounds fail does not keep a core busy.
class CIOThread : public CTransportServiceThread {
 public:
  static constexpr u32 kSelectWaitMs = 970;
  static constexpr u32 kIdlePauseMs = 10;
  explicit CIOThread(ITransportServiceLoops* manager) : CTransportServiceThread("IOThread", manager) {}
  void run() override;

 protected:
  void endLoopWait() override { m_manager->endEventWait(); }
};

class CWriteThread : public CTransportServiceThread {
 public:
  static constexpr u32 kWriteWaitMs = 470;
  explicit CWriteThread(ITransportServiceLoops* manager) : CTransportServiceThread("WriteThread", manager) {}
  void run() override;

 protected:
  void endLoopWait() override { m_manager->endWriteWait(); }
};

// Rounds of the idle handlers at most every kIdlePauseMs unless one asks
// for more, each followed by the Java host's idle work.
class CIdleThread : public CTransportServiceThread {
 public:
  static constexpr u32 kIdlePauseMs = 50;
  explicit CIdleThread(ITransportServiceLoops* manager) : CTransportServiceThread("IdleThread", manager) {}
  void run() override;
};

#endif  // TRANSPORT_THREADS_H
