// CWorkspaceSet: one workspace set, a named set of the list 'WrkS'
// (CWorkspaceSets.h). It comes with the workspaces; until then its factory
// makes no object and fails as not implemented (error 0x80000001).

#ifndef C_WORKSPACE_SET_H
#define C_WORKSPACE_SET_H

#include "CPrefsSet.h"

class CWorkspaceSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0. `serverSet`
  // says whether it is a server set.
  static int createWorkspaceSet(CVelmoraSession* session, int childReference, IPack* set, int serverSet,
                                CWorkspaceSet** out);
};

#endif  // C_WORKSPACE_SET_H
