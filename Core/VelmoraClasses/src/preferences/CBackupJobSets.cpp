// The backup job sets (CBackupJobSets.h).

#include "CBackupJobSets.h"

#include <new>

#include "CBackupJobSet.h"
#include "FourCharCode.h"

CBackupJobSets::CBackupJobSets() : CObjectHeap("BackupJobSets"), CPrefsSetList("BackupJobSets") {}

int CBackupJobSets::createBackupJobSets(CVelmoraSession* session, int childReference, CBackupJobSets** out) {
  return handOutInitialized(new (std::nothrow) CBackupJobSets, out, session, childReference, "BacJ"_4cc, 0);
}

int CBackupJobSets::getSet(const CXString& name, CBackupJobSet** set) {
  CInterfacePtr<IPack> pack;
  int server = 0;
  return getPackForSet(name, kEmptyNameFails, &pack, &server) &&
         (!set || CBackupJobSet::createBackupJobSet(peekVelmoraSession(), childReference(), server, pack, set));
}
