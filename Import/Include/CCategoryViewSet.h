// CCategoryViewSet: one category view set, a named set of the list 'CTVW'
// (CCategoryViewSets.h). It comes with the views; until then its factory
// makes no object and fails as not implemented (error 0x80000001).

#ifndef C_CATEGORY_VIEW_SET_H
#define C_CATEGORY_VIEW_SET_H

#include "CPrefsSet.h"

class CCategoryViewSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0.
  static int createCategoryViewSet(CVelmoraSession* session, int childReference, IPack* set, CCategoryViewSet** out);
};

#endif  // C_CATEGORY_VIEW_SET_H
