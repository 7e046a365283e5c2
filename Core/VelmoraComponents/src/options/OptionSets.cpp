// Finding and merging sets in set lists (OptionSets.h), and the store's
// operations on whole sets and its merges of a pack or a folder of shared
// sets into the server's shared sets (OptionsMgr.h).

#include "options/OptionSets.h"

#include <cstdio>

#include "CCollectionSet.h"
#include "CCthLockGuard.h"
#include "CUtils.h"
#include "CInterfacePtr.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IUserContext.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/OptionPackMigration.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "scSessionContext.h"

namespace {

constexpr u32 kModulePreferencesKey = "MoPr"_4cc;
constexpr u32 kSharedSetsKey = "SSET"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kUsersKey = "USRS"_4cc;
constexpr u32 kCollectionsKey = "Cols"_4cc;
// The masks of the set permissions.
constexpr unsigned kModifyShared = 2;
constexpr unsigned kCreateShared = 4;
constexpr unsigned kDeleteShared = 8;
constexpr unsigned kManageOwn = 0x20;

// Whether `context` may use the set as `mask` says; error 27 when not.
int requireSetPermission(IUserContext* context, u32 setType, const CXString& name, unsigned mask) {
  int allowed = 0;
  if (!COptionsMgr::hasUserSetPermission(context, setType, name, mask, &allowed)) return 0;
  CXString refused = name;
  return allowed || uerNoErrorParam(kgdbErrNoPermission, &refused);
}

// A copied or new set is never the default and never expires.
int makeFreshSet(IPack* set, const CXString& name) {
  int hasExpiry = 0;
  return succeeded(set->putString(kSetNameKey, name)) && succeeded(set->putLong(kDefaultSetKey, 0)) &&
         succeeded(set->hasKey(kExpiryDateKey, &hasExpiry)) &&
         (!hasExpiry || succeeded(set->deleteItem(kExpiryDateKey)));
}

// The list of `setType` of the bundle, or a new empty one.
int listOfType(IPack* setsPack, u32 setType, IPack** out) {
  int has = 0;
  return succeeded(setsPack->hasKey(setType, &has)) &&
         succeeded(has ? setsPack->getPack(setType, out) : createListPackInstance(out));
}

// The set's default flag; 0 when it has none or one that is not a 4-byte
// Long.
int defaultFlagOf(IPack* set) {
  unsigned type = 0;
  unsigned size = 0;
  int flag = 0;
  int has = 0;
  if (!succeeded(set->hasKey(kDefaultSetKey, &has)) || !has ||
      !succeeded(set->getItemInfo(kDefaultSetKey, &type, &size)) || type != kLongType || size != 4 ||
      !succeeded(set->getLong(kDefaultSetKey, &flag))) {
    return 0;
  }
  return flag;
}

int listHasDefault(IPack* list, int* has) {
  *has = 0;
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count && !*has; ++i) {
    CInterfacePtr<IPack> set;
    if (!succeeded(list->getIndPack(i, &set))) return 0;
    *has = defaultFlagOf(set) != 0;
  }
  return 1;
}

// The first of "<name> 1", "<name> 2", ... that `list` does not hold.
int freeNumberedName(IPack* list, u32 key, const CXString& name, CXString* free) {
  for (unsigned number = 1;; ++number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %u", number);
    const CXString candidate = name + suffix;
    int found = 0;
    if (!findSetInList(list, key, candidate, &found, nullptr, nullptr)) return 0;
    if (!found) {
      *free = candidate;
      return 1;
    }
  }
}

