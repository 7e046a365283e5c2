// CWorkspaceSets: the workspace sets of a session's user (set-list key
// 'WrkS', names compared ignoring case; CPrefsSetList.h).

#ifndef C_WORKSPACE_SETS_H
#define C_WORKSPACE_SETS_H

#include "CPrefsSetList.h"

class CWorkspaceSet;

class CWorkspaceSets : public CPrefsSetList {
 public:
  CWorkspaceSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createWorkspaceSets(CVelmoraSession* session, int childReference, CWorkspaceSets** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name gives a new default pack. The set object learns whether it is a
  // server set.
  int getSet(const CXString& name, CWorkspaceSet** set);
  // The name of the first of the user's own sets (the server's are not
  // asked) that is the default workspace; fails when none is, or a set
  // cannot be read.
  int getUserDefaultWorkspaceLayout(CXString* name);
};

#endif  // C_WORKSPACE_SETS_H
