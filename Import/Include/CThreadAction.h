// Main-thread actions: work that any thread hands to the process's main
// thread, optionally waiting for its result and its error.
//
// Only the command-line tool runs them: its main loop waits on the
// main-thread event queue (osMainEventQueue.h) and calls
// processThreadActionList for every application-defined event. In every
// other process a hand-over from another thread fails with error 502.
//
// An action is used in one of two ways: wait and keep (the caller owns it
// and destroys it after executeInMainThreadInternal returned), or do not
// wait and delete when done (the action destroys itself after it has run;
// nobody waits for it). A derived class does its work in doActionSelf.

#ifndef C_THREAD_ACTION_H
#define C_THREAD_ACTION_H

#include "CCthEvent.h"
#include "CInterfacePtr.h"
#include "IOrvanErrorInfo.h"

class CThreadAction {
 public:
  // `waitFinished`: the caller waits for the result. `deleteWhenDone`: the
  // action destroys itself after it has run. REQUIRES: not both set.
  CThreadAction(int waitFinished, int deleteWhenDone);
  virtual ~CThreadAction();
  CThreadAction(const CThreadAction&) = delete;
  CThreadAction& operator=(const CThreadAction&) = delete;

  // Runs the action in the main thread; `file` and `line` are the caller's.
  // A waiting action asked for on the main thread runs at once. Otherwise,
  // in the command-line tool, the action is queued and an event posted; a
  // waiting caller then waits for the result, others get 1 at once. The
  // result of a waited-for action is its doActionSelf's; when that failed,
  // its error becomes the calling thread's pending error and the result is
  // 0. Error 502 and 0, with the action not queued, in any other process
  // and when the action cannot be queued or its event not posted.
  int executeInMainThreadInternal(const char* file, unsigned line);
  // Runs the action in the calling thread (the main thread) and returns
  // doActionSelf's result. Its error stays with the action, never in the
  // main thread. With delete-when-done the action is destroyed here.
  int doAction();
  // Waits until the action has run; returns 1. On the main thread it
  // returns at once when the action has run already.
  int waitFinished();
  int getWaitFinished() const { return m_waitFinished; }

  // The number of queued actions; 0 when the queue's lock cannot be taken.
  static unsigned getThreadActionListSize();
  // Runs every queued action in the order in which it was queued; actions
  // queued meanwhile wait for the next call. A call made while a pass runs
  // (an action that itself runs the event loop) returns at once.
  // REQUIRES: called on the main thread.
  static void processThreadActionList();

 protected:
  // The work: returns a success flag and records its failure as the running
  // thread's error (uerErrors.h).
  virtual int doActionSelf() = 0;

 private:
  // Queues the action and posts its event: whether both were done.
  int queueForMainThread();

  const int m_waitFinished;
  const int m_deleteWhenDone;
  CCthEvent m_doneEvent{0};
  int m_done = 0;  // read only by the main thread, which sets it
  CInterfacePtr<IOrvanErrorInfo> m_error;
  int m_result = 0;
};

#endif  // C_THREAD_ACTION_H
