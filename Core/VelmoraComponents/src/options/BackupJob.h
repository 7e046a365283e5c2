// CBackupJob: one look at one backup job set, made by the backup thread to
// work out when the job runs next or to run it. A run backs up what the
// job's configuration selects ('BckM'): 0 the server's configuration, 1
// every published catalog, 2 the published catalogs named in 'Cats'; any
// other subject does nothing and succeeds.
//
// A catalog goes to the destination folder (empty: the folder of the first
// catalog file of the run) as its file's name with ".bak" before the
// extension, the time stamp "_YYYY-MM-DD_hh-mm-ss" first when asked. An
// earlier backup of that name is moved aside until the new one is complete
// and restored when it fails. The site scripts "PreBackup.sh" and
// "PostBackup.sh", found on the executable search path, run before and
// after each catalog with its name and backup path as arguments; a missing
// script is no error.
//
// The configuration goes to "conf" (and the time stamp) ".zip": the options
// store's XML files and the configuration folder's top-level files. It is
// built under a temporary name and replaces the earlier archive only when
// complete, so a failed run leaves the last good one.
//
// Every subject gets a line in the report ("<date and time>: <subject>:
// <outcome>[, <error>]") and the system-log event 289 or 290.

#ifndef BACKUP_JOB_H
#define BACKUP_JOB_H

#include "CBackupJobSet.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"

class CBackupJobStatistics;

// The catalog's backup path in `folder` for its file named `fileName`.
CXString backupPathOf(const CXString& folder, const CXString& fileName, bool appendTime);
// Appends "_YYYY-MM-DD_hh-mm-ss" of the local time now.
void appendCurrentDateAndTime(CXString* text);
// Appends the report line of one subject (null catalog: the configuration)
// and logs its event; a failure's text is the thread's current error, "?"
// without one.
void reportResult(int success, const CXString* catalogName, CXString* report);

class CBackupJob {
 public:
  CBackupJob() = default;
  CBackupJob(const CBackupJob&) = delete;
  CBackupJob& operator=(const CBackupJob&) = delete;

  // Keeps `set`. Returns 1.
  int initialize(CBackupJobSet* set);
  int getStatistics(CBackupJobStatistics** statistics);
  // The job's next run time as seen at `now` (seconds since 1970), stored
  // as its next start time when that changed: 1, or 0 when a value cannot
  // be read or stored.
  int calculateNextRunTime(unsigned now, unsigned* next);
  // Runs the job: 1 when all it selected was backed up. *report gets one
  // line per subject.
  int execute(CXString* report);

  // Each subject of a run (null names: every catalog).
  int backupCatalogs(const CStdSet<CXString>* names, const CXString& destinationFolder, int appendTime,
                     CXString* report);
  int backupConfiguration(const CXString& destinationFolder, int appendTime, CXString* report);

 private:
  CInterfacePtr<CBackupJobSet> m_set;
};

#endif  // BACKUP_JOB_H
