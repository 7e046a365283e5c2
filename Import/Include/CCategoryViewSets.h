// CCategoryViewSets: the category view sets of a session's user (set-list
// key 'CTVW', names compared ignoring case; CPrefsSetList.h). A set
// describes the view of the table "Categories"; views of other tables are
// entries of its 'SubT' list, named by 'TNam'.

#ifndef C_CATEGORY_VIEW_SETS_H
#define C_CATEGORY_VIEW_SETS_H

#include "CPrefsSetList.h"

class CCategoryViewSet;

class CCategoryViewSets : public CPrefsSetList {
 public:
  CCategoryViewSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createCategoryViewSets(CVelmoraSession* session, int childReference, CCategoryViewSets** out);

  // The view object of `tableName` (empty: "Categories") in the named set
  // (error 33087 when there is none; an empty name gives a new default
  // pack), with one reference; with a null `set` only whether there is one.
  // A table the set has no view of gets a new default view, matched
  // exactly.
  virtual int getSet(const CXString& name, const CXString& tableName, CCategoryViewSet** set);
  // The base content with 'BKCL' grey (0x808080) and an empty field list
  // 'FUID', whatever the table.
  int createDefaultSetPack(const CXString& tableName, IPack** out);
  using CPrefsSetList::createDefaultSetPack;
};

#endif  // C_CATEGORY_VIEW_SETS_H
