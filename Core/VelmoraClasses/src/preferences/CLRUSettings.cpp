// The recently used settings of a module (CLRUSettings.h). Initialising and
// saving run with errors silenced: a user without an entry or a store that
// refuses is no error of the caller's.

#include "CLRUSettings.h"

#include <new>

#include "FourCharCode.h"
#include "IOptionsMgr.h"
#include "uerErrors.h"

namespace {

constexpr char kTypeName[] = "LastRecentlyUsedSettings";
constexpr unsigned kRecentlyUsed = "MLRU"_4cc;
constexpr unsigned kModuleIdentifier = "UID "_4cc;
constexpr unsigned kModuleType = "MTyp"_4cc;
constexpr unsigned kSettings = "LRUs"_4cc;

// The index of the first entry of `mlru` for `moduleID` (ignoring case);
// entries whose module cannot be read are passed over. 0 when an entry
// cannot be fetched.
int findModule(IPack* mlru, const CXString& moduleID, int* found, unsigned* index) {
  unsigned count = 0;
  *found = 0;
  if (comFailed(mlru->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    CXString id;
    if (comFailed(mlru->getIndPack(i, &entry))) return 0;
    if (comFailed(entry->getString(kModuleIdentifier, &id)) || !id.equals(moduleID, kStringCompareIgnoreCase))
      continue;
    *found = 1;
    *index = i;
    return 1;
  }
  return 1;
}

}  // namespace

CLRUSettings::CLRUSettings() : CObjectHeap(kTypeName), CSettingList(kTypeName) {}

CLRUSettings::~CLRUSettings() { reset(); }

int CLRUSettings::createSettings(CVelmoraSession* session, int childReference, const CXString& moduleID,
                                 CLRUSettings** out) {
  return handOutInitialized(new (std::nothrow) CLRUSettings, out, session, childReference, moduleID);
}

int CLRUSettings::initialize(CVelmoraSession* session, int childReference, const CXString& moduleID) {
  CuerSilentScope silent;
  if (!CBasePrefs::initialize(session, childReference) || !setModuleID(moduleID)) return 0;
  CInterfacePtr<IPack> user;
  CInterfacePtr<IPack> mlru;
  CInterfacePtr<IPack> list;
  int hasList = 0;
  getUserPack(0, &user);
  if (!user || comFailed(user->hasKey(kRecentlyUsed, &hasList))) {
    if (!createListPack(&mlru)) return 0;
  } else if (hasList) {
    if (comFailed(user->getPack(kRecentlyUsed, &mlru))) return 0;
  } else if (!createListPack(&mlru) || comFailed(user->putPack(kRecentlyUsed, mlru))) {
    return 0;
  }
  return moduleList(mlru, &list) && setIPack(list);
}

int CLRUSettings::moduleList(IPack* mlru, IPack** list) {
  int found = 0;
  unsigned index = 0;
  if (!findModule(mlru, *moduleID(), &found, &index)) return 0;
  if (found) {
    CInterfacePtr<IPack> entry;
    return !comFailed(mlru->getIndPack(index, &entry)) && !comFailed(entry->getPack(kSettings, list));
  }
  CInterfacePtr<IPack> settings;
  CInterfacePtr<IPack> entry;
  if (!createListPack(&settings) || !createRecPack(&entry) ||
      comFailed(entry->putString(kModuleIdentifier, *moduleID())) || comFailed(entry->putPack(kSettings, settings)) ||
      comFailed(mlru->appendPack(entry))) {
    return 0;
  }
  *list = settings.detach();
  return 1;
}

// The user's 'MLRU' (a new one when the entry has none) with the module's
// old entry removed and a new one, holding this list, appended last.
int CLRUSettings::rewrittenList(IPack* user, IPack** list) {
  CInterfacePtr<IPack> mlru;
  CInterfacePtr<IPack> entry;
  int hasList = 0;
  int found = 0;
  unsigned index = 0;
  if (comFailed(user->hasKey(kRecentlyUsed, &hasList))) return 0;
  if (!hasList) {
    if (!createListPack(&mlru)) return 0;
  } else if (comFailed(user->getPack(kRecentlyUsed, &mlru)) || !findModule(mlru, *moduleID(), &found, &index) ||
             (found && comFailed(mlru->deleteIndItem(index)))) {
    return 0;
  }
  if (!createRecPack(&entry) || comFailed(entry->putString(kModuleIdentifier, *moduleID())) ||
      comFailed(entry->putLong(kModuleType, int(moduleType()))) || comFailed(entry->putPack(kSettings, pack())) ||
      comFailed(mlru->appendPack(entry)) || comFailed(user->putPack(kRecentlyUsed, mlru))) {
    return 0;
  }
  *list = mlru.detach();
  return 1;
}

int CLRUSettings::save() {
  CuerSilentScope silent;
  if (!isModified() || !moduleID()) return 1;
  CInterfacePtr<IPack> user;
  CInterfacePtr<IPack> mlru;
  CInterfacePtr<IOptionsMgr> store;
  const int saved = getUserPack(1, &user) && rewrittenList(user, &mlru) &&
                    getOptionsMgr(peekVelmoraSession(), &store) && !comFailed(store->saveUserLRUs(mlru)) &&
                    setUserPack(user);
  // A failed save is not retried: the next change saves again.
  clearModified();
  return saved;
}

void CLRUSettings::reset_locked() {
  if (isModified()) save();
  CSettingList::reset_locked();
}
