// The preference-change listener (CNotifyPrefs.h): not built yet, so it
// never registers.

#include "CNotifyPrefs.h"

#include "uerErrors.h"

int CNotifyPrefs::registerTo(CVelmoraSession*) { return uerNoError(int(kcomNotImplemented)); }

int CNotifyPrefs::addPreferencesChangeListenerPath(const CXString&) { return 0; }

// registerTo never succeeds yet, so there is nothing to undo.
int CNotifyPrefs::unregister() { return 1; }