// The incoming `set` for the stored set at `index` of `target`, by `mode`.
int mergeDuplicate(IPack* target, IPack* set, u32 key, const CXString& name, unsigned index,
                   tHandleDuplicatesMode mode, int* changed) {
  if (mode == kReplaceStoredSet) {
    CInterfacePtr<IPack> stored;
    if (!succeeded(target->getIndPack(index, &stored)) || !succeeded(set->putLong(kDefaultSetKey, defaultFlagOf(stored))) ||
        !succeeded(target->deleteIndItem(index)) || !succeeded(target->insertPack(index, set))) {
      return 0;
    }
  } else if (mode == kKeepBothSets) {
    CXString free;
    if (!freeNumberedName(target, key, name, &free) || !succeeded(set->putString(key, free)) ||
        !succeeded(set->putLong(kDefaultSetKey, 0)) || !succeeded(target->appendPack(set))) {
      return 0;
    }
  } else {
    return 1;
  }
  *changed = 1;
  return 1;
}

}  // namespace

int checkSetNameIsNotEmpty(const CXString& name) {
  const std::string text = name.getUTF8String();
  return text.find_first_not_of(" \t") != std::string::npos || uerNoError(kgdbErrInvalidArgument);
}

u32 setNameKeyOf(u32 setType) { return setType == kModulePreferencesKey ? kModulePreferenceKey : kSetNameKey; }

int readSetName(IPack* set, u32 key, int* has, CXString* name) {
  *has = 0;
  if (!succeeded(set->hasKey(key, has))) return 0;
  return !*has || succeeded(set->getString(key, name));
}

int findSetInList(IPack* list, u32 key, const CXString& name, int* found, IPack** out, unsigned* index) {
  *found = 0;
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString setName;
    int has = 0;
    if (!succeeded(list->getIndPack(i, &set)) || !readSetName(set, key, &has, &setName)) return 0;
    if (has && setName.compareTo(name, kStringCompareExact) == 0) {
      *found = 1;
      if (index) *index = i;
      if (out) *out = set.detach();
      return 1;
    }
  }
  return 1;
}

int findSet(IPack* setsPack, u32 setType, const CXString& name, int* found, IPack** out) {
  *found = 0;
  int has = 0;
  CInterfacePtr<IPack> list;
  if (!succeeded(setsPack->hasKey(setType, &has))) return 0;
  return !has || (succeeded(setsPack->getPack(setType, &list)) &&
                  findSetInList(list, setNameKeyOf(setType), name, found, out, nullptr));
}

