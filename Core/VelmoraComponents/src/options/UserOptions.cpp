// The options of each user (OptionsMgr.h): loading a user from its folder
// or seeding a new one from its roles and "DefaultUser", finding a user's
// pack with the replacements of its server permissions applied, the
// complete options handed to a client, and the recently-used lists.

#include <filesystem>
#include <string>
#include <system_error>

#include "CCthLockGuard.h"
#include "CStdSet.h"
#include "CUtils.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "options/OptionSets.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/SetListFilters.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"

namespace {

// Keeps the loaded users as a list of packs in m_rootPack. readUserOptions looks there first;
// otherwise loadUserDataFromDisk reads the user's folder or seeds a new pack, and appendUser adds
// it to the list. Later calls find the user by UID and can lay the options of other users over it,
// as its server permissions ask. The list, the change counter and m_unsavedPaths are shared by
// threads and used under m_lock; a path in m_unsavedPaths stands for a list still to be written.
// Public entry points take the global lock and pass on to their Local counterparts.
constexpr u32 kUsersKey = "USRS"_4cc;
constexpr u32 kSharedSetsKey = "SSET"_4cc;
constexpr u32 kUserNameKey = "UNam"_4cc;
constexpr u32 kUserUIDKey = "UUID"_4cc;
constexpr u32 kCollectionsKey = "Cols"_4cc;
constexpr u32 kCallerNameKey = "CUSR"_4cc;
constexpr u32 kCallerUIDKey = "CUID"_4cc;
constexpr u32 kChangeCounterKey = "TIME"_4cc;

// "$ReplaceUserSettingsPath" <relative path> <separator> <source UID>.
constexpr char kReplacementPrefix[] = "$ReplaceUserSettingsPath";
constexpr char kReplacementSeparator[] = "{d4c457e4-03c6-43ed-9186-66d56d277538}";

std::filesystem::path nativePathOf(IFileRef* ref) {
  CXString path;
  return succeeded(ref->getNativePath(&path)) ? std::filesystem::path(path.getUTF8String())
                                              : std::filesystem::path();
}

// The list of `key` of `pack`, or a new empty one.
int listOrEmpty(IPack* pack, u32 key, IPack** out) {
  int has = 0;
  // A failed hasKey is an error, not an empty list. A list made here is not yet part of `pack`, so
  // the caller has to put it there.
  return succeeded(pack->hasKey(key, &has)) &&
         succeeded(has ? pack->getPack(key, out) : createListPackInstance(out));
}

// The folder of a user below "Users" (its escaped GUID made when missing,
// the user's own folder not), after moving an older folder of the user
// into its place. *exists tells whether the user has a folder now.
int findUserFolder(const CXString& uid, const CXString& name, std::filesystem::path* folder, bool* exists) {
  CInterfacePtr<IFileRef> options;
  CXString guid;
  CXString uidName;
  CXString guidFolder;
  CXString nameFolder;
  CXString wholeUID;
  CXString lowerName;
  if (!getOptionsDirRef(false, true, &options) || !splitUserOrRoleUID(uid, &guid, &uidName) ||
      !escapeForFileName(guid, false, &guidFolder) || !escapeForFileName(uidName, true, &nameFolder) ||
      !escapeForFileName(uid, false, &wholeUID) || !escapeForFileName(name, false, &lowerName)) {
    return 0;
  }
  // A UID made of GUID G and name N leads to Users/G/N, while the older folders tried below lie
  // directly in Users.
  const std::filesystem::path users = nativePathOf(options) / "Users";
  *folder = users / guidFolder.getUTF8String() / nameFolder.getUTF8String();
  CXString named = uid;
  // The rename below does not create parent folders, so Users/G has to exist first.
  if (!ofiCreateFolders(CXString(folder->parent_path().c_str()), 0)) {
    return uerNoErrorParam(kgdbErrInvalidArgument, &named);
  }
  // With an error code the file system calls do not throw; a folder that cannot be examined counts
  // as missing.
  std::error_code failed;
  *exists = std::filesystem::is_directory(*folder, failed);
  if (*exists) return 1;
  // The candidates are tried in this order, and the first one that is a folder is moved; any
  // further ones stay where they are.
  const std::string older[] = {wholeUID.getUTF8String(), encodeFileName(name.getUTF8String()),
                               lowerName.getUTF8String()};
  for (const std::string& candidate : older) {
    // applyReplacements passes an empty user name, which can make a candidate empty. Joined to the
    // path it would mean the Users folder itself, so it is skipped.
    if (candidate.empty() || !std::filesystem::is_directory(users / candidate, failed)) continue;
    std::filesystem::rename(users / candidate, *folder, failed);
    // A failed move is an error and not a missing user, as otherwise a freshly seeded user would
    // take the place of the options in the old folder.
    if (failed || !std::filesystem::is_directory(*folder, failed)) return uerNoErrorParam(kgdbErrInvalidArgument, &named);
    *exists = true;
    return 1;
  }
  // No folder is still a success: *exists stays false and the caller decides whether to seed the
  // user.
  return 1;
}

// The source UID and relative path of a replacement permission; 0 (no
// error) for any other permission.
bool parseReplacement(const CXString& permission, CXString* relativePath, CXString* sourceUID) {
  const std::string text = permission.getUTF8String();
  const std::string prefix = kReplacementPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  // The last separator counts, so an earlier one would remain part of the path.
  const size_t separator = text.rfind(kReplacementSeparator);
  // The prefix has 24 characters and the separator 38. With the path "ab" the separator is found
  // at 26, the path is the 2 characters from 24 on, and the UID starts at 64. The sizeof below
  // includes the terminating null, hence the minus one.
  if (separator == std::string::npos || separator < prefix.size()) return false;
  *relativePath = CXString(text.substr(prefix.size(), separator - prefix.size()).c_str());
  *sourceUID = CXString(text.substr(separator + sizeof kReplacementSeparator - 1).c_str());
  return true;
}

}  // namespace

