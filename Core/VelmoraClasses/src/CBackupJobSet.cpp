// One backup job set (CBackupJobSet.h): not built yet.

#include "CBackupJobSet.h"

#include "uerErrors.h"

int CBackupJobSet::createBackupJobSet(CVelmoraSession*, int, int, IPack*, CBackupJobSet**) {
  return uerNoError(int(kcomNotImplemented));
}
