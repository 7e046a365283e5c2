// The print sets (CPrintSets.h).

#include "CPrintSets.h"

#include <new>

#include "CPrintSet.h"
#include "FourCharCode.h"

// Looks up print sets by name, ignoring case, in the lists CPrefsSetList keeps, and wraps the pack
// found in a CPrintSet.
CPrintSets::CPrintSets() : CObjectHeap("PrintSets"), CPrefsSetList("PrintSets") {}

int CPrintSets::createPrintSets(CVelmoraSession* session, int childReference, CPrintSets** out) {
  return handOutInitialized(new (std::nothrow) CPrintSets, out, session, childReference, "PrtS"_4cc, 1);
}

int CPrintSets::getSet(const CXString& name, CPrintSet** set) {
  CInterfacePtr<IPack> pack;
  // An empty name gives a new unnamed set, and a null set pointer makes this a mere test for
  // existence.
  return getPackForSet(name, kEmptyNameNewDefault, &pack, nullptr) &&
         (!set || CPrintSet::createPrintSet(peekVelmoraSession(), childReference(), pack, set));
}
