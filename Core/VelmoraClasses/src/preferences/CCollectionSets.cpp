// The collection sets, each a named list of catalog locations and saved
// items over several catalogs of a server (CCollectionSets.h).

#include "CCollectionSets.h"

#include <new>

#include "CCollectionSet.h"
#include "FourCharCode.h"

CCollectionSets::CCollectionSets() : CObjectHeap("CollectionSets"), CPrefsSetList("CollectionSets") {}

int CCollectionSets::createCollectionSets(CVelmoraSession* session, int childReference, CCollectionSets** out) {
  return handOutInitialized(new (std::nothrow) CCollectionSets, out, session, childReference, "Cols"_4cc, 1);
}

int CCollectionSets::getSet(const CXString& name, CCollectionSet** set) {
  CInterfacePtr<IPack> pack;
  int server = 0;
  return getPackForSet(name, kEmptyNameNewDefault, &pack, &server) &&
         (!set || CCollectionSet::createCollectionSet(peekVelmoraSession(), childReference(), pack, server, set));
}

int CCollectionSets::getIndSet(unsigned index, CCollectionSet** set) {
  CInterfacePtr<IPack> pack;
  int server = 0;
  return getIndSetPack(index, &pack, &server) &&
         CCollectionSet::createCollectionSet(peekVelmoraSession(), childReference(), pack, server, set);
}
