// A module's options over its owner's list (CModuleOptionsList.h).

#include "CModuleOptionsList.h"

#include <new>

namespace {

// Makes a setting list over a pack that the caller supplies and ties it to a module ID.
constexpr char kTypeName[] = "ModuleOptionsList";

}  // namespace

CModuleOptionsList::CModuleOptionsList() : CObjectHeap(kTypeName), CSettingList(kTypeName) {}

int CModuleOptionsList::createOptionsList(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                          IPack* list, CModuleOptionsList** out) {
  return handOutInitialized(new (std::nothrow) CModuleOptionsList, out, session, childReference, moduleID, list);
}

int CModuleOptionsList::initialize(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                   IPack* list) {
  CInterfacePtr<IPack> held(list);
  // setIPack needs a pack, so a null `list` is first replaced with a new empty one, which is not
  // linked to any owner here.
  return CBasePrefs::initialize(session, childReference) && (held || createListPack(&held)) && setIPack(held) &&
         setModuleID(moduleID);
}
