// CRecordFilterSet: one record filter set, a named set of the list 'RecF'
// (CRecordFilterSets.h). It comes with the record filters; until then its
// factory makes no object and fails as not implemented (error 0x80000001).

#ifndef C_RECORD_FILTER_SET_H
#define C_RECORD_FILTER_SET_H

#include "CPrefsSet.h"

class CRecordFilterSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0.
  static int createRecordFilterSet(CVelmoraSession* session, int childReference, IPack* set, CRecordFilterSet** out);
};

#endif  // C_RECORD_FILTER_SET_H
