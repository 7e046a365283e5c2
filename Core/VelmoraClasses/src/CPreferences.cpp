// A session's preferences (CPreferences.h): not built yet, so they bind to
// no session and answer nothing.

#include "CPreferences.h"

#include "uerErrors.h"

CPreferences::CPreferences() : CObjectHeap("Preferences") {}

int CPreferences::initialize(CVelmoraSession*, int) { return uerNoError(int(kcomNotImplemented)); }

int CPreferences::getSetNames(unsigned, int, int, CStdSet<CXString>*) { return uerNoError(int(kcomNotImplemented)); }

int CPreferences::getNamedSets(unsigned, CNamedSets**) { return uerNoError(int(kcomNotImplemented)); }

int CPreferences::getApplicationPreferences(CApplicationPreferences**) { return uerNoError(int(kcomNotImplemented)); }

int CPreferences::getAssetHandlingSets(CAssetHandlingSets**) { return uerNoError(int(kcomNotImplemented)); }

int CPreferences::getVelmoraSession(CVelmoraSession**) { return uerNoError(int(kcomNotImplemented)); }

// initialize never binds yet, so there is nothing to let go of.
void CPreferences::reset() {}