// ---- Making sure a user is loaded

int COptionsMgr::readUserOptions(IUserContext* context, bool createIfMissing) {
  CuerSilentScope silent;
  CXString uid;
  CXString name;
  CInterfacePtr<IPack> users;
  if (!loadSharedSets() || !scGetUserUID(context, &uid) || !getUserName(context, &name)) return 0;
  {
    // The lock covers only the lookup and is released before the disk is read. Another thread may
    // therefore load the same user meanwhile, which appendUser settles.
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    CInterfacePtr<IPack> found;
    if (getUsersList(&users) && getUserPackByUserUIDFromUsersList(users, uid, &found, nullptr)) return 1;
  }
  CInterfacePtr<IPack> loaded;
  // The caller gets only the result; the pack itself stays reachable through the users list.
  return loadUserDataFromDisk(uid, name, createIfMissing, context, &loaded);
}

// Ends in one of three ways: the user's folder is read, a missing user is reported as an error, or
// a new user is seeded. In the first and last case *out is the pack that the users list holds for
// this UID, which need not be the one built here.
int COptionsMgr::loadUserDataFromDisk(const CXString& uid, const CXString& name, bool createIfMissing,
                                      IUserContext* context, IPack** out) {
  std::filesystem::path folder;
  bool exists = false;
  if (!findUserFolder(uid, name, &folder, &exists)) return 0;
  CInterfacePtr<IPack> user;
  if (!succeeded(createRecPackInstance(&user))) return 0;
  if (exists) {
    CInterfacePtr<IFileRef> folderRefOfUser;
    // The name and UID are stored in the pack because the users list is searched by these two
    // keys.
    if (!folderRef(folder.string(), &folderRefOfUser) || !succeeded(user->putString(kUserNameKey, name)) ||
        !succeeded(user->putString(kUserUIDKey, uid)) || !readLRUs(folderRefOfUser, user) ||
        !readAnySets(folderRefOfUser, user, true, true, false)) {
      return 0;
    }
    // Passing false for isNew keeps lists just read from the disk from being queued for writing
    // again.
    return appendUser(user, uid, false, out);
  }
  if (!createIfMissing) {
    CXString missing = uid;
    return uerNoErrorParam(kgdbErrInvalidArgument, &missing);
  }
  // Seeding fills only the supported lists, so the user's identity is set separately here.
  if (!seedNewUser(context, user) || !succeeded(user->putString(kUserNameKey, name)) ||
      !succeeded(user->putString(kUserUIDKey, uid))) {
    return 0;
  }
  return appendUser(user, uid, true, out);
}

