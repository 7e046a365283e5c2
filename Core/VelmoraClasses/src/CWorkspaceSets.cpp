// The workspace sets (CWorkspaceSets.h).

#include "CWorkspaceSets.h"

#include <new>

#include "CWorkspaceSet.h"
#include "FourCharCode.h"

// Finds a workspace set by name: getSet first gets the pack stored under that name, then builds
// the set object from it with this object's session and reference.
CWorkspaceSets::CWorkspaceSets() : CObjectHeap("WorkspaceSets"), CPrefsSetList("WorkspaceSets") {}

int CWorkspaceSets::createWorkspaceSets(CVelmoraSession* session, int childReference, CWorkspaceSets** out) {
  // The nothrow form yields null when memory runs out, so handOutInitialized is handed a null
  // object then instead of an exception passing through.
  return handOutInitialized(new (std::nothrow) CWorkspaceSets, out, session, childReference, "WrkS"_4cc, 1);
}

int CWorkspaceSets::getSet(const CXString& name, CWorkspaceSet** set) {
  CInterfacePtr<IPack> pack;
  int server = 0;
  // The order matters: pack and server are filled before createWorkspaceSet reads them. With a
  // null set, the answer just says whether the pack could be had.
  return getPackForSet(name, kEmptyNameNewDefault, &pack, &server) &&
         (!set || CWorkspaceSet::createWorkspaceSet(peekVelmoraSession(), childReference(), pack, server, set));
}
