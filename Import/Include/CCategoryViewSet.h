// CCategoryViewSet: one category view set, a named set of the list 'CTVW'
// (CCategoryViewSets.h): how a client shows categories: the field list
// 'FUID', background colour 'BKCL', font 'UNXF', record counts, sorting,
// languages and which master categories to show.
//
// Operations return 1 on success and 0 on failure, recording no error;
// objects and packs handed out carry one reference. Readers with a default
// never fail; the others fail when their key is missing.

#ifndef C_CATEGORY_VIEW_SET_H
#define C_CATEGORY_VIEW_SET_H

#include "CPrefsSet.h"
#include "CStdSet.h"

class CPrefsFieldList;

class CCategoryViewSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated).
  static int createCategoryViewSet(CVelmoraSession* session, int childReference, IPack* set, CCategoryViewSet** out);

  // 'FUID'.
  virtual int getFieldList(CPrefsFieldList** out);
  // 'BKCL'.
  virtual int getBackgroundColor(unsigned* color);
  // 'FNam', 'FSiz' and 'FCol' of the font pack.
  virtual int getFontName(CXString* name);
  virtual int getFontSize(unsigned* size);
  virtual int getFontColor(unsigned* color);
  // The field 'SFID' by which categories sort (g_fidCategoryName), and
  // whether downwards ('SFDr' 1; else 0).
  virtual int getSortingSettings(_GUID* field, int* descending);

  // The font pack 'UNXF'.
  int getFontPack(IPack** font);
  // 'CouR' as stored.
  int getDisplayAssignedRecordCount(int* display);
  // 'DynL' as a flag, 0.
  int getDynamicLanguageFieldValues(int* dynamic);
  // 'ASwC' as stored (0) and the master category 'ASMC' (empty); either
  // may be null.
  int getSwitchAutomaticallyToThisSetWhenActivated(int* flag, CXString* masterCategory);
  // 'ShwL' (0), 'UseL' (0) and 'LaID' (1), each as stored: missing keys are
  // passed over, and the first that cannot be read ends the reading.
  int getLanguageSettings(int* showLanguages, int* useLanguage, unsigned* languageID);
  // 'AdvT' as stored, 1.
  int getAdvancedMode(int* advanced);
  // 'RMaC' as stored (0), and the names of the master categories to show:
  // the string items of 'RMCL' (items of other types are passed over).
  // Either may be null.
  int getShowOnlyTheFollowingMasterCategories(int* restrict, CStdSet<CXString>* names);

 private:
  CCategoryViewSet();

  // The integer `key` of the set, else `fallback`.
  int valueOr(unsigned key, int fallback);
};

#endif  // C_CATEGORY_VIEW_SET_H