// Builds the lists of a new user from its roles first and the default user last. The order gives
// the precedence, since mergeUserOptions merges with kKeepStoredSet: what a role has brought is
// already stored when the defaults arrive.
int COptionsMgr::seedNewUser(IUserContext* context, IPack* user) {
  CStdSet<CXString> roles;
  // Without a context, as in duplicateUserLocal, the roles are left out and only the default user
  // contributes.
  if (context && succeeded(context->getRoleUIDs(&roles))) {
    CStdSet<CXString>::CIterator role;
    role.initialize(roles);
    for (CXString roleUID; role.next(&roleUID);) {
      CInterfacePtr<IPack> options;
      CuerSilentScope silent;
      // A role whose options cannot be loaded is passed over, but a failed merge ends the seeding.
      if (loadRoleDataFromDisk(roleUID, &options) && !mergeUserOptions(user, options)) return 0;
    }
  }
  CXString defaultUID;
  const CXString defaultName(kDefaultUserName);
  CInterfacePtr<IPack> defaults;
  scGetUserUIDByName(&defaultName, &defaultUID);
  {
    CuerSilentScope silent;
    // createIfMissing has to be false here. With true, a missing default user would be seeded
    // itself, come back to this call and never finish. Without a default user the new user keeps
    // just what its roles gave.
    if (!loadUserDataFromDisk(defaultUID, defaultName, false, nullptr, &defaults)) return 1;
  }
  return mergeUserOptions(user, defaults);
}

int COptionsMgr::appendUser(IPack* user, const CXString& uid, bool isNew, IPack** out) {
  // The lock spans the lookup and the append, so two threads that read the same user cannot both
  // add it.
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IPack> users;
  CInterfacePtr<IPack> loaded;
  // m_rootPack is used without a null check, so it has to exist before a user is loaded.
  if (!listOrEmpty(m_rootPack, kUsersKey, &users)) return 0;
  // Two threads may read the same user at once: the first one counts.
  if (!getUserPackByUserUIDFromUsersList(users, uid, &loaded, nullptr)) {
    // Putting the list back is also what stores a list that listOrEmpty has just made.
    if (!succeeded(users->appendPack(user)) || !succeeded(m_rootPack->putPack(kUsersKey, users))) return 0;
    loaded = user;
    // A new user's lists reach the disk, and make its folder, with the
    // deferred writes.
    CXString userPath;
    if (isNew && CUtils::getUserOptionsPath(uid, &userPath)) {
      for (const tSupportedSet& row : g_supportedSets) {
        int has = 0;
        if (succeeded(user->hasKey(row.code, &has)) && has) {
          m_unsavedPaths.insert(userPath + "/" + CUtils::keyToString(row.code));
        }
      }
    }
  }
  *out = loaded.detach();
  return 1;
}

// Goes through the supported lists one by one. A list only the source has is taken over whole, a
// list both have is merged into the target's, and a list only the target has stays as it is.
int COptionsMgr::mergeUserOptions(IPack* target, IPack* source) {
  for (const tSupportedSet& row : g_supportedSets) {
    int targetHas = 0;
    int sourceHas = 0;
    if (!succeeded(target->hasKey(row.code, &targetHas)) || !succeeded(source->hasKey(row.code, &sourceHas))) return 0;
    // Collections belong to their user and are never inherited.
    if (row.code == kCollectionsKey) {
      // The target still gets an empty collections list if it has none; a later merge finds that
      // list and leaves it alone.
      CInterfacePtr<IPack> empty;
      if (!targetHas && (!succeeded(createListPackInstance(&empty)) || !succeeded(target->putPack(row.code, empty)))) {
        return 0;
      }
      continue;
    }
    if (!sourceHas) continue;
    CInterfacePtr<IPack> incoming;
    CInterfacePtr<IPack> stored;
    int changed = 0;
    if (!succeeded(source->getPack(row.code, &incoming))) return 0;
    // The incoming sets go into the stored list and are matched by the name key that belongs to
    // this kind of list.
    if (targetHas && (!succeeded(target->getPack(row.code, &stored)) ||
                      !mergeList(incoming, stored, setNameKeyOf(row.code), kKeepStoredSet, &changed))) {
      return 0;
    }
    if (!succeeded(target->putPack(row.code, targetHas ? static_cast<IPack*>(stored) : incoming))) return 0;
  }
  return 1;
}

