// CPrefsSetList: a list of named preference sets of a session, the server's
// shared sets and the user's own. The lists come with the preferences;
// until then each operation declared here fails as not implemented (error
// 0x80000001).

#ifndef C_PREFS_SET_LIST_H
#define C_PREFS_SET_LIST_H

#include "CObjectHeap.h"

class CXString;

class CPrefsSetList : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0. With `serverSets` and `userSets`
  // both 1 the server's sets and the user's are both counted, respectively
  // named by index.
  int countSets(unsigned* count, int serverSets, int userSets);
  int getIndSetName(unsigned index, CXString* name, int serverSets, int userSets);
  // The display name of the set `setName` in the language.
  int getSetUIName(const CXString& setName, unsigned language, CXString* uiName);

 protected:
  CPrefsSetList();
};

#endif  // C_PREFS_SET_LIST_H
