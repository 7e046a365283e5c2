// A collection set (CCollectionSet.h): not built yet, so it answers nothing.

#include "CCollectionSet.h"

#include "uerErrors.h"

int CCollectionSet::createCollectionSet(CVelmoraSession*, int, IPack*, int, CCollectionSet**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCollectionSet::getIsUserCollection(int*) { return uerNoError(int(kcomNotImplemented)); }

int CCollectionSet::getListOfDatabaseIDs(CServer*, CStdVector<int>*, int*) {
  return uerNoError(int(kcomNotImplemented));
}