// ---- Finding a user

int COptionsMgr::getUsersList(IPack** out) {
  // Returns 0 without recording an error when no list exists yet, so callers can treat that as
  // nobody being loaded. It takes no lock itself; the callers here hold m_lock.
  int has = 0;
  return m_rootPack && succeeded(m_rootPack->hasKey(kUsersKey, &has)) && has &&
         succeeded(m_rootPack->getPack(kUsersKey, out));
}

int COptionsMgr::getUserPackByUserUIDFromUsersList(IPack* users, const CXString& uid, IPack** out,
                                                   unsigned* index) {
  int found = 0;
  // The search can succeed without a match. That case is turned into an error below, so 1 means
  // that the user was found.
  if (!findSetInList(users, kUserUIDKey, uid, &found, out, index)) return 0;
  if (found) return 1;
  CXString missing = uid;
  return uerNoErrorParam(kgdbErrInvalidArgument, &missing);
}

int COptionsMgr::getUserPackByUserUID(IUserContext* context, const CXString& uid, bool applyReplacements,
                                      IPack** out, unsigned* index) {
  // The lock has to be recursive: applying replacements may load another user, and appendUser then
  // takes the same lock again on this thread.
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  std::set<CXString> visited;
  // The set doubles as a switch: a null pointer asks for the user's pack without replacements.
  return getUserPackByUserUID_locked(context, uid, applyReplacements ? &visited : nullptr, out, index);
}

// The caller must hold m_lock, and has to keep it for as long as it uses *index, because other
// threads may add or remove users once it is released.
int COptionsMgr::getUserPackByUserUID_locked(IUserContext* context, const CXString& uid,
                                             std::set<CXString>* visited, IPack** out, unsigned* index) {
  CInterfacePtr<IPack> users;
  CInterfacePtr<IPack> user;
  if (!getUsersList(&users) || !getUserPackByUserUIDFromUsersList(users, uid, &user, index)) {
    CXString missing = uid;
    return uerNoErrorParam(kgdbErrInvalidArgument, &missing);
  }
  if (visited && !applyReplacements(context, uid, visited, user)) return 0;
  *out = user.detach();
  return 1;
}

// Follows each replacement permission to its source user, fetches that user with its own
// replacements applied, and puts the subtree at the named path into `user`. A source that cannot
// be had is skipped, so one bad permission does not spoil the others.
int COptionsMgr::applyReplacements(IUserContext* context, const CXString& uid, std::set<CXString>* visited,
                                   IPack* user) {
  CInterfacePtr<IUserContext> own;
  if (!context) {
    CuerSilentScope silent;
    // A user for whom no context can be made has no permissions to read, so its pack is left
    // unchanged and this counts as success.
    if (!getUserContextForUID(uid, &own)) return 1;
    context = own;
  }
  CStdSet<CXString> permissions;
  if (!succeeded(context->getAllServerPermissions(&permissions))) return 0;
  CStdSet<CXString>::CIterator permission;
  permission.initialize(permissions);
  for (CXString name; permission.next(&name);) {
    CXString relativePath;
    CXString sourceUID;
    if (!parseReplacement(name, &relativePath, &sourceUID) || sourceUID == uid || visited->count(sourceUID)) continue;
    // Noting the user before going on to its source ends cycles. If A takes a path from B and B
    // one from A, A is in the set when B is handled, so B's permission is skipped.
    visited->insert(uid);
    CuerSilentScope silent;
    CInterfacePtr<IUserContext> sourceContext;
    CInterfacePtr<IPack> source;
    CInterfacePtr<IPack> subtree;
    if (!getUserContextForUID(sourceUID, &sourceContext)) continue;
    // The source may already be loaded. If not, it is read from the disk and looked up a second
    // time, because only the lookup applies the source's own replacements.
    if (!getUserPackByUserUID_locked(sourceContext, sourceUID, visited, &source, nullptr)) {
      CInterfacePtr<IPack> loaded;
      if (!loadUserDataFromDisk(sourceUID, CXString(), true, sourceContext, &loaded) ||
          !getUserPackByUserUID_locked(sourceContext, sourceUID, visited, &source, nullptr)) {
        continue;
      }
    }
    // A path the source does not have leaves the user's own subtree in place.
    if (CUtils::getOptionsPackByPath(source, relativePath, &subtree)) {
      CUtils::setOptionsPackByPath(user, relativePath, subtree);
    }
  }
  return 1;
}

