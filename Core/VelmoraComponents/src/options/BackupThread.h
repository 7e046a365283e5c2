// CBackupThread: the catalog server's thread of scheduled backups, running
// for as long as the server root is initialised. It sleeps on its wake
// event, which a stop request (and later a change of the backup job list)
// signals; the schedule of the jobs is not run yet, so the thread only
// waits until it is asked to stop.
//
// The server root constructs it, calls initialize and then start; at shut-
// down it calls stop, then joins and deletes the thread.

#ifndef BACKUP_THREAD_H
#define BACKUP_THREAD_H

#include "CCthEvent.h"
#include "CCthThread.h"
#include "CNotifyPrefs.h"

class CBackupThread : public CCthThread, private CNotifyPrefs {
 public:
  CBackupThread();
  // Stops and joins the thread, whose run uses the wake event.
  ~CBackupThread() override;

  // Does nothing: the job list is read when run begins. Returns 1.
  int initialize();
  // Sets the stop flag, then wakes the thread; the flag's previous value.
  int stop() override;
  void run() override;

 private:
  CCthEvent m_wake{0};
};

#endif  // BACKUP_THREAD_H
