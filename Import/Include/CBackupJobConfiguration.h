// CBackupJobConfiguration: what a backup job does and when ('Conf' of a
// backup job set, CBackupJobSet.h): its subject ('BckM'), the catalogs
// ('Cats'), the days of the week ('Days', bit 0 Sunday to bit 6 Saturday),
// the start time in milliseconds after local midnight ('Strt'), every how
// many weeks ('nWek'), whether it is active ('isAc') or must run at once
// ('nwst'), the destination folder ('Dest') and whether backup file names
// carry the backup time ('ABTF').
//
// Readers always return 1 and give their default when the key is missing
// or cannot be read. A change stays in the pack until save.

#ifndef C_BACKUP_JOB_CONFIGURATION_H
#define C_BACKUP_JOB_CONFIGURATION_H

#include "CBasePrefs.h"
#include "CStdSet.h"

class CBackupJobConfiguration : public CBasePrefs {
 public:
  // What a job backs up: the server's configuration, every catalog, or the
  // listed ones.
  enum tSubject : int { kSubjectConfiguration = 0, kSubjectAllCatalogs = 1, kSubjectListedCatalogs = 2 };

  // A new object over `configuration` of the set `setName` with one
  // reference; error 1000 when it cannot be allocated.
  static int createBackupJobConfiguration(CVelmoraSession* session, int childReference, int serverSet,
                                          const CXString& setName, IPack* configuration,
                                          CBackupJobConfiguration** out);
  // Binds to `session`, holds the pack and finds its option path.
  int initialize(CVelmoraSession* session, int childReference, int serverSet, const CXString& setName,
                 IPack* configuration);

  // kSubjectAllCatalogs.
  int getSubject(tSubject* subject);
  // The catalog names, the set emptied first.
  int getCatalogList(CStdSet<CXString>* names);
  // The low byte of 'Days'; 127, every day.
  int getDaysOfWeek(unsigned char* days);
  // 0.
  int getStartTimeOfDay(unsigned* milliseconds);
  // 1.
  int getWeeksRecurring(unsigned* weeks);
  // 0, 0, empty, 1.
  int isActive(int* active);
  int needsToExecuteNow(int* now);
  int getDestinationFolder(CXString* folder);
  int getAppendBackupTimeToFilename(int* append);

  // Puts 'nwst' and marks the object changed; whether the put succeeded.
  int setExecuteNow(int now);
  // Stores the pack at its option path when it changed.
  int save() override;

 private:
  CBackupJobConfiguration();

  int flagOr(unsigned key, int fallback);

  CXString m_path;
  int m_changed = 0;
};

#endif  // C_BACKUP_JOB_CONFIGURATION_H
