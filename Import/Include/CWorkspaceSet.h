// CWorkspaceSet: one workspace set, a named set of the list 'WrkS'
// (CWorkspaceSets.h): a saved window layout ('Layo', handed out unread)
// and whether it is the default workspace ('IUDW').

#ifndef C_WORKSPACE_SET_H
#define C_WORKSPACE_SET_H

#include "CPrefsSet.h"

class CWorkspaceSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated). `serverSet` says whether it is a server
  // set.
  static int createWorkspaceSet(CVelmoraSession* session, int childReference, IPack* set, int serverSet,
                                CWorkspaceSet** out);

  // 'IUDW', 0 when missing; returns 1.
  int getIsDefaultWorkspace(int* isDefault);
  // 'Layo'; fails when missing.
  int getLayoutPack(IPack** layout);

  // 1 for a set of the server's list, 0 for the user's own.
  int isServerSet() const { return m_serverSet; }

 private:
  CWorkspaceSet();

  int m_serverSet = 0;
};

#endif  // C_WORKSPACE_SET_H
