// CPrintSets: the print sets of a session's user (set-list key 'PrtS',
// names compared ignoring case; CPrefsSetList.h).

#ifndef C_PRINT_SETS_H
#define C_PRINT_SETS_H

#include "CPrefsSetList.h"

class CPrintSet;

class CPrintSets : public CPrefsSetList {
 public:
  CPrintSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createPrintSets(CVelmoraSession* session, int childReference, CPrintSets** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name gives a new default pack.
  int getSet(const CXString& name, CPrintSet** set);
};

#endif  // C_PRINT_SETS_H
