// CPrintSet: one print set, a named set of the list 'PrtS' (CPrintSets.h).
// It comes with the print settings; until then its factory makes no object
// and fails as not implemented (error 0x80000001).

#ifndef C_PRINT_SET_H
#define C_PRINT_SET_H

#include "CPrefsSet.h"

class CPrintSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0.
  static int createPrintSet(CVelmoraSession* session, int childReference, IPack* set, CPrintSet** out);
};

#endif  // C_PRINT_SET_H
