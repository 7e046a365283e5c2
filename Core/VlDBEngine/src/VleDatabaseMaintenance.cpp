// Catalog maintenance: compress, migrate, repair, rebuild and the rebuild
// frame.

#include "VlDBEngineErrors.h"
#include "VleDatabaseObject.h"
#include "uerErrors.h"

int CVleDatabaseObject::beginRebuild() { return uerNoError(kdbeErrNotImplemented); }

int CVleDatabaseObject::endRebuild() { return uerNoError(kdbeErrNotImplemented); }
