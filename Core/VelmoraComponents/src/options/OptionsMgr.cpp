// The options store (OptionsMgr.h): its class identity, its interface
// parts, its life cycle, the operations on files and folders, and the
// helpers that every part of the store uses.

#include "options/OptionsMgr.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include "CCthLockGuard.h"
#include "CCthReadWriteLock.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/UserContextWrapper.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "updProductInfo.h"

// Presents one store object through five interfaces and supplies the ground the other parts of the
// store stand on. Calls come in at nested interface parts and go on to the store's own methods,
// except the listener calls, which go straight to `m_listeners`. Changes to role folders run under
// the process-wide lock, while the root pack and the unsaved paths are guarded by `m_lock`. The
// shared sets are read into `m_rootPack` once, and lists go back to disk through `saveSetsList`,
// which finds the file and then writes it. Closing and the final release both flush what is still
// unsaved.
ORVAN_IMPLEMENT_CREATABLE(COptionsMgr, CLSID_OptionsMgr, "Orvan.OptionsMgr.1", "OptionsMgr")

ORVAN_BEGIN_INTERFACE_MAP(COptionsMgr, COrvanTarget)
ORVAN_INTERFACE_PART(COptionsMgr, IID_IOptionsMgr, IOptionsMgr)
ORVAN_INTERFACE_PART(COptionsMgr, IID_IOptionsMgrServer, IOptionsMgrServer)
ORVAN_INTERFACE_PART(COptionsMgr, IID_INotifyOptionsMgr, INotifyOptionsMgr)
ORVAN_INTERFACE_PART(COptionsMgr, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(COptionsMgr, IID_INotifyIdle, INotifyIdle)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgr, IOptionsMgr)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgr, IOptionsMgrServer)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgr, INotifyOptionsMgr)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgr, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgr, INotifyIdle)

#define OPTIONS_FORWARD(Part, name, parameters, arguments) \
  GDB_FORWARD_PART(COptionsMgr, Part, name, parameters, arguments)

OPTIONS_FORWARD(IOptionsMgr, loadOptionsPack, (const CXString& path, IPack** pack), (path, pack))
OPTIONS_FORWARD(IOptionsMgr, saveOptionsPack, (const CXString& path, IPack* pack), (path, pack))
OPTIONS_FORWARD(IOptionsMgr, loadUserOptions, (IPack * *pack), (pack))
OPTIONS_FORWARD(IOptionsMgr, saveUserLRUs, (IPack * lruPack), (lruPack))
OPTIONS_FORWARD(IOptionsMgr, copyUserSet, (int listKey, const CXString& from, const CXString& to, int toServer),
                (listKey, from, to, toServer))
OPTIONS_FORWARD(IOptionsMgr, renameUserSet, (int listKey, const CXString& oldName, const CXString& newName),
                (listKey, oldName, newName))
OPTIONS_FORWARD(IOptionsMgr, deleteUserSet, (int listKey, const CXString& name), (listKey, name))
OPTIONS_FORWARD(IOptionsMgr, newUserSetFromPack, (int listKey, const CXString& name, int toServer, IPack* pack),
                (listKey, name, toServer, pack))

OPTIONS_FORWARD(IOptionsMgrServer, close, (), ())
OPTIONS_FORWARD(IOptionsMgrServer, getOptionsFileRef,
                (const CXString& userUID, const CXString& fileName, int server, IFileRef** ref),
                (userUID, fileName, server, ref))
OPTIONS_FORWARD(IOptionsMgrServer, mergeSharedSetsFromPath, (const CXString& path, tHandleDuplicatesMode mode),
                (path, mode))
OPTIONS_FORWARD(IOptionsMgrServer, mergeSharedSetsFromPack, (IPack * sets, tHandleDuplicatesMode mode),
                (sets, mode))
OPTIONS_FORWARD(IOptionsMgrServer, duplicateUser, (const CXString& sourceUID, const CXString& targetUID),
                (sourceUID, targetUID))
