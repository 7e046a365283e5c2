// CBackupJobStatistics: the run statistics of a backup job ('Stat' of a
// backup job set, CBackupJobSet.h): the next start time ('Strt', 64-bit
// milliseconds since 1970 UTC, handled in whole seconds), the start day
// ('StDy', a date-only value), the state of the last run ('Stat') and its
// error message ('EMsg').
//
// Readers always return 1 and give their default when the key is missing
// or cannot be read. Setters change the pack and mark the object changed;
// the pack reaches the options store at save.

#ifndef C_BACKUP_JOB_STATISTICS_H
#define C_BACKUP_JOB_STATISTICS_H

#include "CBasePrefs.h"

class CBackupJobStatistics : public CBasePrefs {
 public:
  // The state of the last run: never run, running, finished (no error
  // message), failed (its error message).
  enum tBackupStatus : int { kNeverRun = 0, kRunning = 1, kSucceeded = 2, kFailed = 3 };

  // A new object over `statistics` of the set `setName` with one
  // reference; error 1000 when it cannot be allocated.
  static int createBackupJobStatistics(CVelmoraSession* session, int childReference, int serverSet,
                                       const CXString& setName, IPack* statistics, CBackupJobStatistics** out);
  // Binds to `session`, holds the pack and finds its option path.
  int initialize(CVelmoraSession* session, int childReference, int serverSet, const CXString& setName,
                 IPack* statistics);

  // Today's local date when missing.
  int getStartDay(unsigned* dateOnly);
  int setStartDay(unsigned dateOnly);
  // The stored milliseconds divided by 1000; 0 when missing or not a
  // 64-bit item.
  int getNextStartTimeUTC(unsigned* seconds);
  // Stores seconds × 1000 as a 64-bit item.
  int setNextStartTimeUTC(unsigned seconds);
  // kNeverRun.
  int getStatus(tBackupStatus* status);
  int setStatus(tBackupStatus status);
  // Empty.
  int getErrorMessage(CXString* message);
  int setErrorMessage(const CXString& message);

  // Stores the pack at its option path when it changed.
  int save() override;

 private:
  CBackupJobStatistics();

  // The result of a put, marking the object changed when it succeeded.
  int changed(tResultCode put);

  CXString m_path;
  int m_changed = 0;
};

#endif  // C_BACKUP_JOB_STATISTICS_H
