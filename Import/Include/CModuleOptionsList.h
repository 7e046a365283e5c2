// CModuleOptionsList: a module's options over a list pack that its owner
// supplies (such as the options list of a module's preferences), read and
// written as a setting list (CSettingList.h). It changes the owner's pack
// in place and is never saved by itself.

#ifndef C_MODULE_OPTIONS_LIST_H
#define C_MODULE_OPTIONS_LIST_H

#include "CSettingList.h"

class CModuleOptionsList : public CSettingList {
 public:
  // A new list of `moduleID`'s options over `list` (a new empty list when
  // null), with one reference; nothing when it cannot be initialised (error
  // 1000 when it cannot be allocated).
  static int createOptionsList(CVelmoraSession* session, int childReference, const CXString& moduleID, IPack* list,
                               CModuleOptionsList** out);

  // Binds to the session (CBasePrefs::initialize) and holds the list.
  int initialize(CVelmoraSession* session, int childReference, const CXString& moduleID, IPack* list);

 private:
  CModuleOptionsList();
};

#endif  // C_MODULE_OPTIONS_LIST_H
