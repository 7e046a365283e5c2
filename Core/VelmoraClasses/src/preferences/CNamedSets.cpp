// The named sets of a given set-list key (CNamedSets.h).

#include "CNamedSets.h"

#include <new>

CNamedSets::CNamedSets() : CObjectHeap("NamedSets"), CPrefsSetList("NamedSets") {}

int CNamedSets::createNamedSets(CVelmoraSession* session, int childReference, unsigned key, CNamedSets** out) {
  return handOutInitialized(new (std::nothrow) CNamedSets, out, session, childReference, key, 1);
}