int mergeList(IPack* source, IPack* target, u32 matchKey, tHandleDuplicatesMode mode, int* changed) {
  *changed = 0;
  bool defaultSeen = false;
  unsigned count = 0;
  if (!succeeded(source->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString name;
    int has = 0;
    int found = 0;
    unsigned index = 0;
    if (!succeeded(source->getIndPack(i, &set)) || !readSetName(set, matchKey, &has, &name)) return 0;
    if (!has) continue;
    if (!findSetInList(target, matchKey, name, &found, nullptr, &index)) return 0;
    if (found) {
      if (!mergeDuplicate(target, set, matchKey, name, index, mode, changed)) return 0;
      continue;
    }
    int keepDefault = 0;
    if (!defaultSeen && defaultFlagOf(set) != 0) {
      int targetHasDefault = 0;
      if (!listHasDefault(target, &targetHasDefault)) return 0;
      keepDefault = !targetHasDefault;
      defaultSeen = true;
    }
    if ((!keepDefault && defaultFlagOf(set) != 0 && !succeeded(set->putLong(kDefaultSetKey, 0))) ||
        !succeeded(target->appendPack(set))) {
      return 0;
    }
    *changed = 1;
  }
  return 1;
}

// ---- Merging shared sets

int COptionsMgr::mergeSharedSetsFromPack(IPack* sets, tHandleDuplicatesMode mode) {
  {
    const CGlobalLock global(true);
    if (!global.held() || !mergeSharedSetsFromPackLocal(sets, mode)) return 0;
  }
  return m_listeners.firePreferencesChanged(CXString("/SSET"), nullptr);
}

int COptionsMgr::mergeSharedSetsFromPath(const CXString& path, tHandleDuplicatesMode mode) {
  {
    const CGlobalLock global(true);
    CInterfacePtr<IFileRef> folder;
    CInterfacePtr<IPack> sets;
    int exists = 0;
    if (!global.held() || !loadSharedSets() || !folderRef(path.getUTF8String(), &folder) ||
        !succeeded(folder->fileExists(&exists))) {
      return 0;
    }
    CXString missing = path;
    if (!exists) return uerNoErrorParam(kgdbErrInvalidArgument, &missing);
    if (!succeeded(createRecPackInstance(&sets)) || !readAnySets(folder, sets, false, false, false) ||
        !mergeSharedSetsFromPackLocal(sets, mode)) {
      return 0;
    }
  }
  return m_listeners.firePreferencesChanged(CXString("/SSET"), nullptr);
}

int COptionsMgr::mergeSharedSetsFromPackLocal(IPack* sets, tHandleDuplicatesMode mode) {
  if (!sets) return uerNoError(kgdbErrInvalidArgument);
  if (!loadSharedSets()) return 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IPack> shared;
  int has = 0;
  if (!succeeded(m_rootPack->hasKey(kSharedSetsKey, &has)) ||
      !succeeded(has ? m_rootPack->getPack(kSharedSetsKey, &shared) : createRecPackInstance(&shared))) {
    return 0;
  }
  bool anyChanged = false;
  for (const tSupportedSet& row : g_supportedSets) {
    if (row.code == kModulePreferencesKey) continue;
    CInterfacePtr<IPack> incoming;
    CInterfacePtr<IPack> stored;
    unsigned count = 0;
    int changed = 0;
    if (!succeeded(sets->hasKey(row.code, &has))) return 0;
    if (!has) continue;
    if (!succeeded(sets->getPack(row.code, &incoming)) || !migrateOptionsPack(row.code, incoming, nullptr) ||
        !succeeded(incoming->countItems(&count))) {
      return 0;
    }
    if (count == 0) continue;
    if (!succeeded(shared->hasKey(row.code, &has)) ||
        !succeeded(has ? shared->getPack(row.code, &stored) : createListPackInstance(&stored)) ||
        !mergeList(incoming, stored, kSetNameKey, mode, &changed)) {
      return 0;
    }
    if (!changed) continue;
    if (!checkExpirationDateList(stored, row.code)) return 0;
    // The list is written at once, so a failure of a later type leaves the
    // files of the types merged before it current.
    if (!succeeded(shared->putPack(row.code, stored)) ||
        !saveSetsList(CXString(), stored, CXString(row.fileName), true, row.writtenWhenEmpty)) {
      return 0;
    }
    anyChanged = true;
  }
  return !anyChanged || succeeded(m_rootPack->putPack(kSharedSetsKey, shared));
}

// ---- Operations on whole sets

int COptionsMgr::findSetByName(IUserContext* context, const CXString& name, u32 setType, bool shared,
                               IPack** out) {
  CuerSilentScope silent;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked() || !loadSharedSets()) return 0;
  int found = 0;
  CInterfacePtr<IPack> users;
  if (shared) {
    unsigned count = 0;
    if (getUsersList(&users) && succeeded(users->countItems(&count))) {
      for (unsigned i = 0; i < count && !found; ++i) {
        CInterfacePtr<IPack> user;
        if (!succeeded(users->getIndPack(i, &user)) || !findSet(user, setType, name, &found, out)) return 0;
      }
    }
  } else {
    CXString uid;
    CInterfacePtr<IPack> user;
    if (scGetUserUID(context, &uid) && getUserPackByUserUID_locked(context, uid, nullptr, &user, nullptr) &&
        !findSet(user, setType, name, &found, out)) {
      return 0;
    }
  }
  CInterfacePtr<IPack> sharedSets;
  int hasShared = 0;
  if (!found && succeeded(m_rootPack->hasKey(kSharedSetsKey, &hasShared)) && hasShared &&
      succeeded(m_rootPack->getPack(kSharedSetsKey, &sharedSets)) &&
      !findSet(sharedSets, setType, name, &found, out)) {
    return 0;
  }
  return found;
}

