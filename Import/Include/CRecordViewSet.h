// CRecordViewSet: one record view set, a named set of the list 'RCVW'
// (CRecordViewSets.h). It comes with the views; until then its factory
// makes no object and fails as not implemented (error 0x80000001).

#ifndef C_RECORD_VIEW_SET_H
#define C_RECORD_VIEW_SET_H

#include "CPrefsSet.h"

class CRecordViewSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0.
  static int createRecordViewSet(CVelmoraSession* session, int childReference, IPack* set, CRecordViewSet** out);
};

#endif  // C_RECORD_VIEW_SET_H
