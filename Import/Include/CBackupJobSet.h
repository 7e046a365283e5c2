// CBackupJobSet: one backup job set, a named set of the list 'BacJ'
// (CBackupJobSets.h). It comes with the backup jobs; until then its factory
// makes no object and fails as not implemented (error 0x80000001).

#ifndef C_BACKUP_JOB_SET_H
#define C_BACKUP_JOB_SET_H

#include "CPrefsSet.h"

class CBackupJobSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0. `serverSet`
  // says whether it is a server set.
  static int createBackupJobSet(CVelmoraSession* session, int childReference, int serverSet, IPack* set,
                                CBackupJobSet** out);
};

#endif  // C_BACKUP_JOB_SET_H
