// CRecordFilterSet: one record filter set, a named set of the list 'RecF'
// (CRecordFilterSets.h): a filter that follows an asset relation ('Rela')
// from the found records towards a target table ('TabN'), in a direction
// ('Dir ') and scope ('Scop'), restricted by asset types ('Rstr', 'RMod',
// 'RTyp' with one 'UID ' per element) and narrowed by a query ('UQue',
// 'Quer').
//
// Every reader has a default, gives it when its key is missing or cannot
// be read, and returns 1. No error is recorded.

#ifndef C_RECORD_FILTER_SET_H
#define C_RECORD_FILTER_SET_H

#include "CPrefsSet.h"
#include "CStdSet.h"

class CRecordFilterSet : public CPrefsSet {
 public:
  // 0: from the found assets towards those they contain; any other value:
  // towards their containers.
  enum tDirection : int { kTowardsContained = 0, kTowardsContainers = 1 };
  // 0: one step along the relation; other values follow it further.
  enum tScope : int { kOneStep = 0 };
  // -1: no restriction by asset type; 0: only the listed types; any other
  // value: only other types.
  enum tTypeRestrictionMode : int { kNoTypeRestriction = -1, kOnlyListedTypes = 0, kOnlyOtherTypes = 1 };

  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated).
  static int createRecordFilterSet(CVelmoraSession* session, int childReference, IPack* set, CRecordFilterSet** out);

  // 'Rela', ID_AssetRelationContains.
  int getAssetRelationID(_GUID* relation);
  // 'TabN', empty.
  int getTargetTableName(CXString* name);
  // 'Dir ' and 'Scop', 0.
  int getDirection(tDirection* direction);
  int getScope(tScope* scope);
  // 'RMod' when 'Rstr' is non-zero, else (and when 'RMod' is missing)
  // kNoTypeRestriction.
  int getTypeRestrictionMode(tTypeRestrictionMode* mode);
  // The asset types of 'RTyp' in order, the set emptied first; elements
  // without 'UID ' are passed over, and the first that cannot be read ends
  // the list.
  int getTypeRestrictions(CStdSet<_GUID>* types);
  // `use` 1 and the text 'Quer' only when 'UQue' is 1 and 'Quer' reads;
  // else `use` 0 and `query` untouched.
  int getQueryString(int* use, CXString* query);

  // Orders record filter sets (arguments point to CRecordFilterSet*) by
  // their relation: has variant, has alternate, contains, references, sub
  // table contents, is selected, matches one, matches all assigned
  // categories, then any other relation by its bytes; then by direction
  // and by scope. -1, 0 or 1, for qsort.
  static int compareRecordFilters(const void* a, const void* b);

 private:
  CRecordFilterSet();
};

#endif  // C_RECORD_FILTER_SET_H