OPTIONS_FORWARD(IOptionsMgrServer, deleteUser, (const CXString& userName), (userName))
OPTIONS_FORWARD(IOptionsMgrServer, createRoleDirectory, (const CXString& roleUID), (roleUID))
OPTIONS_FORWARD(IOptionsMgrServer, deleteRoleDirectory, (const CXString& roleUID), (roleUID))
OPTIONS_FORWARD(IOptionsMgrServer, renameRoleDirectory, (const CXString& oldRoleUID, const CXString& newRoleUID),
                (oldRoleUID, newRoleUID))
OPTIONS_FORWARD(IOptionsMgrServer, setUserSettings,
                (IUserInfo * caller, const CXString& sourceUID, IPack* targetUIDs),
                (caller, sourceUID, targetUIDs))
OPTIONS_FORWARD(IOptionsMgrServer, backup, (IFileRef * destinationFolder, const CXString& zipName),
                (destinationFolder, zipName))

tResultCode COptionsMgr::XINotifyOptionsMgr::addPreferencesChangeListener(const CXString& path,
                                                                          INotifyPrefsChanged* listener) {
  // Inside a nested part `this` is the part and not the store, so the macro has to come first: it
  // supplies `pThis`, the enclosing object.
  ORVAN_METHOD_PROLOGUE(COptionsMgr, INotifyOptionsMgr);
  // Written out instead of using OPTIONS_FORWARD because the target is the member `m_listeners`
  // and the store has no method of this name. Neither the global lock nor `m_lock` is taken here.
  return comResultOf(pThis->m_listeners.addPreferencesChangeListener(path, listener));
}

tResultCode COptionsMgr::XINotifyOptionsMgr::removePreferencesChangeListener(const CXString& path,
                                                                             INotifyPrefsChanged* listener) {
  ORVAN_METHOD_PROLOGUE(COptionsMgr, INotifyOptionsMgr);
  return comResultOf(pThis->m_listeners.removePreferencesChangeListener(path, listener));
}

tResultCode COptionsMgr::XINotifyOptionsMgr::removeAllPreferencesChangeListenerEntries(
    INotifyPrefsChanged* listener) {
  ORVAN_METHOD_PROLOGUE(COptionsMgr, INotifyOptionsMgr);
  return comResultOf(pThis->m_listeners.removeAllPreferencesChangeListenerEntries(listener));
}

OPTIONS_FORWARD(IMessageSink, handleMessage,
                (IUserInfo * caller, unsigned code, IPack* request, ITarget* callbackTarget, IPack** reply,
                 IUnknown** newObject),
                (caller, code, request, callbackTarget, reply, newObject))
OPTIONS_FORWARD(IMessageSink, setConnectionMgrServices, (IConnectionMgrServices * services, int targetID),
                (services, targetID))
OPTIONS_FORWARD(INotifyIdle, doIdle, (int* didWork), (didWork))

#undef OPTIONS_FORWARD

namespace {

// The key of the preference "WriteOptionsImmediately".
constexpr const char* kWriteOptionsImmediatelyKey = "{20EF4C55-5544-4cf9-A0CC-9A5F3786EDD9}";

}  // namespace

COptionsMgr::COptionsMgr() : CGDBObject("COptionsMgr") {
  // Paired with the decrease in the destructor; the two must stay one for one, or the module's
  // usage count drifts.
  increaseModuleUsage(__FILE__, __LINE__);
  m_writeImmediately = CPrefs().getPrefBool(kWriteOptionsImmediatelyKey, 0);
}

COptionsMgr::~COptionsMgr() { decreaseModuleUsage(__FILE__, __LINE__); }

// The order matters: the closing flag is set and the expiry registrations are dropped before the
// last write, and the base class comes last because it ends the object's life.
void COptionsMgr::OnFinalRelease() {
  m_closing = 1;
  m_expirationSets.clear();
  {
    // The inner block releases `m_lock` before the base class is called. The guard refers to a
    // member, so it must not outlive the object.
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (guard.locked()) writeUnsavedPaths();
  }
  COrvanTarget::OnFinalRelease();
}

// ---- The connection's services

int COptionsMgr::setConnectionMgrServices(IConnectionMgrServices* /*services*/, int targetID) {
  // Only the target ID is kept; no reference to the services object is taken or stored.
  setTargetID(targetID);
  return 1;
}

// ---- Files and folders

