// The session's preference cache (CVelmoraSession.h): the user's options
// tree, loaded from the options store once and brought up to date path by
// path as the store reports changes; the temporary options tree of the
// module dialogs; and the registry preference mirrored from the user's
// application options.
//
// Every member used here is guarded by the session's recursive lock; the
// store's change reports arrive on its own thread and take the same lock.
// Each change of the trees is told to the set-list memo once it is made.

#include <new>

#include "CCthLockGuard.h"
#include "CPreferences.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "FourCharCode.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "IRefPack.h"
#include "IUserContext.h"
#include "RefPack.h"
#include "session/SessionPreferencePaths.h"
#include "guidToString.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {


// The registry preference that mirrors the user's application option
// 'DACl'.
constexpr char kMirroredPreferenceKey[] = "{DF77F946-E1DA-47f0-870D-2E59AA8B49E7}";

// The pack's change state; a pack that does not track changes counts as
// changed.
int changedStateOf(IPack* pack) {
  CInterfacePtr<IRefPack> tracking;
  int changed = 1;
  if (pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)) != kcomSuccess ||
      tracking->getChangedState(&changed) != kcomSuccess) {
    return 1;
  }
  return changed;
}

void clearChangedState(IPack* pack) {
  CInterfacePtr<IRefPack> tracking;
  if (pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)) == kcomSuccess)
    tracking->setChangedState(0);
}

// A new change-tracking record or list pack.
CInterfacePtr<IPack> newRecord() {
  CInterfacePtr<IPack> pack;
  CRefPack::createAsRecPack(&pack);
  return pack;
}

CInterfacePtr<IPack> newList() {
  CInterfacePtr<IPack> pack;
  CRefPack::createAsListPack(&pack);
  return pack;
}

// Gives the module options an empty 'SOpt' list when they have none.
int ensureOptionsList(IPack* moduleOptions) {
  int has = 0;
  if (moduleOptions->hasKey("SOpt"_4cc, &has) != kcomSuccess) return 0;
  if (has) return 1;
  const CInterfacePtr<IPack> list = newList();
  return list && moduleOptions->putPack("SOpt"_4cc, list) == kcomSuccess;
}

}  // namespace

int isAssetHandlingSetsPath(const CXString& path) {
  return path.indexOf(CXString("/AHST/")) > 0 || path.endsWith(CXString("/AHST"), kStringCompareExact);
}

int CVelmoraSession::userUID(CXString* uid) {
  if (!m_lock.lock()) return 0;
  const CInterfacePtr<IUserContext> serverContext(m_serverUserContext);
  m_lock.unlock();
  return scGetUserUID(serverContext, uid);
}

// Loading and reloading need the options store: after a reset the check
// fails with 54.
int CVelmoraSession::usableStore() {
  CInterfacePtr<IOptionsMgr> optionsMgr;
  return checkConsistency(&optionsMgr, nullptr, nullptr, nullptr);
}

int CVelmoraSession::loadPrefsTree_locked() {
  CInterfacePtr<IPack> tree;
  CInterfacePtr<IPack> cache;
  CXString uid;
  if (!m_optionsMgr) return 0;
  // The store's own answer is the reason the preferences are unavailable.
  const tResultCode loaded = m_optionsMgr->loadUserOptions(&tree);
  if (loaded != kcomSuccess) return uerNoError(int(loaded));
  if (!tree || !userUID(&uid) || !CRefPack::createFromPack(tree, &cache)) return 0;
  m_prefsTree = cache;
  m_setLists.noteChange();
  updateRegistryFromPreferences(m_prefsTree, uid);
  return 1;
}

int CVelmoraSession::getOptionsPack(const CXString& path, IPack** pack) {
  if (!usableStore()) return 0;
  CCthLockGuard guard(m_lock);
  if (!guard.locked() || (!m_prefsTree && !loadPrefsTree_locked())) return 0;
  applyPreferenceUpdates_locked();
  return CUtils::getOptionsPackByPath(m_prefsTree, path, pack);
}

// Every change that leaves work for the next read (a load, a reported
// path, a reset) moves the edition on, so while it stands where a read
// found the cache ready the lock need not be taken again.
int CVelmoraSession::readyForPreferences() {
  if (m_readyEdition.load(std::memory_order_acquire) == m_setLists.edition()) return 1;
  if (!usableStore()) return 0;
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_tempOptionsPackSet) {
    if (!m_prefsTree && !loadPrefsTree_locked()) return 0;
    applyPreferenceUpdates_locked();
  }
  m_readyEdition.store(m_setLists.edition(), std::memory_order_release);
  return 1;
}

int CVelmoraSession::readOneState(const std::function<int()>& read) {
  CCthLockGuard guard(m_lock);
  return guard.locked() && read();
}

int CVelmoraSession::getPreferences(CPreferences** preferences, int childReference) {
  if (!readyForPreferences()) return 0;
  CPreferences* const made = new (std::nothrow) CPreferences;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(this, childReference)) {
    made->Release();
    return 0;
  }
  *preferences = made;
  return 1;
}

int CVelmoraSession::getPreferences(CPreferences** preferences) { return getPreferences(preferences, 0); }

int CVelmoraSession::setTempOptionsPack(IPack* tree) {
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr)) return 0;
  CCthLockGuard guard(m_lock);
  if (!guard.locked() || m_tempOptionsPackSet || !tree) return 0;
  m_savedPrefsTree = m_prefsTree;
  m_prefsTree = tree;
  m_tempOptionsPackSet = 1;
  m_setLists.noteChange();
  return 1;
}

