// CPreferences: a session's view of its user's preferences. It comes with
// the preferences; until then each operation declared here fails as not
// implemented (error 0x80000001).

#ifndef C_PREFERENCES_H
#define C_PREFERENCES_H

#include "CObjectHeap.h"
#include "CStdSet.h"

class CNamedSets;
class CXString;

class CPreferences : public virtual CObjectHeap {
 public:
  // The names of the sets of the list `kind` (a four-character code); with
  // both flags 1 the server sets and the user sets: 1, or 0.
  int getSetNames(unsigned kind, int serverSets, int userSets, CStdSet<CXString>* names);
  // The named-set list of the set-list key, with a reference.
  int getNamedSets(unsigned setListKey, CNamedSets** sets);

 protected:
  CPreferences();
};

#endif  // C_PREFERENCES_H
