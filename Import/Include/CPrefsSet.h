// CPrefsSet: the base of the set objects that set lists hand out
// (CPrefsSetList.h): one named set, whose record pack is the object's pack.
// Operations return 1 on success and 0 on failure.

#ifndef C_PREFS_SET_H
#define C_PREFS_SET_H

#include "CBasePrefs.h"

class CPrefsSet : public CBasePrefs {
 public:
  explicit CPrefsSet(const char* typeName);

  // Binds to `session` (CBasePrefs::initialize) and holds `set`, which must
  // not be null.
  int initialize(CVelmoraSession* session, int childReference, IPack* set);

  // 'SNam'; fails when the set has none.
  virtual int getSetName(CXString* name);
  // 1 when 'IDEF' is present and non-zero, else 0; always succeeds.
  virtual int isDefaultSet(int* isDefault);
  // Puts 'ExpD' (seconds since 1970) into the set pack only: storing the
  // set is the caller's business.
  virtual int setExpirationDate(const unsigned& time);
};

#endif  // C_PREFS_SET_H
