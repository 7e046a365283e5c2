// One record view set (CRecordViewSet.h): not built yet.

#include "CRecordViewSet.h"

#include "uerErrors.h"

int CRecordViewSet::createRecordViewSet(CVelmoraSession*, int, IPack*, CRecordViewSet**) {
  return uerNoError(int(kcomNotImplemented));
}