int COptionsMgr::appendSetLocked(IUserContext* context, const CXString& callerUID, u32 setType, bool shared,
                                 IPack* set, IPack** list) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (!loadSharedSets()) return 0;
  CInterfacePtr<IPack> owner;
  CInterfacePtr<IPack> sets;
  unsigned index = 0;
  if (shared ? !listOfType(m_rootPack, kSharedSetsKey, &owner)
             : !getUserPackByUserUID_locked(context, callerUID, nullptr, &owner, &index)) {
    return 0;
  }
  if (!listOfType(owner, setType, &sets) || !succeeded(sets->appendPack(set)) ||
      !succeeded(owner->putPack(setType, sets))) {
    return 0;
  }
  if (!(shared ? succeeded(m_rootPack->putPack(kSharedSetsKey, owner)) : replaceUserLocked(owner, index))) return 0;
  *list = sets.detach();
  return 1;
}

int COptionsMgr::replaceUserLocked(IPack* user, unsigned index) {
  CInterfacePtr<IPack> users;
  return getUsersList(&users) && succeeded(users->deleteIndItem(index)) && succeeded(users->appendPack(user)) &&
         succeeded(m_rootPack->putPack(kUsersKey, users));
}

int COptionsMgr::copyUserSetLocal(IUserContext* context, u32 setType, const CXString& oldName,
                                  const CXString& newName, bool shared, bool checkPermissions) {
  if (checkPermissions && !requireSetPermission(context, setType, oldName, shared ? kCreateShared : kManageOwn)) {
    return 0;
  }
  const tSupportedSet* const row = findSupportedSet(setType);
  CXString callerUID;
  if (!row || !checkSetNameIsNotEmpty(newName) || !scGetUserUID(context, &callerUID)) return 0;
  CXString used = newName;
  if (findSetByName(context, newName, setType, shared, nullptr)) return uerNoErrorParam(kgdbErrNameInUse, &used);
  CInterfacePtr<IPack> copy;
  CInterfacePtr<IPack> list;
  if (!findSetByName(context, oldName, setType, shared, &copy) || !makeFreshSet(copy, newName) ||
      !appendSetLocked(context, callerUID, setType, shared, copy, &list)) {
    return 0;
  }
  // The copy stands in memory; its list reaches the disk now or with the
  // next write of it.
  saveSetsList(callerUID, list, CXString(row->fileName), shared, row->writtenWhenEmpty);
  return 1;
}

int COptionsMgr::newUserSetFromPackLocal(IUserContext* context, u32 setType, const CXString& name, bool shared,
                                         bool checkPermissions, IPack* set) {
  if (!set) return uerNoError(kgdbErrInvalidArgument);
  bool createChecked = checkPermissions;
  // A collection saved under a used name replaces the stored one with the
  // right to modify; an automatic one needs no right to be created.
  if (setType == kCollectionsKey && (checkPermissions || !context)) {
    int isAuto = 0;
    if (findSetByName(context, name, setType, shared, nullptr)) {
      int sharedOut = 0;
      if ((checkPermissions && !requireSetPermission(context, setType, name, shared ? kModifyShared : kManageOwn)) ||
          !deleteUserSetLocal(context, setType, name, false, &sharedOut)) {
        return 0;
      }
      createChecked = false;
    } else if (checkPermissions && CCollectionSet::getIsAutoCollection(set, &isAuto) && isAuto) {
      createChecked = false;
    }
  }
  if (createChecked && !requireSetPermission(context, setType, name, shared ? kCreateShared : kManageOwn)) return 0;
  const tSupportedSet* const row = findSupportedSet(setType);
  CXString callerUID;
  if (!checkSetNameIsNotEmpty(name) || !scGetUserUID(context, &callerUID) || !row) return 0;
  CXString used = name;
  if (findSetByName(context, name, setType, shared, nullptr)) return uerNoErrorParam(kgdbErrNameInUse, &used);
  CInterfacePtr<IPack> list;
  if (!makeFreshSet(set, name) || !appendSetLocked(context, callerUID, setType, shared, set, &list)) return 0;
  saveSetsList(callerUID, list, CXString(row->fileName), shared, row->writtenWhenEmpty);
  return 1;
}

