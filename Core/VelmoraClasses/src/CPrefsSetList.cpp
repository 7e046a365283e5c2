// Lists of named preference sets (CPrefsSetList.h): not built yet, so they
// answer nothing.

#include "CPrefsSetList.h"

#include "uerErrors.h"

CPrefsSetList::CPrefsSetList() : CObjectHeap("PrefsSetList") {}

int CPrefsSetList::countSets(unsigned*, int, int) { return uerNoError(int(kcomNotImplemented)); }

int CPrefsSetList::getIndSetName(unsigned, CXString*, int, int) { return uerNoError(int(kcomNotImplemented)); }

int CPrefsSetList::getSetUIName(const CXString&, unsigned, CXString*) { return uerNoError(int(kcomNotImplemented)); }
