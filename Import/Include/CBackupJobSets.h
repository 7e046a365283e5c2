// CBackupJobSets: the backup job sets of a session's user (set-list key
// 'BacJ', names compared exactly; CPrefsSetList.h).

#ifndef C_BACKUP_JOB_SETS_H
#define C_BACKUP_JOB_SETS_H

#include "CPrefsSetList.h"

class CBackupJobSet;

class CBackupJobSets : public CPrefsSetList {
 public:
  CBackupJobSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createBackupJobSets(CVelmoraSession* session, int childReference, CBackupJobSets** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name fails. The set object learns whether it is a server set.
  virtual int getSet(const CXString& name, CBackupJobSet** set);
};

#endif  // C_BACKUP_JOB_SETS_H
