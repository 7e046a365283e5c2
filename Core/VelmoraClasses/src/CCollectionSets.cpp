// The collection-set list (CCollectionSets.h): not built yet, so it answers
// nothing.

#include "CCollectionSets.h"

#include "uerErrors.h"

CCollectionSets::CCollectionSets() : CObjectHeap("CollectionSets") {}

int CCollectionSets::createCollectionSets(CVelmoraSession*, int, CCollectionSets**) {
  return uerNoError(int(kcomNotImplemented));
}

int CCollectionSets::getSet(const CXString&, CCollectionSet**) { return uerNoError(int(kcomNotImplemented)); }
