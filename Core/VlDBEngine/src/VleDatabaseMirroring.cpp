// Catalog mirroring: master and slave, the description file and the
// rebuild from a mirror.

#include "VlDBEngineErrors.h"
#include "VleDatabaseObject.h"
#include "uerErrors.h"

int CVleDatabaseObject::isMirroring_alreadyLocked(int*, _GUID*, _GUID*, IPack**) {
  return uerNoError(kdbeErrNotImplemented);
}

int CVleDatabaseObject::rebuildFromMirror(const _GUID&, const _GUID&, IPack*, IProgress*) {
  return uerNoError(kdbeErrNotImplemented);
}
