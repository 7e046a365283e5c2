// CPrefsFieldList: the field list of a view, a category view set or a
// metadata template: a list pack of field definition packs
// (CPrefsFieldDef.h) in display order. The definitions it hands out read the
// list's own packs and are bound like the list.
//
// Operations return 1 on success and 0 on failure, recording no error;
// objects handed out carry one reference.

#ifndef C_PREFS_FIELD_LIST_H
#define C_PREFS_FIELD_LIST_H

#include "CBasePrefs.h"
#include "OrvanGUID.h"

class CPrefsFieldDef;

class CPrefsFieldList : public CBasePrefs {
 public:
  // A new list over `listPack` with one reference; error 1000 when it
  // cannot be allocated.
  static int createFieldList(CVelmoraSession* session, int childReference, IPack* listPack, CPrefsFieldList** out);

  virtual int countFields(unsigned* count);
  // The definition at `index`; fails for an element without 'GUID'.
  virtual int getPrefsIndFieldDefinition(unsigned index, CPrefsFieldDef** out);
  // The first element whose 'GUID' text equals the field's braced text, or
  // `fieldID`, ignoring case. Elements without 'GUID' are passed over; an
  // element that cannot be read ends the search.
  virtual int getPrefsFieldDefinition(const _GUID& fieldID, CPrefsFieldDef** out);
  virtual int getPrefsFieldDefinition(const CXString& fieldID, CPrefsFieldDef** out);

  // Binds to `session` and holds `listPack` (not null).
  int initialize(CVelmoraSession* session, int childReference, IPack* listPack);

 private:
  CPrefsFieldList();

  int handOutDefinition(IPack* fieldPack, CPrefsFieldDef** out);
};

#endif  // C_PREFS_FIELD_LIST_H
