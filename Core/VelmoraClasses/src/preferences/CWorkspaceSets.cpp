// The workspace sets (CWorkspaceSets.h).

#include "CWorkspaceSets.h"

#include <new>

#include "CWorkspaceSet.h"
#include "FourCharCode.h"

CWorkspaceSets::CWorkspaceSets() : CObjectHeap("WorkspaceSets"), CPrefsSetList("WorkspaceSets") {}

int CWorkspaceSets::createWorkspaceSets(CVelmoraSession* session, int childReference, CWorkspaceSets** out) {
  return handOutInitialized(new (std::nothrow) CWorkspaceSets, out, session, childReference, "WrkS"_4cc, 1);
}

int CWorkspaceSets::getSet(const CXString& name, CWorkspaceSet** set) {
  CInterfacePtr<IPack> pack;
  int server = 0;
  return getPackForSet(name, kEmptyNameNewDefault, &pack, &server) &&
         (!set || CWorkspaceSet::createWorkspaceSet(peekVelmoraSession(), childReference(), pack, server, set));
}

int CWorkspaceSets::getUserDefaultWorkspaceLayout(CXString* name) {
  unsigned count = 0;
  if (!countSets(&count, 1, 0)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> pack;
    CInterfacePtr<CWorkspaceSet> set;
    int isDefault = 0;
    if (!getIndSetPack(i, &pack, nullptr) ||
        !CWorkspaceSet::createWorkspaceSet(peekVelmoraSession(), childReference(), pack, 0, &set) ||
        !set->getIsDefaultWorkspace(&isDefault)) {
      return 0;
    }
    if (isDefault) return set->getSetName(name);
  }
  return 0;
}
