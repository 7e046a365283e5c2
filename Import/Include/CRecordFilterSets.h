// CRecordFilterSets: the record filter sets of a session's user (set-list
// key 'RecF', names compared exactly; CPrefsSetList.h).

#ifndef C_RECORD_FILTER_SETS_H
#define C_RECORD_FILTER_SETS_H

#include "CPrefsSetList.h"

class CRecordFilterSet;

class CRecordFilterSets : public CPrefsSetList {
 public:
  CRecordFilterSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createRecordFilterSets(CVelmoraSession* session, int childReference, CRecordFilterSets** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name gives the default set, else a new default pack.
  virtual int getSet(const CXString& name, CRecordFilterSet** set);
  // The set object of the server's default set, with one reference; 0 (no
  // error) when there is none.
  virtual int getDefaultSet(CRecordFilterSet** set);
};

#endif  // C_RECORD_FILTER_SETS_H
