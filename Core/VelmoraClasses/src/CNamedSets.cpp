// The named sets of a set list (CNamedSets.h): not built yet.

#include "CNamedSets.h"

CNamedSets::CNamedSets() : CObjectHeap("NamedSets") {}