// ---- The complete options and the recently-used lists

int COptionsMgr::loadUserOptions(IPack** out) {
  // The lock object lives until the return, so the global lock is held for the whole Local call.
  // Reading passes false here, while the methods that change options pass true.
  const CGlobalLock global(false);
  return global.held() && loadUserOptionsLocal(nullptr, false, out);
}

int COptionsMgr::loadUserOptionsLocal(IUserContext* context, bool applyReadPermissions, IPack** out) {
  if (!readUserOptions(context, true)) return 0;
  // A null `out` asks only for the user to be loaded.
  if (!out) return 1;
  CXString uid;
  CXString name;
  CInterfacePtr<IPack> user;
  CInterfacePtr<IPack> users;
  CInterfacePtr<IPack> shared;
  CInterfacePtr<IPack> options;
  int changed = 0;
  // The reply carries a users list with just this one user, its replacements applied.
  if (!scGetUserUID(context, &uid) || !getUserName(context, &name) ||
      !getUserPackByUserUID(context, uid, true, &user, nullptr) ||
      !makeListOfAllSetTypesCompatibleToClient(context, user, &changed) ||
      !succeeded(createListPackInstance(&users)) || !succeeded(users->appendPack(user))) {
    return 0;
  }
  u32 counter = 0;
  {
    // The shared sets and the counter are read under one lock, so no change can fall between them
    // and give the client a counter newer than its sets.
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    if (!succeeded(m_rootPack->getPack(kSharedSetsKey, &shared))) return 0;
    counter = m_changeCounter;
  }
  // The leading :: is needed because the parameter of the same name hides the function. The filter
  // is applied to the shared sets only, not to the user's own lists.
  if ((applyReadPermissions && !::applyReadPermissions(context, shared)) ||
      !makeListOfAllSetTypesCompatibleToClient(context, shared, &changed) ||
      !succeeded(createRecPackInstance(&options)) || !succeeded(options->putPack(kUsersKey, users)) ||
      !succeeded(options->putPack(kSharedSetsKey, shared)) || !succeeded(options->putString(kCallerNameKey, name)) ||
      !succeeded(options->putString(kCallerUIDKey, uid)) ||
      !succeeded(options->putLong(kChangeCounterKey, int(counter)))) {
    return 0;
  }
  *out = options.detach();
  return 1;
}

int COptionsMgr::saveUserLRUs(IPack* lruPack) {
  const CGlobalLock global(true);
  CInterfacePtr<IUserContext> context;
  return global.held() && getCurrentUserContext(&context) && saveUserLRUsLocal(context, lruPack);
}

int COptionsMgr::saveUserLRUsLocal(IUserContext* context, IPack* lruPack) {
  CXString uid;
  CXString userPath;
  if (!lruPack) return uerNoError(kgdbErrInvalidArgument);
  if (!scGetUserUID(context, &uid) || !CUtils::getUserOptionsPath(uid, &userPath)) return 0;
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // The counter tells clients that the options changed, also when this
  // save did not get through.
  ++m_changeCounter;
  CInterfacePtr<IPack> users;
  CInterfacePtr<IPack> user;
  unsigned index = 0;
  // The user is fetched without replacements since the pack is stored again, and options borrowed
  // from other users must not become its own. Deleting and appending moves the user to the end of
  // the list, so indexes obtained earlier no longer hold.
  if (!getUserPackByUserUID_locked(context, uid, nullptr, &user, &index) || !getUsersList(&users) ||
      !succeeded(user->putPack(kRecentlyUsedListsKey, lruPack)) || !succeeded(users->deleteIndItem(index)) ||
      !succeeded(users->appendPack(user)) || !succeeded(m_rootPack->putPack(kUsersKey, users))) {
    return 0;
  }
  // Just the recently-used lists are queued; the user's other lists have not changed.
  m_unsavedPaths.insert(userPath + "/" + CUtils::keyToString(kRecentlyUsedListsKey));
  return 1;
}

// ---- Duplicating and deleting users

int COptionsMgr::duplicateUser(const CXString& sourceUID, const CXString& targetUID) {
  const CGlobalLock global(true);
  return global.held() && duplicateUserLocal(sourceUID, targetUID);
}

