// CBackupJobSet: one backup job set, a named set of the list 'BacJ'
// (CBackupJobSets.h): a scheduled backup that the catalog server runs. Its
// configuration ('Conf', CBackupJobConfiguration.h) and run statistics
// ('Stat', CBackupJobStatistics.h) are handed out as objects of their own
// that know the option path of their pack and store it when changed.
//
// Operations return 1 on success and 0 on failure; objects handed out
// carry one reference.

#ifndef C_BACKUP_JOB_SET_H
#define C_BACKUP_JOB_SET_H

#include "CPrefsSet.h"

class CBackupJobConfiguration;
class CBackupJobStatistics;

class CBackupJobSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference; `serverSet` says
  // whether it is a server set. Error 1000 when it cannot be allocated.
  static int createBackupJobSet(CVelmoraSession* session, int childReference, int serverSet, IPack* set,
                                CBackupJobSet** out);
  int initialize(CVelmoraSession* session, int childReference, int serverSet, IPack* set);

  // The configuration over 'Conf', and the statistics over 'Stat'; a
  // missing one is a new empty pack that the set does not keep. Fail when
  // the set has no name.
  int getConfiguration(CBackupJobConfiguration** configuration);
  int getStatistics(CBackupJobStatistics** statistics);

  // What the configuration and the statistics share: the option path of
  // the part `part` ("Conf", "Stat") of the set `setName`, server set or
  // the session's user's; and storing a part's pack at its path.
  static int getPartOptionPath(CVelmoraSession* session, int serverSet, const CXString& setName, const char* part,
                               CXString* path);
  static int savePart(CVelmoraSession* session, const CXString& path, IPack* part);

 private:
  CBackupJobSet();

  // The nested pack `key` of the set, or a new empty one.
  int partPack(unsigned key, IPack** part);

  int m_serverSet = 0;
};

#endif  // C_BACKUP_JOB_SET_H
