// CNamedSets: the named sets of one set list of a session's preferences
// (CPreferences::getNamedSets). It comes with the preferences; until then
// each operation it inherits fails as not implemented (error 0x80000001).

#ifndef C_NAMED_SETS_H
#define C_NAMED_SETS_H

#include "CPrefsSetList.h"

class CNamedSets : public CPrefsSetList {
 protected:
  CNamedSets();
};

#endif  // C_NAMED_SETS_H
