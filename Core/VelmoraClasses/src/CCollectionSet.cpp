// A collection set (CCollectionSet.h): not built yet, so it answers nothing.

#include "CCollectionSet.h"

#include "uerErrors.h"

CCollectionSet::CCollectionSet() : CObjectHeap("CollectionSet") {}

int CCollectionSet::getIsUserCollection(int*) { return uerNoError(int(kcomNotImplemented)); }

int CCollectionSet::getListOfDatabaseIDs(CServer*, CStdVector<int>*, int*) {
  return uerNoError(int(kcomNotImplemented));
}
