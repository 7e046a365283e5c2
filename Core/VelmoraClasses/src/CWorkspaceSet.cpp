// One workspace set (CWorkspaceSet.h): not built yet.

#include "CWorkspaceSet.h"

#include "uerErrors.h"

int CWorkspaceSet::createWorkspaceSet(CVelmoraSession*, int, IPack*, int, CWorkspaceSet**) {
  return uerNoError(int(kcomNotImplemented));
}
