// The cataloger's switches among the registry preferences (CPrefs.h),
// named as the predefined table names them.

#ifndef CATALOGER_PREFERENCES_H
#define CATALOGER_PREFERENCES_H

#include "CPrefs.h"

// Whether the boolean preference `name` is on; off when it is not stored,
// and for a name the table does not know.
inline int catalogerPreferenceOn(const char* name) {
  const char* key = nullptr;
  return CPrefs::getConfigInfo(name, &key, nullptr, nullptr) ? CPrefs().getPrefBool(key, 0) : 0;
}

#endif  // CATALOGER_PREFERENCES_H
