// One record filter set (CRecordFilterSet.h): not built yet.

#include "CRecordFilterSet.h"

#include "uerErrors.h"

int CRecordFilterSet::createRecordFilterSet(CVelmoraSession*, int, IPack*, CRecordFilterSet**) {
  return uerNoError(int(kcomNotImplemented));
}
