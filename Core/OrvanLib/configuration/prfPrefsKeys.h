// The registry keys that hold the preferences (CPrefs.h). Not exported.

#ifndef PRF_PREFS_KEYS_H
#define PRF_PREFS_KEYS_H

#include <string>

#include "OrvanTypes.h"

// The product key "Software\Orvan\<product>\Preferences" of the running
// product, or with `common` the key "Software\Orvan\Common\Preferences";
// false while the product information is not set.
bool prfKeyPath(int common, std::string* path);

// Holds the product key open for writing, so that the changes made through
// the preferences meanwhile are written to the registry file once, when it
// closes. Does nothing before the product information is set.
class CPrefsBatch {
 public:
  CPrefsBatch();
  ~CPrefsBatch() { close(); }
  CPrefsBatch(const CPrefsBatch&) = delete;
  CPrefsBatch& operator=(const CPrefsBatch&) = delete;
  // Closes the key early; whether the changes were saved (1 when nothing
  // was open).
  int close();

 private:
  u32 m_key = 0;
  bool m_open = false;
};

#endif  // PRF_PREFS_KEYS_H