int COptionsMgr::renameSet(IPack* setsPack, u32 setType, IUserContext* context, const CXString& oldName,
                           const CXString& newName, bool shared, bool checkPermissions, int* renamed) {
  *renamed = 0;
  if (checkPermissions && !requireSetPermission(context, setType, oldName, shared ? kModifyShared : kManageOwn)) {
    return 0;
  }
  const tSupportedSet* const row = findSupportedSet(setType);
  int has = 0;
  if (!row || !checkSetNameIsNotEmpty(newName) || !succeeded(setsPack->hasKey(setType, &has))) return 0;
  if (!has) return 1;
  CInterfacePtr<IPack> list;
  CInterfacePtr<IPack> set;
  int found = 0;
  unsigned index = 0;
  if (!succeeded(setsPack->getPack(setType, &list)) ||
      !findSetInList(list, kSetNameKey, oldName, &found, &set, &index)) {
    return 0;
  }
  if (!found) return 1;
  CXString ownerUID;
  if (!succeeded(list->deleteIndItem(index)) || !succeeded(set->putString(kSetNameKey, newName)) ||
      !succeeded(list->appendPack(set)) || !succeeded(setsPack->putPack(setType, list)) ||
      (!shared && !scGetUserUID(context, &ownerUID))) {
    return 0;
  }
  saveSetsList(ownerUID, list, CXString(row->fileName), shared, row->writtenWhenEmpty);
  *renamed = 1;
  return 1;
}

int COptionsMgr::deleteSet(IPack* setsPack, u32 setType, IUserContext* context, const CXString& name, bool shared,
                           bool checkPermissions, int* deleted) {
  *deleted = 0;
  const tSupportedSet* const row = findSupportedSet(setType);
  int has = 0;
  CInterfacePtr<IPack> list;
  CInterfacePtr<IPack> set;
  int found = 0;
  unsigned index = 0;
  if (!row || !succeeded(setsPack->hasKey(setType, &has))) return 0;
  if (has && (!succeeded(setsPack->getPack(setType, &list)) ||
              !findSetInList(list, kSetNameKey, name, &found, &set, &index))) {
    return 0;
  }
  // Automatic collections come and go with their queries: deleting one
  // needs no right.
  int isAuto = 0;
  const bool waived = setType == kCollectionsKey && found && CCollectionSet::getIsAutoCollection(set, &isAuto) && isAuto;
  if (checkPermissions && !waived &&
      !requireSetPermission(context, setType, name, shared ? kDeleteShared : kManageOwn)) {
    return 0;
  }
  if (!found) return 1;
  CXString ownerUID;
  if (!shared && !scGetUserUID(context, &ownerUID)) return 0;
  if (setType == kCollectionsKey) {
    CInterfacePtr<IFileRef> folder;
    if (!getOptionsFileRef(ownerUID, CXString(), shared, &folder) ||
        !CCollectionSet::deleteCollectionFileOnDisk(set, folder)) {
      return 0;
    }
  }
  if (!succeeded(list->deleteIndItem(index)) || !succeeded(setsPack->putPack(setType, list))) return 0;
  saveSetsList(ownerUID, list, CXString(row->fileName), shared, row->writtenWhenEmpty);
  *deleted = 1;
  return 1;
}

