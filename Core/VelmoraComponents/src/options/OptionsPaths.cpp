// Loading and saving option packs by path, and the deferred writes of the
// lists a save changed (OptionsMgr.h). A save changes the root options
// pack at once and records the one list it reached; the list's files follow
// when the unsaved paths are written.

#include <string>

#include "CCthLockGuard.h"
#include "CUtils.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IUserContext.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsMgr.h"
#include "options/SetListFilters.h"
#include "scSessionContext.h"

namespace {

constexpr u32 kSetNameKey = "SNam"_4cc;
constexpr u32 kSharedSetsKey = "SSET"_4cc;
constexpr u32 kListType = "list"_4cc;
constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kUserUIDKey = "UUID"_4cc;
constexpr u32 kUserNameKey = "UNam"_4cc;
constexpr u32 kUsersKey = "USRS"_4cc;
constexpr u32 kModulePreferencesKey = "MoPr"_4cc;
constexpr u32 kModulePreferenceEntryKey = "UID "_4cc;
constexpr u32 kCollectionsKey = "Cols"_4cc;
constexpr u32 kPermissionTemplatesKey = "PeTL"_4cc;
constexpr unsigned kAdministratorFlag = 1;
// "/SSET/" and a set-type code.
constexpr u32 kSharedListPathLength = 10;
// "/SSET/" and the shortest set element.
constexpr u32 kSharedSetPathLength = 12;
constexpr char kPermissionTemplatesElement[] = "/PeTL/";
constexpr unsigned kMaxSelectorKeys = 5;

// One selector of the path, read from `position` on: its keys and values.
struct tSelector {
  unsigned keys[kMaxSelectorKeys] = {};
  CXString values[kMaxSelectorKeys];
  unsigned count = 0;

