// A module's options over its owner's list (CModuleOptionsList.h).

#include "CModuleOptionsList.h"

#include <new>

#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr char kTypeName[] = "ModuleOptionsList";

}  // namespace

CModuleOptionsList::CModuleOptionsList() : CObjectHeap(kTypeName), CSettingList(kTypeName) {}

int CModuleOptionsList::createOptionsList(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                          IPack* list, CModuleOptionsList** out) {
  auto* const made = new (std::nothrow) CModuleOptionsList;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(session, childReference, moduleID, list)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

int CModuleOptionsList::initialize(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                   IPack* list) {
  CInterfacePtr<IPack> held(list);
  return CBasePrefs::initialize(session, childReference) && (held || createListPack(&held)) && setIPack(held) &&
         setModuleID(moduleID);
}
