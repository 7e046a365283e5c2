// Finding and merging sets in set lists (OptionSets.h), and the store's
// merge of a pack or a folder of shared sets into the server's shared sets
// (OptionsMgr.h).

#include "options/OptionSets.h"

#include <cstdio>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "IFileRef.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"

namespace {

constexpr u32 kModulePreferencesKey = "MoPr"_4cc;
constexpr u32 kSharedSetsKey = "SSET"_4cc;
constexpr u32 kLongType = "Long"_4cc;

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
