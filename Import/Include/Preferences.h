// Application preferences read without a session: the search settings of
// the user of the calling thread, through the process's options store
// (CVelmora::g_pIOptionsMgr). The catalog engine's collections read them at
// initialisation, on every preference change and after every sorting.
//
// The search settings are the group 'SSea' of the application's record in
// the user's module preferences (CUtils::getApplicationOptionsPath):
// 'AlSt' sort after opening a catalog, 'DSFG' the GUID text of the sort
// field, 'DSDr' sort descending, 'KSPS' keep the sorting after a search
// (integers read as 1 for any non-zero value). Missing settings are never
// errors. Flags: 1 success, 0 failure.

#ifndef PREFERENCES_H
#define PREFERENCES_H

#include "CXString.h"
#include "OrvanGUID.h"

// The barrier that lets every result be sorted again after a search.
inline constexpr unsigned int kNoResortBarrier = 0xFFFFFFFF;

// The option path of the calling thread's user's application record
// followed by "/" and `subKey` (not escaped, so it may name several
// levels). 0 when the thread's session has a user that cannot tell its
// unique ID; *path is then not written.
int getApplicationUserPreferencesPath(const CXString& subKey, CXString* path);
// getApplicationUserPreferencesPath with the sub-key "SSea".
int getApplicationSearchPreferencesPath(CXString* path);
// The search settings for a collection of the table `tableName`. Every
// output may be null. Given outputs start as: sort after open 0, sort field
// NULL_GUID, descending 0, keep sorted 1, and the barrier is the registry
// preference "ResortCollectionBarrier" (kNoResortBarrier when it is 0).
// The user's options are loaded first; a missing 'SSea' pack keeps the
// presets and succeeds, and leaves no error on the thread. A sort field
// text that is empty or no GUID text keeps NULL_GUID. Fails, with every
// output but the barrier at its preset, when the path cannot be built,
// there is no options store, the user's options cannot be loaded, or a
// setting asked for cannot be read as its type. `path` gets the path
// whenever it was built. On success a collection of "Categories" always
// keeps its sorting, without barrier.
int getApplicationSearchPreferences(const CXString& tableName, CXString* path, int* sortAfterOpen, _GUID* sortField,
                                    int* sortDescending, int* keepSortingPersistent, unsigned int* resortBarrier);

// The measurement unit 'MEAS' of the general group 'SOpG' of the calling
// thread's user's application record, preset 0. A missing group keeps the
// preset and succeeds; fails as getApplicationSearchPreferences does.
int getApplicationViewPreferences(int* measurement);

#endif  // PREFERENCES_H