int COptionsMgr::close() {
  // Returns 1 whatever the writes gave: a path whose write failed stays among the unsaved ones, so
  // success here does not prove that everything is on disk.
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (guard.locked()) writeUnsavedPaths();
  return 1;
}

// With `isServer` the UID is ignored. For a user, asking for the reference already makes the
// missing folder levels, since `create` is passed as true; whether the folder is new is not passed
// on.
int COptionsMgr::getOptionsFileRef(const CXString& userUID, const CXString& fileName, int isServer,
                                   IFileRef** out) {
  if (isServer) return getOptionsServerRef(fileName, out);
  bool created = false;
  return getOptionsUserRef(userUID, fileName, true, out, &created);
}

// The lock must be a named local: it is then held until the return expression has been evaluated,
// so it covers the work on the folder. If it cannot be taken, `&&` stops before the folder is
// touched, with the error already recorded by CGlobalLock.
int COptionsMgr::createRoleDirectory(const CXString& roleUID) {
  const CGlobalLock global(true);
  return global.held() && createRoleDirectoryLocal(roleUID);
}

int COptionsMgr::deleteRoleDirectory(const CXString& roleUID) {
  const CGlobalLock global(true);
  return global.held() && deleteRoleDirectoryLocal(roleUID);
}

// One write lock spans both the check that the new folder does not exist and the rename, so no
// other holder of the lock in this process can make that folder in between.
int COptionsMgr::renameRoleDirectory(const CXString& oldRoleUID, const CXString& newRoleUID) {
  const CGlobalLock global(true);
  return global.held() && renameRoleDirectoryLocal(oldRoleUID, newRoleUID);
}

int COptionsMgr::saveSetsList(const CXString& ownerUID, IPack* list, const CXString& fileName, bool isServer,
                              bool writeWhenEmpty) {
  // A missing list counts as nothing to write, unlike an empty one.
  if (!list) return 1;
  unsigned entries = 0;
  // With 0 entries, a shared list whose type is not written when empty returns 1 here, before any
  // file reference is made, so a file already there stays as it is. The same empty list of a user
  // is saved. If counting fails, the list is saved too.
  if (isServer && !writeWhenEmpty && succeeded(list->countItems(&entries)) && entries == 0) return 1;
  CInterfacePtr<IFileRef> file;
  return getOptionsFileRef(ownerUID, fileName, isServer, &file) && saveToFile(list, file);
}

int COptionsMgr::loadSharedSets() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // Tested under the lock, so that of two threads arriving together one reads the files and the
  // other finds the root ready.
  if (m_rootPack) return 1;
  CInterfacePtr<IPack> root;
  CInterfacePtr<IFileRef> options;
  // Everything is read into the local `root` first; a failure leaves `m_rootPack` null, and the
  // next call tries again.
  if (!succeeded(createRecPackInstance(&root)) || !getOptionsDirRef(false, true, &options) ||
      !readServerOptions(options, root)) {
    return 0;
  }
  // From here on later calls return 1 at once, so the expiry dates below are registered only by
  // the call that did the reading.
  m_rootPack = root;
  CInterfacePtr<IPack> shared;
  int has = 0;
  // A store without shared sets is a success, with no dates to register. The path "/SSET" stands
  // for the whole shared record.
  return !succeeded(root->hasKey("SSET"_4cc, &has)) || !has ||
         (succeeded(root->getPack("SSET"_4cc, &shared)) && checkExpirationDate(CXString("/SSET"), shared));
}

// Nothing is cached, and `*out` is set only on success, when the caller takes over the reference.
int COptionsMgr::loadRoleDataFromDisk(const CXString& roleUID, IPack** out) {
  CInterfacePtr<IFileRef> options;
  CInterfacePtr<IFileRef> roles;
  CInterfacePtr<IFileRef> role;
  CInterfacePtr<IPack> record;
  CXString escaped;
  int exists = 0;
  // The UID is escaped without shortening, so the folder name can be longer than a user's.
  // `childRef` only builds a reference: a role without a folder fails at the existence test, and
  // no folder is made for it.
  if (!getOptionsDirRef(false, true, &options) || !escapeForFileName(roleUID, false, &escaped) ||
      !childRef(options, CXString("Roles"), &roles) || !childRef(roles, escaped, &role) ||
      !succeeded(role->fileExists(&exists)) || !exists || !succeeded(createRecPackInstance(&record)) ||
      !readLRUs(role, record) || !readAnySets(role, record, true, true, false)) {
    return 0;
  }
  *out = record.detach();
  return 1;
}

