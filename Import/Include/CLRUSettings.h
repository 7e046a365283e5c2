// CLRUSettings: the recently used settings of one module for the session's
// user, a setting list (CSettingList.h) kept in the user's entry under
// 'MLRU': one record per module {'UID ': module ID, matched ignoring case;
// 'MTyp': module type; 'LRUs': the setting list}. Changes are saved through
// the options store when the object is saved, reset or released. Nothing
// here records an error but a failed allocation (1000).

#ifndef C_LRU_SETTINGS_H
#define C_LRU_SETTINGS_H

#include "CSettingList.h"

class CLRUSettings : public CSettingList {
 public:
  // The settings of `moduleID`, with one reference; nothing when they
  // cannot be initialised.
  static int createSettings(CVelmoraSession* session, int childReference, const CXString& moduleID,
                            CLRUSettings** out);

  ~CLRUSettings() override;

  // Binds to the session and takes the module's list from the user's
  // 'MLRU', adding an entry for the module when it has none (to a new
  // 'MLRU' when the user has no entry).
  int initialize(CVelmoraSession* session, int childReference, const CXString& moduleID);
  // When changed: hands the store the user's 'MLRU' with the module's entry
  // rewritten last, then stores the user entry into the cached tree. The
  // changed state is cleared whatever the outcome.
  int save() override;
  // Saves changes first (reset and the destructor run it under the lock).
  void reset_locked() override;

 private:
  CLRUSettings();

  // The module's 'LRUs' in `mlru`, or a new one in an entry appended for
  // the module.
  int moduleList(IPack* mlru, IPack** list);
  int rewrittenList(IPack* user, IPack** list);
};

#endif  // C_LRU_SETTINGS_H