int COptionsMgr::deleteUser(const CXString& userName) {
  const CGlobalLock global(true);
  return global.held() && deleteUserLocal(userName);
}

int COptionsMgr::duplicateUserLocal(const CXString& sourceUID, const CXString& targetUID) {
  CXString sourceName;
  CXString targetName;
  CXString targetPath;
  if (!getUserNameFromBuildInUserUID(sourceUID, &sourceName) ||
      !getUserNameFromBuildInUserUID(targetUID, &targetName) || !CUtils::getUserOptionsPath(targetUID, &targetPath)) {
    CXString named = sourceUID;
    return uerNoErrorParam(kgdbErrInvalidArgument, &named);
  }
  CInterfacePtr<IPack> copy;
  CInterfacePtr<IPack> loaded;
  if (!loadSharedSets()) return 0;
  {
    CuerSilentScope silent;
    // The first try uses a source that is already loaded, and failing here is no error yet.
    if (!getUserPackByUserUID(nullptr, sourceUID, true, &copy, nullptr)) copy = nullptr;
  }
  // The source is now read from the disk, or seeded if it has no folder. The pack in `loaded` is
  // not used, as the second lookup is what brings in the replacements.
  if (!copy && (!loadUserDataFromDisk(sourceUID, sourceName, true, nullptr, &loaded) ||
                !getUserPackByUserUID(nullptr, sourceUID, true, &copy, nullptr))) {
    return 0;
  }
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IPack> users;
  CInterfacePtr<IPack> noCollections;
  // The copy takes on the target's identity before it joins the list, and starts with no
  // collections, since those belong to their user.
  if (!succeeded(copy->putString(kUserNameKey, targetName)) || !succeeded(copy->putString(kUserUIDKey, targetUID)) ||
      !succeeded(createListPackInstance(&noCollections)) || !succeeded(copy->putPack(kCollectionsKey, noCollections)) ||
      !listOrEmpty(m_rootPack, kUsersKey, &users) || !succeeded(users->appendPack(copy)) ||
      !succeeded(m_rootPack->putPack(kUsersKey, users))) {
    return 0;
  }
  for (const tSupportedSet& row : g_supportedSets) {
    int has = 0;
    // Collections are not queued because the copy's list is empty.
    if (row.code != kCollectionsKey && succeeded(copy->hasKey(row.code, &has)) && has) {
      m_unsavedPaths.insert(targetPath + "/" + CUtils::keyToString(row.code));
    }
  }
  return 1;
}

int COptionsMgr::deleteUserLocal(const CXString& userName) {
  {
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    CInterfacePtr<IPack> users;
    int found = 0;
    unsigned index = 0;
    // A user who is not loaded is no error; there is merely nothing to take out of the list.
    if (getUsersList(&users)) {
      if (!findSetInList(users, kUserNameKey, userName, &found, nullptr, &index)) return 0;
      if (found && (!succeeded(users->deleteIndItem(index)) || !succeeded(m_rootPack->putPack(kUsersKey, users)))) {
        return 0;
      }
    }
  }
  CXString uid;
  CXString userPath;
  scGetUserUIDByName(&userName, &uid);
  if (!CUtils::getUserOptionsPath(uid, &userPath)) return 0;
  {
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    // Pending paths are dropped before the folder is deleted, so that a deferred write does not
    // bring back a list of the deleted user.
    std::erase_if(m_unsavedPaths, [&](const CXString& path) { return path.startsWith(userPath, kStringCompareExact); });
  }
  // The folder goes also when the user was not loaded.
  return deleteUserDir(uid);
}

int COptionsMgr::deleteUserDir(const CXString& uid) {
  CuerSilentScope silent;
  CInterfacePtr<IFileRef> folder;
  bool created = false;
  // A folder that cannot be found needs no deleting and counts as success.
  if (!getOptionsUserRef(uid, CXString(), false, &folder, &created)) return 1;
  std::error_code failed;
  // The error code keeps a failed removal from throwing, and the result stays 1 either way.
  std::filesystem::remove_all(nativePathOf(folder), failed);
  return 1;
}

// ---- Copying application options

