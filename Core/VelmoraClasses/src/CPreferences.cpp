// A session's preferences (CPreferences.h): not built yet, so they answer
// nothing.

#include "CPreferences.h"

#include "uerErrors.h"

CPreferences::CPreferences() : CObjectHeap("Preferences") {}

int CPreferences::getSetNames(unsigned, int, int, CStdSet<CXString>*) { return uerNoError(int(kcomNotImplemented)); }

int CPreferences::getNamedSets(unsigned, CNamedSets**) { return uerNoError(int(kcomNotImplemented)); }