int CVelmoraSession::resetTempOptionsPack() {
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr)) return 0;
  CCthLockGuard guard(m_lock);
  if (!guard.locked() || !m_tempOptionsPackSet) return 0;
  m_prefsTree = m_savedPrefsTree;
  m_savedPrefsTree = nullptr;
  m_tempOptionsPackSet = 0;
  m_setLists.noteChange();
  return 1;
}

int CVelmoraSession::isTempOptionsPackSet() {
  if (!checkConsistency(nullptr, nullptr, nullptr, nullptr)) return 0;
  CCthLockGuard guard(m_lock);
  return guard.locked() ? m_tempOptionsPackSet : 0;
}

int CVelmoraSession::preferencesChanged(const CXString& changedPath, const CXString&) {
  if (!usableStore()) return 0;
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return 0;
  // Without a cache the next load reads the current tree anyway.
  if (!m_prefsTree) return 1;
  if (m_reloadImmediately) return reloadPrefsPath_locked(changedPath);
  addPendingPath_locked(changedPath);
  // Kept set lists are not read through getOptionsPack, which reloads the
  // pending paths: the next question looks its lists up again.
  m_setLists.noteChange();
  return 1;
}

// Keeps only the shortest covering paths: a path already covered by an
// entry (equal, or an extension of it) adds nothing; entries that extend
// the new path give way to it.
void CVelmoraSession::addPendingPath_locked(const CXString& path) {
  CStdSet<CXString> extensions;
  CStdSet<CXString>::CIterator it;
  m_pendingPrefPaths.iterator(&it);
  for (CXString entry; it.next(&entry);) {
    if (path.startsWith(entry, kStringCompareExact)) return;
    if (entry.startsWith(path, kStringCompareExact)) extensions.add(entry);
  }
  m_pendingPrefPaths.removeAll(extensions);
  m_pendingPrefPaths.add(path);
}

int CVelmoraSession::applyPreferenceUpdates_locked() {
  CuerSilentScope silent;
  const CStdSet<CXString> pending(m_pendingPrefPaths);
  m_pendingPrefPaths.clear();
  // The first failing reload ends the round; the paths after it stay stale
  // until they change again.
  CStdSet<CXString>::CIterator it;
  pending.iterator(&it);
  CXString path;
  while (it.next(&path) && reloadPrefsPath_locked(path)) continue;
  return 1;
}

int CVelmoraSession::reloadPrefsPath_locked(const CXString& path) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> loaded;
  if (!m_optionsMgr || m_optionsMgr->loadOptionsPack(path, &loaded) != kcomSuccess || !loaded) return 0;
  // A reload never writes into a temporary tree.
  IPack* const target = m_tempOptionsPackSet ? m_savedPrefsTree : m_prefsTree;
  if (!target) return 0;
  const int changedBefore = changedStateOf(target);
  if (!CUtils::setOptionsPackByPath(target, path, loaded)) return 0;
  m_setLists.noteChange();
  // A reload is no change of the user's.
  if (!changedBefore) clearChangedState(target);
  if (isAssetHandlingSetsPath(path) && !reloadAppEnvModules_locked()) return 0;
  CXString uid;
  CXString applicationPath;
  if (path.startsWith(CXString("/USRS"), kStringCompareExact) && userUID(&uid) &&
      CUtils::getApplicationOptionsPath(uid, 1, &applicationPath) &&
      applicationPath.startsWith(path, kStringCompareExact)) {
    updateRegistryFromPreferences(target, uid);
  }
  return 1;
}

int updateRegistryFromPreferences(IPack* tree, const CXString& userUID) {
  CuerSilentScope silent;
  CXString path;
  CInterfacePtr<IPack> application;
  int has = 0;
  if (!CUtils::getApplicationOptionsPath(userUID, 1, &path) ||
      !CUtils::getOptionsPackByPath(tree, path, &application) ||
      application->hasKey("DACl"_4cc, &has) != kcomSuccess) {
    return 0;
  }
  if (!has) return 1;
  int value = 0;
  if (application->getLong("DACl"_4cc, &value) != kcomSuccess) return 0;
  CPrefs().setPrefInteger(kMirroredPreferenceKey, u32(value));
  return 1;
}

int createTempOptionsPack(IPack* moduleOptions, const _GUID& moduleID, const CXString& setName, IPack** tree) {
  CXString moduleText;
  const CInterfacePtr<IPack> module = newRecord();
  const CInterfacePtr<IPack> modules = newList();
  const CInterfacePtr<IPack> set = newRecord();
  const CInterfacePtr<IPack> sets = newList();
  const CInterfacePtr<IPack> shared = newRecord();
  CInterfacePtr<IPack> root = newRecord();
  const bool made = moduleOptions && module && modules && set && sets && shared && root &&
                    guidToString(moduleID, &moduleText, 0) &&
                    module->putString("UID "_4cc, moduleText) == kcomSuccess &&
                    module->putLong("MTyp"_4cc, 1) == kcomSuccess && ensureOptionsList(moduleOptions) &&
                    module->putPack("SOpG"_4cc, moduleOptions) == kcomSuccess &&
                    modules->appendPack(module) == kcomSuccess &&
                    set->putString("SNam"_4cc, setName) == kcomSuccess &&
                    set->putPack("MoPr"_4cc, modules) == kcomSuccess && sets->appendPack(set) == kcomSuccess &&
                    shared->putPack("AHST"_4cc, sets) == kcomSuccess &&
                    root->putPack("SSET"_4cc, shared) == kcomSuccess;
  if (!made) return 0;
  *tree = root.detach();
  return 1;
}
