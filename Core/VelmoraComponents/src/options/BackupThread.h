// CBackupThread: the catalog server's thread of scheduled backups, running
// for as long as the server root is initialised. Each cycle it works out
// when the active shared backup jobs ("/SSET/BacJ") run next, sleeps on
// its wake event until the earliest of them, and then runs the jobs due at
// that time one after the other, in the order of their set names. A job
// whose run-now flag is set runs in the next cycle at once (the flag is
// cleared and saved first). A change of the job list or of a job's
// configuration, and a stop request, wake the thread, which then works the
// schedule out again; the statistics the thread writes itself do not.
//
// A computation that fails is tried again after a second. A wait is never
// longer than a day, after which the schedule is worked out again. The
// statistics of a job go to 1 (running) and then to 2 (succeeded) or 3
// (failed, the report as error message).
//
// The server root constructs it, calls initialize and then start; at shut-
// down it calls stop, then joins and deletes the thread.

#ifndef BACKUP_THREAD_H
#define BACKUP_THREAD_H

#include "CCthEvent.h"
#include "CCthThread.h"
#include "CNotifyPrefs.h"
#include "CStdSet.h"
#include "CXString.h"

class CBackupJob;

class CBackupThread : public CCthThread, private CNotifyPrefs {
 public:
  // No job is due: the time of the computation's result.
  static constexpr unsigned kNoJob = 0xFFFFFFFFu;

  CBackupThread();
  // Stops and joins the thread, whose run uses the wake event.
  ~CBackupThread() override;

  // Does nothing: the job list is read when run begins. Returns 1.
  int initialize();
  // Sets the stop flag, then wakes the thread; the flag's previous value.
  int stop() override;
  void run() override;
  // Wakes the thread for a change of the job list or of a job's
  // configuration. Returns 1.
  int preferencesChanged(const CXString& changedPath, const CXString& subscribedPath) override;

  // The earliest next run time at `now` over the active jobs, and the
  // names of the jobs due then: 1, or 0 when a job's values cannot be read
  // or stored (*next is the earliest time found until then).
  int calculateNextRunTime(unsigned now, unsigned* next, CStdSet<CXString>* due);
  // Runs `job` and records its outcome in its statistics: 1 when that was
  // recorded, whether the backup succeeded or not.
  int execute(CBackupJob* job);

  // Where the thread reads the time (seconds since 1970) instead of the
  // clock (null: the clock again), for tests.
  typedef unsigned (*tClock)();
  static void setClock(tClock clock);

 private:
  // One cycle of run: 0 when it could not run the jobs due.
  int runDueJobs(const CStdSet<CXString>& due);

  CCthEvent m_wake{0};
};

#endif  // BACKUP_THREAD_H