int COptionsMgr::changeSetLocal(IUserContext* context, u32 setType, const tSetChange& change, int* sharedOut) {
  *sharedOut = 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (!loadSharedSets()) return 0;
  CXString uid;
  CInterfacePtr<IPack> user;
  unsigned index = 0;
  int changed = 0;
  {
    // The caller's own sets come first; a refusal there leaves the shared
    // sets to try, its error recorded.
    CuerSilentScope silent;
    if (scGetUserUID(context, &uid) && getUserPackByUserUID_locked(context, uid, nullptr, &user, &index) &&
        change(user, false, &changed) && changed) {
      return replaceUserLocked(user, index);
    }
  }
  CInterfacePtr<IPack> shared;
  int hasShared = 0;
  if (!succeeded(m_rootPack->hasKey(kSharedSetsKey, &hasShared)) || !hasShared ||
      !succeeded(m_rootPack->getPack(kSharedSetsKey, &shared)) || !change(shared, true, &changed)) {
    return 0;
  }
  // A set found nowhere is not changed, and the change is not reported as
  // done, so that nothing else is renamed or deleted on its behalf.
  if (!changed) return uerNoError(kgdbErrInvalidArgument);
  *sharedOut = 1;
  return succeeded(m_rootPack->putPack(kSharedSetsKey, shared));
}

int COptionsMgr::renameUserSetLocal(IUserContext* context, u32 setType, const CXString& oldName,
                                    const CXString& newName, bool checkPermissions, int* sharedOut) {
  *sharedOut = 0;
  if (!findSupportedSet(setType) || !checkSetNameIsNotEmpty(newName)) return 0;
  CXString used = newName;
  if (findSetByName(context, newName, setType, false, nullptr)) return uerNoErrorParam(kgdbErrNameInUse, &used);
  return changeSetLocal(
      context, setType,
      [&](IPack* sets, bool shared, int* renamed) {
        return renameSet(sets, setType, context, oldName, newName, shared, checkPermissions, renamed);
      },
      sharedOut);
}

int COptionsMgr::deleteUserSetLocal(IUserContext* context, u32 setType, const CXString& name, bool checkPermissions,
                                    int* sharedOut) {
  *sharedOut = 0;
  if (!findSupportedSet(setType)) return 0;
  return changeSetLocal(
      context, setType,
      [&](IPack* sets, bool shared, int* deleted) {
        return deleteSet(sets, setType, context, name, shared, checkPermissions, deleted);
      },
      sharedOut);
}

int COptionsMgr::notifySetChanges(IUserContext* context, u32 setType, bool shared) {
  CXString path("/SSET/");
  if (!shared && !getUserContextOptionsPath(context, true, &path)) return 0;
  return m_listeners.firePreferencesChanged(path + CUtils::keyToString(setType), nullptr);
}

int COptionsMgr::copyUserSet(int setType, const CXString& oldName, const CXString& newName, int shared) {
  {
    const CGlobalLock global(true);
    if (!global.held() || !copyUserSetLocal(nullptr, u32(setType), oldName, newName, shared != 0, false)) return 0;
  }
  return notifySetChanges(nullptr, u32(setType), shared != 0);
}

int COptionsMgr::renameUserSet(int setType, const CXString& oldName, const CXString& newName) {
  int shared = 0;
  {
    const CGlobalLock global(true);
    if (!global.held() || !renameUserSetLocal(nullptr, u32(setType), oldName, newName, false, &shared)) return 0;
  }
  return notifySetChanges(nullptr, u32(setType), shared != 0);
}

int COptionsMgr::deleteUserSet(int setType, const CXString& name) {
  int shared = 0;
  {
    const CGlobalLock global(true);
    if (!global.held() || !deleteUserSetLocal(nullptr, u32(setType), name, false, &shared)) return 0;
  }
  return notifySetChanges(nullptr, u32(setType), shared != 0);
}

int COptionsMgr::newUserSetFromPack(int setType, const CXString& name, int shared, IPack* set) {
  {
    const CGlobalLock global(true);
    CInterfacePtr<IUserContext> context;
    if (!global.held() || !getCurrentUserContext(&context) ||
        !newUserSetFromPackLocal(context, u32(setType), name, shared != 0, context != nullptr, set)) {
      return 0;
    }
  }
  return notifySetChanges(nullptr, u32(setType), shared != 0);
}