  // The value of the first pair keyed `key`, or null.
  const CXString* valueOf(unsigned key) const {
    for (unsigned i = 0; i < count; ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

int readSelector(const CXString& path, u32 position, tSelector* selector) {
  const unsigned short* cursor = path.getUCharPtrReadOnlyTerminated() + position;
  return CUtils::optGetKeysValuesUnicode(&cursor, selector->keys, selector->values, kMaxSelectorKeys,
                                         &selector->count);
}

// A selector read at *cursor, which moves past it.
int readSelectorAt(const unsigned short** cursor, tSelector* selector) {
  return CUtils::optGetKeysValuesUnicode(cursor, selector->keys, selector->values, kMaxSelectorKeys,
                                         &selector->count);
}

// The key of the path's segment at `position` ("/xxxx").
u32 keyAt(const CXString& path, u32 position) {
  if (path.length() < position + 5) return 0;
  const unsigned short* cursor = path.getUCharPtrReadOnlyTerminated() + position;
  return CUtils::optGetKeyUnicode(&cursor);
}

bool startsWith(const CXString& text, const char* prefix) {
  return text.startsWith(CXString(prefix), kStringCompareExact);
}

// The length of the set element of a path below "/SSET/<code>/": up to the
// first "/" after position 11 that no backslash escapes.
u32 setElementEnd(const CXString& path) {
  u32 count = 0;
  const unsigned short* units = path.getUCharPtrReadOnly(&count);
  for (u32 i = kSharedListPathLength + 1; i < count; ++i) {
    if (units[i] == '\\') {
      ++i;
    } else if (units[i] == '/') {
      return i;
    }
  }
  return count;
}

bool isOldClient() { return scGetCurrentClientVersion() < COptionsMgr::kFirstTemplateClientVersion; }

bool isListPack(IPack* pack) {
  unsigned type = 0;
  return succeeded(pack->getType(&type)) && type == kListType;
}

bool isRecordPack(IPack* pack) {
  unsigned type = 0;
  return succeeded(pack->getType(&type)) && type == kRecordType;
}

// A record of lists saved at the list path `listPath`: each list it holds
// under a set-type code replaces the stored sets of its names below
// `listPath` + "/" + that code, as a list saved there would. Nothing else of
// the record is stored, so that it never takes the place of the list.
int setOptionsPackSetLists(IPack* tree, const CXString& listPath, IPack* lists) {
  unsigned count = 0;
  if (!succeeded(lists->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    CInterfacePtr<IPack> list;
    if (!succeeded(lists->getIndKey(i, &key))) return 0;
    if (!findSupportedSet(key)) continue;
    if (!succeeded(lists->getPack(key, &list))) return 0;
    if (isListPack(list) && !setOptionsPackSetList(tree, listPath + "/" + CUtils::keyToString(key), list)) return 0;
  }
  return 1;
}

// Whether `path` lies inside a set of the list `listElement` ("/PeTL/"),
// shared or the caller's own; *setPath is the path of that set.
int isPathForSet(IUserContext* context, const CXString& path, const char* listElement, int* isSet,
                 CXString* setPath) {
  *isSet = 0;
  const std::string text = path.getUTF8String();
  if (text.find(listElement) == std::string::npos) return 1;
  std::string prefix = std::string("/SSET") + listElement;
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) {
    CXString ownPath;
    if (!COptionsMgr::getUserContextOptionsPath(context, false, &ownPath)) return 0;
    prefix = ownPath.getUTF8String() + listElement;
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return 1;
  }
  *isSet = 1;
  const size_t end = text.find('/', prefix.size());
  *setPath = end == std::string::npos ? path : CXString(text.substr(0, end).c_str());
  return 1;
}

// The part below `setPath` of the older form of the permission template
// stored there.
int loadOlderTemplatePart(IPack* root, const CXString& path, const CXString& setPath, IPack** out) {
  CInterfacePtr<IPack> stored;
  CInterfacePtr<IPack> older;
  if (!CUtils::getOptionsPackByPath(root, setPath, &stored) ||
      !makePermissionTemplateCompatibleToClient(stored, &older)) {
    return 0;
  }
  if (path.length() == setPath.length()) {
    *out = older.detach();
    return 1;
  }
  return CUtils::getOptionsPackByPath(older, path.substring(setPath.length(), path.length() - setPath.length()), out);
}

// The shared sets at `path` ("/SSET", "/SSET/" or one list) as `context`
// may see them, in the form its client version reads.
int filterSharedSets(IUserContext* context, const CXString& path, IPack* sets) {
  int changed = 0;
  if (path.length() <= 6) {
    return applyReadPermissions(context, sets) && makeListOfAllSetTypesCompatibleToClient(context, sets, &changed);
  }
  const u32 type = keyAt(path, 5);
  return applyReadPermissionsSetList(context, type, sets) &&
         makeSetListOfTypeCompatibleToClient(context, type, sets, &changed);
}

// The server permission a user needs to change its own application options
// at the keys that follow "MoPr" and the default application's entry; none
// for other keys.
const char* applicationOptionsPermission(u32 group, u32 option) {
  if (group == "SOpG"_4cc) {
    if (option == "AHSA"_4cc || option == "AHSC"_4cc || option == "AHSS"_4cc) return "$ModifyUserSettingsAssetHandling";
    return option == "PRSC"_4cc ? "$ModifyUserSettingsPrint" : "$ModifyUserSettingsGeneral";
  }
  if (group == "SSea"_4cc) return "$ModifyUserSettingsSearch";
  if (group == "SDis"_4cc) return "$ModifyUserSettingsDisplay";
  return nullptr;
}

// The identifier of the default application, as its module preferences are
// selected by 'UID '.
int defaultApplicationID(const CXString& ownUID, CXString* id) {
  CXString ownPath;
  CXString applicationPath;
  tSelector selector;
  if (!CUtils::getUserOptionsPath(ownUID, &ownPath) || !CUtils::getApplicationOptionsPath(ownUID, 0, &applicationPath) ||
      !readSelector(applicationPath, ownPath.length() + 5, &selector) || selector.count != 1) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  *id = selector.values[0];
  return 1;
}

// Brings the saved list into the stored list of `type` of the shared sets
// under the caller's set permissions.
int synchronizeSharedList(IUserContext* context, IPack* root, u32 type, IPack* saved) {
  CInterfacePtr<IPack> shared;
  CInterfacePtr<IPack> stored;
  int has = 0;
  if (!succeeded(root->getPack(kSharedSetsKey, &shared)) || !succeeded(shared->hasKey(type, &has)) ||
      !succeeded(has ? shared->getPack(type, &stored) : createListPackInstance(&stored)) ||
      !synchronizeSetList(context, stored, saved, type, true) || !succeeded(shared->putPack(type, stored))) {
    return 0;
  }
  return succeeded(root->putPack(kSharedSetsKey, shared));
}

// Each set list of the bundle `sets`, synchronised as above.
int synchronizeSharedLists(IUserContext* context, IPack* root, IPack* sets) {
  for (const tSupportedSet& row : g_supportedSets) {
    CInterfacePtr<IPack> list;
    int has = 0;
    if (!succeeded(sets->hasKey(row.code, &has))) return 0;
    if (has && (!succeeded(sets->getPack(row.code, &list)) || !synchronizeSharedList(context, root, row.code, list))) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

int COptionsMgr::loadOptionsPack(const CXString& path, IPack** out) {
  const CGlobalLock global(false);
  CInterfacePtr<IUserContext> context;
  return global.held() && getCurrentUserContext(&context) && loadOptionsPackLocal(context, path, out);
}

int COptionsMgr::saveOptionsPack(const CXString& path, IPack* pack) {
  {
    const CGlobalLock global(true);
    CInterfacePtr<IUserContext> context;
    if (!global.held() || !getCurrentUserContext(&context) || !saveOptionsPackLocal(context, path, pack)) return 0;
  }
  return m_listeners.firePreferencesChanged(path, nullptr);
}

int COptionsMgr::loadOptionsPackLocal(IUserContext* context, const CXString& path, IPack** out) {
  if (path.length() <= 1) return loadUserOptionsLocal(context, true, out);
  if (startsWith(path, "/USRS")) return loadOwnUserPart(context, path, out);
  if (!startsWith(path, "/SSET")) return uerNoError(kgdbErrInvalidArgument);
  if (!loadSharedSets()) return 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // Whole lists are filtered by the caller's read permissions and made
  // compatible with its version before they are handed out.
  if (path.length() < kSharedSetPathLength) {
    CInterfacePtr<IPack> sets;
    if (!CUtils::getOptionsPackByPath(m_rootPack, path, &sets) || !filterSharedSets(context, path, sets)) return 0;
    *out = sets.detach();
    return 1;
  }
  const u32 type = keyAt(path, 5);
  tSelector selector;
  int allowed = 1;
  if (!readSelector(path, kSharedListPathLength, &selector) || selector.count == 0) {
    return uerNoError(kgdbErrInvalidArgument);
  }
  if (!hasUserSetPermission(context, type, selector.values[0], 0, &allowed)) return 0;
  if (!allowed) return uerNoErrorParam(kgdbErrNoPermission, &selector.values[0]);
  // An old client sees permission templates in the form it knows.
  int inTemplate = 0;
  CXString setPath;
  if (type == kPermissionTemplatesKey && isOldClient() &&
      !isPathForSet(context, path, kPermissionTemplatesElement, &inTemplate, &setPath)) {
    return 0;
  }
  if (inTemplate) return loadOlderTemplatePart(m_rootPack, path, setPath, out);
  return CUtils::getOptionsPackByPath(m_rootPack, path, out);
}

int COptionsMgr::loadOwnUserPart(IUserContext* context, const CXString& path, IPack** out) {
  CXString uid;
  CXString ownPath;
  if (!scGetUserUID(context, &uid) || !CUtils::getUserOptionsPath(uid, &ownPath)) return 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (!m_rootPack) return uerNoError(kgdbErrInvalidArgument);
  int inTemplate = 0;
  CXString setPath;
  if (isOldClient() && !isPathForSet(context, path, kPermissionTemplatesElement, &inTemplate, &setPath)) return 0;
  if (inTemplate) return loadOlderTemplatePart(m_rootPack, path, setPath, out);
  // Whatever user the path names, the caller reads its own options there.
  CInterfacePtr<IPack> user;
  if (!getUserPackByUserUID(context, uid, true, &user, nullptr)) return 0;
  if (path.length() <= ownPath.length()) {
    *out = user.detach();
    return 1;
  }
  return CUtils::getOptionsPackByPath(user, path.substring(ownPath.length(), path.length() - ownPath.length()), out);
}

int COptionsMgr::checkUserOptionsSave(IUserContext* context, bool checked, const CXString& ownUID,
                                      const CXString& path, CXString* listPath, CXString* otherUID) {
  CXString login;
  if (!getUserName(context, &login)) return uerNoError(kgdbErrNoPermission);
  if (path.length() <= 6) return 1;
  const unsigned short* cursor = path.getUCharPtrReadOnlyTerminated() + 5;
  tSelector user;
  if (!readSelectorAt(&cursor, &user)) return uerNoError(kgdbErrInvalidArgument);
  unsigned decidingKey = 0;
  for (unsigned i = 0; i < user.count && !decidingKey; ++i) {
    if (user.keys[i] == kUserNameKey || user.keys[i] == kUserUIDKey) decidingKey = user.keys[i];
  }
  // A caller who is no administrator writes only into the user it names,
  // and must name one.
  if (!decidingKey) return checked ? uerNoError(kgdbErrNoPermission) : 1;
  const CXString& named = *user.valueOf(decidingKey);
  if (checked && !(named == (decidingKey == kUserNameKey ? login : ownUID))) return uerNoError(kgdbErrNoPermission);
  const u32 type = CUtils::optGetKeyUnicode(&cursor);
  if (type == kModulePreferencesKey && checked) {
    tSelector entry;
    CXString applicationID;
    if (readSelectorAt(&cursor, &entry) && entry.count == 1 && entry.keys[0] == kModulePreferenceEntryKey &&
        defaultApplicationID(ownUID, &applicationID) && entry.values[0] == applicationID) {
      const u32 group = CUtils::optGetKeyUnicode(&cursor);
      const char* const permission = applicationOptionsPermission(group, CUtils::optGetKeyUnicode(&cursor));
      int granted = 0;
      if (permission && (!succeeded(context->hasServerPermission(CXString(permission), &granted)) || !granted)) {
        return uerNoError(kgdbErrNoPermission);
      }
    }
  }
  const CXString* const uuid = user.valueOf(kUserUIDKey);
  const CXString owner = uuid ? *uuid : ownUID;
  if (uuid && !(*uuid == ownUID)) *otherUID = *uuid;
  CXString ownerPath;
  if ((findSupportedSet(type) || type == kRecentlyUsedListsKey) && CUtils::getUserOptionsPath(owner, &ownerPath)) {
    *listPath = ownerPath + "/" + CUtils::keyToString(type);
  }
  return 1;
}

int COptionsMgr::saveOptionsPackLocal(IUserContext* context, const CXString& path, IPack* pack) {
  unsigned flags = 0;
  const bool checked = context && (!succeeded(context->getUserFlags(&flags)) || !(flags & kAdministratorFlag));
  CXString ownUID;
  if (!scGetUserUID(context, &ownUID)) return uerNoError(kgdbErrNoPermission);
  // The list the save reaches, to be written later, and a user other than
  // the caller whose options are changed.
  CXString listPath;
  CXString otherUID;
  if (startsWith(path, "/USRS") && !checkUserOptionsSave(context, checked, ownUID, path, &listPath, &otherUID)) {
    return 0;
  }
  const tSupportedSet* const row = startsWith(path, "/SSET") ? findSupportedSet(keyAt(path, 5)) : nullptr;
  if (row) listPath = path.substring(0, kSharedListPathLength);
  if (checked && row && row->permissionChecked) {
    tSelector selector;
    const CXString* const name = readSelector(path, kSharedListPathLength, &selector) ? selector.valueOf(kSetNameKey)
                                                                                      : nullptr;
    int allowed = 1;
    const unsigned mask = row->code == kCollectionsKey ? 4 : 2;
    if (name && !hasUserSetPermission(context, row->code, *name, mask, &allowed)) return 0;
    if (!allowed) return uerNoError(kgdbErrNoPermission);
  }
  if (!loadSharedSets()) return 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (otherUID.length() > 0) {
    CInterfacePtr<IUserContext> other;
    if (!getUserContextForUID(otherUID, &other) || !readUserOptions(other, true)) return 0;
  }
  int stored = 0;
  if (!setOptionsPackByPathLocal(checked ? context : nullptr, ownUID, m_rootPack, path, pack, &stored)) return 0;
  if (stored && listPath.length() > 0) m_unsavedPaths.insert(listPath);
  ++m_changeCounter;
  if (m_writeImmediately) writeUnsavedPaths();
  return 1;
}

int COptionsMgr::checkExpirationDate(const CXString& path, IPack* pack) {
  if (!pack || !startsWith(path, "/SSET")) return 1;
  const unsigned length = path.length();
  if (length <= kSharedListPathLength - 4) {
    for (const tSupportedSet& row : g_supportedSets) {
      CInterfacePtr<IPack> list;
      int has = 0;
      if (!succeeded(pack->hasKey(row.code, &has))) return 0;
      if (has && (!succeeded(pack->getPack(row.code, &list)) || !checkExpirationDateList(list, row.code))) return 0;
    }
    return 1;
  }
  const u32 setType = keyAt(path, 5);
  if (length <= kSharedListPathLength + 1) return checkExpirationDateList(pack, setType);
  // One set: a selector right after the list, with nothing deeper.
  const std::string text = path.getUTF8String();
  const std::string::size_type slash = text.find('/', kSharedListPathLength + 1);
  int expired = 0;
  if (slash != std::string::npos && slash + 1 != text.size()) return 1;
  return checkExpirationDateSet(pack, setType, &expired);
}

int COptionsMgr::setOptionsPackByPathLocal(IUserContext* checkedFor, const CXString& ownUID, IPack* root,
                                           const CXString& path, IPack* pack, int* stored) {
  *stored = 0;
  if (!pack || !startsWith(path, "/")) return uerNoError(kgdbErrInvalidArgument);
  CXString ownPath;
  if (path.length() > 5 && isOldClient() && (startsWith(path, "/SSET/PeTL/") ||
                                            (CUtils::getUserOptionsPath(ownUID, &ownPath) &&
                                             path.startsWith(ownPath + "/PeTL/", kStringCompareExact)))) {
    return uerNoError(kgdbErrOldClientTemplates);
  }
  if (path.length() == 1) return setWholeOptions(checkedFor, ownUID, root, pack, stored);
  // Of a users list only the caller's own entry is taken.
  if (startsWith(path, "/USRS") && path.length() <= 6) {
    CInterfacePtr<IPack> own;
    CXString ownPath;
    {
      CuerSilentScope silent;
      if (!getUserPackByUserUIDFromUsersList(pack, ownUID, &own, nullptr)) return 1;
    }
    if (!CUtils::getUserOptionsPath(ownUID, &ownPath) || !CUtils::setOptionsPackByPath(root, ownPath, own)) return 0;
    *stored = 1;
    return 1;
  }
  // A caller who is not an administrator changes whole shared lists only
  // set by set, as far as its set permissions reach.
  if (checkedFor && startsWith(path, "/SSET") && path.length() <= 6) {
    if (!synchronizeSharedLists(checkedFor, root, pack)) return 0;
    *stored = 1;
    return checkExpirationDate(path, pack);
  }
  const bool wholeList = startsWith(path, "/SSET/") && !startsWith(path, "/SSET/MoPr") &&
                         (path.length() == kSharedListPathLength || path.length() == kSharedListPathLength + 1);
  if (wholeList && isListPack(pack)) {
    if (!(checkedFor ? synchronizeSharedList(checkedFor, root, keyAt(path, 5), pack)
                     : setOptionsPackSetList(root, path, pack))) {
      return 0;
    }
    *stored = 1;
    return checkExpirationDate(path, pack);
  }
  // The record holds no set of the list itself: none to register as expiring.
  if (wholeList && isRecordPack(pack)) {
    if (!setOptionsPackSetLists(root, path.substring(0, kSharedListPathLength), pack)) return 0;
    *stored = 1;
    return 1;
  }
  if (!startsWith(path, "/SSET/") || path.length() <= kSharedListPathLength + 1 ||
      path.getUCharPtrReadOnlyTerminated()[kSharedListPathLength] != '/' || startsWith(path, "/SSET/MoPr")) {
    if (!CUtils::setOptionsPackByPath(root, path, pack)) return 0;
    *stored = 1;
    return checkExpirationDate(path, pack);
  }
  // A set that another client deleted is not brought back by a change
  // inside it; a save of the set itself adds it.
  const CXString setPath = path.substring(0, setElementEnd(path));
  if (setPath.length() < path.length()) {
    CuerSilentScope silent;
    if (!CUtils::getOptionsPackByPath(root, setPath, nullptr)) return checkExpirationDate(path, pack);
  }
  if (!CUtils::setOptionsPackByPath(root, path, pack)) return 0;
  *stored = 1;
  return checkExpirationDate(path, pack);
}

int COptionsMgr::setWholeOptions(IUserContext* checkedFor, const CXString& ownUID, IPack* root, IPack* pack,
                                 int* stored) {
  const std::pair<u32, const char*> parts[] = {{kSharedSetsKey, "/SSET"}, {kUsersKey, "/USRS"}};
  for (const auto& [key, path] : parts) {
    CInterfacePtr<IPack> part;
    int has = 0;
    int partStored = 0;
    if (!succeeded(pack->hasKey(key, &has))) return 0;
    if (has && (!succeeded(pack->getPack(key, &part)) ||
                !setOptionsPackByPathLocal(checkedFor, ownUID, root, CXString(path), part, &partStored))) {
      return 0;
    }
    *stored = *stored || partStored;
  }
  return 1;
}

// ---- Deferred writes

int COptionsMgr::writePath(const CXString& path) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  const bool shared = startsWith(path, "/SSET");
  const std::string text = path.getUTF8String();
  const u32 key = keyAt(path, u32(text.rfind('/')));
  CXString ownerUID;
  if (!shared) {
    tSelector selector;
    if (!startsWith(path, "/USRS/") || !readSelector(path, 5, &selector) || selector.count != 1 ||
        selector.keys[0] != kUserUIDKey) {
      return uerNoError(kgdbErrInvalidArgument);
    }
    ownerUID = selector.values[0];
  }
  CInterfacePtr<IPack> list;
  if (!CUtils::getOptionsPackByPath(m_rootPack, path, &list)) return 0;
  if (key == kRecentlyUsedListsKey) return saveSetsList(ownerUID, list, CXString(kRecentlyUsedListsFile), shared, true);
  const tSupportedSet* const row = findSupportedSet(key);
  if (!row) return uerNoError(kgdbErrInvalidArgument);
  return saveSetsList(ownerUID, list, CXString(row->fileName), shared, row->writtenWhenEmpty);
}

int COptionsMgr::writeAnyUnsavedPath() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (m_unsavedPaths.empty()) return 1;
  const CXString first = *m_unsavedPaths.begin();
  if (!writePath(first)) return 0;
  m_unsavedPaths.erase(first);
  return 1;
}

int COptionsMgr::writeUnsavedPaths() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // A path whose write failed stays for a later pass, so that its changes
  // reach the disk once the folder is writable again.
  std::set<CXString> failed;
  int all = 1;
  for (const CXString& path : m_unsavedPaths) {
    if (!writePath(path)) {
      failed.insert(path);
      all = 0;
    }
  }
  m_unsavedPaths.swap(failed);
  return all;
}
