// One workspace set (CWorkspaceSet.h).

#include "CWorkspaceSet.h"

#include <new>

#include "FourCharCode.h"

CWorkspaceSet::CWorkspaceSet() : CObjectHeap("WorkspaceSet"), CPrefsSet("WorkspaceSet") {}

int CWorkspaceSet::createWorkspaceSet(CVelmoraSession* session, int childReference, IPack* set, int serverSet,
                                      CWorkspaceSet** out) {
  CWorkspaceSet* made = nullptr;
  if (!handOutInitialized(new (std::nothrow) CWorkspaceSet, &made, session, childReference, set)) return 0;
  made->m_serverSet = serverSet ? 1 : 0;
  *out = made;
  return 1;
}

int CWorkspaceSet::getIsDefaultWorkspace(int* isDefault) {
  int stored = 0;
  getBoolItem(pack(), "IUDW"_4cc, &stored);
  *isDefault = stored != 0 ? 1 : 0;
  return 1;
}

int CWorkspaceSet::getLayoutPack(IPack** layout) { return getPackItem(pack(), "Layo"_4cc, layout); }
