// Threads of the system: a class to derive from, whose run() is the body,
// and the identity of the main and the current thread.
//
// A thread object goes from created to alive at start() and back to not
// alive when run() returns; it may be started again after that. Stopping is
// cooperative: stop() sets a flag that run() polls through shouldStop();
// nothing interrupts a running body. A new thread takes its creator's
// language (uiuLanguage.h); its locale stays empty unless a derived class
// fills m_locale before the start.
//
// Every operation returns 1 on success and 0 when a POSIX call fails or a
// time limit passes; nothing is recorded as an error and nothing throws.

#ifndef CCTH_THREAD_H
#define CCTH_THREAD_H

#include <pthread.h>

#include "CXString.h"
#include "ptuThreadUtils.h"

enum tThreadPriority { kThreadPriorityNormal = 0, kThreadPriorityLow = 1, kThreadPriorityIdle = 2 };

class CCthThread {
 public:
  // `name` is cut to its first 63 characters; null gives "<noNameThread>".
  // The calling thread's language is kept for the new thread.
  explicit CCthThread(const char* name = nullptr);
  // Stops the thread and waits until it has ended (an auto-delete thread
  // deleting itself only lets go of it). A derived class whose run() uses
  // its own members must stop and join in its own destructor.
  virtual ~CCthThread();
  CCthThread(const CCthThread&) = delete;
  CCthThread& operator=(const CCthThread&) = delete;

  // Sets the stop flag, which stays set; returns its previous value.
  virtual int stop();
  // The thread's body; the base class's does nothing.
  virtual void run();

  // Starts the thread running run(); succeeds at once when it is alive.
  int start();
  int shouldStop();
  int isAlive();
  // Waits until run() has returned, at most `ms` milliseconds
  // (kcthWaitForever: no limit). 0 when the limit passed first or when the
  // thread was never started.
  int join(unsigned ms);
  // Makes the thread delete itself when run() returns, or at once when run()
  // has returned already. Nobody else may then join or delete it.
  void setAutoDelete();
  // Stored for the next start; threads run with the system's default
  // scheduling while priorities are switched off (ptuGetUsePriority).
  int adjustPriority(tThreadPriority priority);
  const char* getName() const { return m_name; }

  // Sleeps `ms` milliseconds, also across interrupting signals.
  static int sleepMilliSecs(unsigned ms);

 protected:
  // The locale the thread works in; empty: the process's.
  CXString m_locale;

 private:
  static void* threadProc(void* thread);
  // Runs the body on the new thread; returns whether the object is to be
  // deleted.
  bool runBody();

  pthread_t m_handle{};
  pthread_cond_t m_condition = PTHREAD_COND_INITIALIZER;
  pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
  bool m_created = false;  // a POSIX thread exists for m_handle
  int m_alive = 0;
  int m_joined = 0;
  int m_stop = 0;
  char m_name[64];
  tThreadPriority m_priority = kThreadPriorityNormal;
  int m_autoDelete = 0;
  unsigned m_language;
};

extern "C" {

// Start and stop of the thread service, called by the library's start and
// stop: nothing to do.
int cthInit();
void cthExit();

// The thread that loaded the base library.
pthread_t cthGetMainThreadID();
pthread_t cthGetCurrentThreadID();
// 1 when the calling thread is the main thread.
int cthIsMainThread();
// The calling thread's CCthThread; null for threads not started through it.
CCthThread* cthGetCurrentThread();

}  // extern "C"

#endif  // CCTH_THREAD_H
