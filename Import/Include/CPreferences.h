// CPreferences: a session's view of its user's preferences, made by the
// session (CVelmoraSession::getPreferences) once its options tree is
// cached. It comes with the preferences; until then binding it to a
// session and each operation declared here fail as not implemented (error
// 0x80000001).

#ifndef C_PREFERENCES_H
#define C_PREFERENCES_H

#include "CObjectHeap.h"
#include "CStdSet.h"

class CApplicationPreferences;
class CAssetHandlingSets;
class CNamedSets;
class CVelmoraSession;
class CXString;

class CPreferences : public virtual CObjectHeap {
 public:
  CPreferences();

  // Binds to the session, with a child reference when `childReference` is
  // non-zero, else an ordinary one: 1, or 0.
  int initialize(CVelmoraSession* session, int childReference);
  // The names of the sets of the list `kind` (a four-character code); with
  // both flags 1 the server sets and the user sets: 1, or 0.
  int getSetNames(unsigned kind, int serverSets, int userSets, CStdSet<CXString>* names);
  // The named-set list of the set-list key, with a reference.
  int getNamedSets(unsigned setListKey, CNamedSets** sets);
  // Each hands out a new object with one reference: 1, or 0.
  int getApplicationPreferences(CApplicationPreferences** preferences);
  int getAssetHandlingSets(CAssetHandlingSets** sets);
  int getVelmoraSession(CVelmoraSession** session);

  // Lets go of the session.
  void reset() override;
};

#endif  // C_PREFERENCES_H