// Hands out a copy, so that the caller can walk it without holding the lock while other threads
// change the original.
std::set<CXString> COptionsMgr::unsavedPaths() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return m_unsavedPaths;
}

// ---- Helpers

CCthReadWriteLock& COptionsMgr::globalLock() {
  // A function-local static gives every store in the process the same lock, constructed on first
  // use even when several threads arrive at once.
  static CCthReadWriteLock lock;
  return lock;
}

int COptionsMgr::getCurrentUserContext(IUserContext** out) {
  *out = nullptr;
  CInterfacePtr<IUserInfo> user;
  // No user information is success with a null context, which callers must expect; user
  // information that offers no context is error 27 instead.
  if (!scGetCurrentUserInfo(&user) || !user) return 1;
  return interfaceOf(user, IID_IUserContext, out) || uerNoError(kgdbErrNoPermission);
}

namespace {

// One pointer for all stores, read without a lock; set it while no other thread is asking for
// contexts.
COptionsMgr::tUserContextSource g_userContextSource = nullptr;

}  // namespace

void COptionsMgr::setUserContextSource(tUserContextSource source) { g_userContextSource = source; }

int COptionsMgr::getUserContextForUID(const CXString& uid, IUserContext** out) {
  // A source set here replaces the whole lookup below, including its error codes.
  if (g_userContextSource) return g_userContextSource(uid, out);
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<IPack> data;
  // A missing server root, a missing authenticator and an unknown user all end in the same error
  // 27.
  if (!root || !root->getAuthenticator(&authenticator) || !authenticator ||
      !authenticator->getUserContextDataByUniqueID(uid, &data)) {
    return uerNoError(kgdbErrNoPermission);
  }
  CUserContextWrapper* const wrapper = new (std::nothrow) CUserContextWrapper;
  if (!wrapper) return uerNoError(kgdbErrOutOfMemory);
  // The query gives the caller a reference of its own. The release that follows drops the one from
  // creation, so after a failure it is the last one and the wrapper goes away.
  const int made = wrapper->initialize(data) &&
                   succeeded(wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(out)));
  wrapper->ExternalRelease();
  return made;
}

// A given context decides alone; the server process's name and the system's login name are used
// only without one.
int COptionsMgr::getUserName(IUserContext* context, CXString* out) {
  if (context) return succeeded(context->getLoginName(out));
  if (updProductIsServer() || updProductIsServerSide()) {
    *out = CXString(kServerProcessUserName);
    return 1;
  }
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // Both tests are needed: `getpwuid_r` returns 0 with a null result when the user ID has no
  // entry. The name found points into `buffer`, which lives only until this method returns.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found) {
    return uerNoError(kgdbErrNoPermission);
  }
  *out = CXString(found->pw_name);
  return 1;
}

int COptionsMgr::getUserContextOptionsPath(IUserContext* context, bool withSlash, CXString* out) {
  CXString uid;
  if (!scGetUserUID(context, &uid) || !CUtils::getUserOptionsPath(uid, out)) return 0;
  const std::string text = out->getUTF8String();
  // Adds the slash only when it is missing: "/USRS/x" becomes "/USRS/x/", and "/USRS/x/" stays as
  // it is.
  if (withSlash && (text.empty() || text.back() != '/')) *out = *out + "/";
  return 1;
}

int COptionsMgr::hasUserSetPermission(IUserContext* context, u32 setType, const CXString& setName, unsigned mask,
                                      int* allowed) {
  *allowed = 1;
  const tSupportedSet* const row = findSupportedSet(setType);
  // Unknown set types, types without permission checks, calls without a context and processes that
  // are not a server are all allowed without asking.
  if (!row || !row->permissionChecked || !context || !updProductIsServer()) return 1;
  // The return value tells whether the question could be answered, and `*allowed` holds the
  // answer. Callers must test the return value first, since `*allowed` starts as 1.
  return succeeded(context->hasUserSetPermissions(int(setType), setName, mask, allowed));
}