int COptionsMgr::setUserSettings(IUserInfo* caller, const CXString& sourceUID, IPack* targetUIDs) {
  if (!targetUIDs) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IUserContext> callerContext;
  // Without a caller the current user's context is used; a caller that offers no context is
  // refused.
  if (caller ? !interfaceOf(caller, IID_IUserContext, &callerContext) : !getCurrentUserContext(&callerContext)) {
    return uerNoError(kgdbErrNoPermission);
  }
  CXString sourcePath;
  CInterfacePtr<IUserContext> source;
  CInterfacePtr<IPack> options;
  unsigned count = 0;
  // The source's options are read once, ahead of the loop, and the same pack is saved for each
  // target.
  if (!CUtils::getApplicationOptionsPath(sourceUID, 0, &sourcePath) || !getUserContextForUID(sourceUID, &source) ||
      !readUserOptions(source, true) || !loadOptionsPackLocal(source, sourcePath, &options) ||
      !succeeded(targetUIDs->countItems(&count))) {
    return 0;
  }
  // Targets are handled in order and the first failure ends the loop. If the third of five fails,
  // the first two keep the new options and the last two are not touched.
  for (unsigned i = 0; i < count; ++i) {
    unsigned type = 0;
    unsigned size = 0;
    CXString targetUID;
    CXString targetPath;
    CInterfacePtr<IUserContext> target;
    if (!succeeded(targetUIDs->getIndPtr(i, &type, nullptr, &size))) return 0;
    if (type != "UChr"_4cc && type != "text"_4cc) return uerNoError(kgdbErrInvalidArgument);
    // The caller's own permissions decide what it may write into others.
    if (!succeeded(targetUIDs->getIndString(i, &targetUID)) || !getUserContextForUID(targetUID, &target) ||
        !readUserOptions(target, true) || !CUtils::getApplicationOptionsPath(targetUID, 0, &targetPath) ||
        !saveOptionsPackLocal(callerContext, targetPath, options)) {
      return 0;
    }
  }
  return 1;
}

// ---- Unloading users

int COptionsMgr::unloadDisconnectedUsersLocal(IUserContext* /*context*/) {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IPack> users;
  CDBManagerServer* const server = CDBManagerServer::getInstance();
  // Without the server root nobody can be told to have gone.
  if (!server || !getUsersList(&users)) return 1;
  // Taken once before the loop, this spares the path search for each user when nothing is waiting
  // to be written.
  const bool hadUnsaved = !m_unsavedPaths.empty();
  CXString builtIn[2];
  const CXString builtInNames[2] = {CXString(kDefaultUserName), CXString(kServerProcessUserName)};
  for (unsigned i = 0; i < 2; ++i) scGetUserUIDByName(&builtInNames[i], &builtIn[i]);
  unsigned count = 0;
  bool removed = false;
  int all = succeeded(users->countItems(&count));
  // Runs from the end because deleting an item moves the later ones down. With three users the
  // indexes are 2, 1, 0; after deleting 1 the former 2 takes its place, and it has been handled
  // already.
  for (unsigned i = count; all && i-- > 0;) {
    CInterfacePtr<IPack> user;
    CXString uid;
    CXString name;
    CXString userPath;
    int has = 0;
    if (!succeeded(users->getIndPack(i, &user)) || !readSetName(user, kUserUIDKey, &has, &uid) ||
        !readSetName(user, kUserNameKey, &has, &name)) {
      all = 0;
      break;
    }
    // Users without a UID, the two built-in users and connected users stay loaded.
    if (uid.length() == 0 || uid == builtIn[0] || uid == builtIn[1] || server->isUserConnected(name)) continue;
    // The user's pending lists are written before its options leave memory.
    if (hadUnsaved && CUtils::getUserOptionsPath(uid, &userPath)) {
      // The paths are gathered first, as erasing from m_unsavedPaths while looping over it would
      // invalidate the iterator.
      std::set<CXString> own;
      for (const CXString& path : m_unsavedPaths) {
        if (path.startsWith(userPath, kStringCompareExact)) own.insert(path);
      }
      for (const CXString& path : own) {
        m_unsavedPaths.erase(path);
        writePath(path);
      }
    }
    all = succeeded(users->deleteIndItem(i));
    removed = removed || all;
  }
  // The shortened list is stored even if a later user failed, so the removals already made are
  // kept; the result is still 0 in that case.
  return (!removed || succeeded(m_rootPack->putPack(kUsersKey, users))) && all;
}
