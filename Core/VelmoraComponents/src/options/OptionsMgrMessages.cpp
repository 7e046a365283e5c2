// The options store's remote requests (OptionsMgr.h): the dispatch of the
// codes that the store's server sink passes on, and one handler per code.
// Each handler holds the global lock in the mode its code needs for the
// Local operation and its reply only; listeners and the roles hear of a
// change after the lock is released.

#include "options/OptionsMgr.h"

#include "FourCharCode.h"
#include "IPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "authentication/Authenticator.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "serverroot/DBManagerServer.h"

namespace {

// Answers the store's requests by code: handleMessage takes the user context from the caller and
// picks a handler, which reads its items from the request pack, runs the matching Local method and
// builds a reply where the code has one. The item helpers give 0 for a null request or an
// unreadable item, so a handler can chain them with the Local call in one condition. Handlers that
// only read take the global lock with false, the others with true. Values needed after the locked
// block, such as the set type and the shared flag, are declared outside it.
typedef CInterfacePtr<IPack> tPackRef;

// A code the store does not know.
constexpr int kgdbErrUnknownOptionsMessage = 3001;
// The mode of a merge whose request names none: both sets stay.
constexpr int kDefaultMergeMode = kKeepBothSets;

int textItem(IPack* request, u32 key, CXString* text) {
  return request && succeeded(request->getString(key, text));
}

int longItem(IPack* request, u32 key, int* value) { return request && succeeded(request->getLong(key, value)); }

int boolItem(IPack* request, u32 key, int* value) { return request && succeeded(request->getBool(key, value)); }

int packItem(IPack* request, u32 key, IPack** pack) { return request && succeeded(request->getPack(key, pack)); }

// 'SetT' as the set-list code: the three numbers older clients send for
// the view and asset-handling sets, else the code itself.
int setTypeItem(IPack* request, u32* setType) {
  int value = 0;
  if (!longItem(request, "SetT"_4cc, &value)) return 0;
  // The counterpart of the client's putSetType: a 1 becomes 'CTVW', and a value outside 0 to 2 is
  // taken as the code itself. The handlers and Local methods therefore work with codes and not
  // with the short numbers.
  switch (value) {
    case 0:
      *setType = "RCVW"_4cc;
      break;
    case 1:
      *setType = "CTVW"_4cc;
      break;
    case 2:
      *setType = "AHST"_4cc;
      break;
    default:
      *setType = u32(value);
  }
  return 1;
}

// A new reply holding the change counter.
int timeStampReply(u32 changeCounter, IPack** reply) {
  tPackRef made;
  // The counter travels as a signed number, so 0xFFFFFFFF arrives as -1. *reply is written only
  // when every step has worked, and detach then hands the reference to the caller.
  if (!reply || !succeeded(createRecPackInstance(&made)) || !succeeded(made->putLong("TIME"_4cc, int(changeCounter))))
    return 0;
  *reply = made.detach();
  return 1;
}

// Wraps one pack under the given key. As in timeStampReply, a failure leaves *reply untouched and
// the half-made pack is freed by its smart pointer.
int packReply(u32 key, IPack* pack, IPack** reply) {
  tPackRef made;
  if (!reply || !succeeded(createRecPackInstance(&made)) || !succeeded(made->putPack(key, pack))) return 0;
  *reply = made.detach();
  return 1;
}

// The server root's authenticator, null (no error) in a process without one.
CInterfacePtr<CAuthenticator> rootAuthenticator() {
  CInterfacePtr<CAuthenticator> authenticator;
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  CuerSilentScope silent;
  // A failed lookup is cleared, so the result is null with no error left behind; callers test the
  // pointer before using it.
  if (root && !root->getAuthenticator(&authenticator)) uerResetError();
  return authenticator;
}

// Whether the caller is logged in as an administrator; error 27 when not.
int callerIsAdministrator(IUserInfo* caller) {
  int loggedIn = 0;
  int administrator = 0;
  // A failed query gives 0 without the permission error, which is kept for a caller whose state
  // was read and who is not an administrator.
  if (!succeeded(caller->getLoggedIn(&loggedIn, &administrator))) return 0;
  return administrator || uerNoError(kgdbErrNoPermission);
}

}  // namespace

int COptionsMgr::handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget*, IPack** reply,
                               IUnknown**) {
  CInterfacePtr<IUserContext> context;
  // The context is needed before the code is looked at, so a caller without one is refused for
  // every code.
  if (!caller || !interfaceOf(caller, IID_IUserContext, &context)) return 0;
  switch (code) {
    case "RdUO"_4cc:
      return handleRemoteReadUserOptions(context, request, reply);
    case "GUOT"_4cc:
      return handleRemoteGetUserOptionsTimeStamp(context, request, reply);
    case "LUOP"_4cc:
      return handleRemoteLoadOptionsPack(context, request, reply);
    case "SUOP"_4cc:
      return handleRemoteSaveOptionsPack(context, request);
    case "WrLs"_4cc:
      return handleRemoteWriteUserLRUs(context, request);
    case "CpyS"_4cc:
      return handleRemoteCopyUserSet(context, request);
    case "RnmS"_4cc:
      return handleRemoteRenameUserSet(context, request);
    case "DelS"_4cc:
      return handleRemoteDeleteUserSet(context, request);
    case "NSFP"_4cc:
      return handleRemoteNewUserSetFromPack(context, request);
    case "MSSt"_4cc:
      // The administrator test stands before the handler in the && chain, so a refused caller
      // never reaches the lock or the request. The same holds for 'UDCU'.
      return callerIsAdministrator(caller) && handleRemoteMergeSharedSets(context, request);
    case "UDCU"_4cc:
      return callerIsAdministrator(caller) && handleRemoteUnloadDisconnectedUsers(context, request);
    // This value is answered with success and does nothing; without the case it would end as an
    // unknown message.
    case 0xFFFFFFFFu:
      return 1;
    default:
      return uerNoError(kgdbErrUnknownOptionsMessage);
  }
}

int COptionsMgr::handleRemoteReadUserOptions(IUserContext* context, IPack*, IPack** reply) {
  const CGlobalLock global(false);
  tPackRef options;
  tPackRef made;
  // The counter is read under the same lock as the options, so the 'TIME' in the reply belongs to
  // the 'SetP' sent with it.
  if (!global.held() || !loadUserOptionsLocal(context, true, &options) || !timeStampReply(changeCounter(), &made) ||
      !succeeded(made->putPack("SetP"_4cc, options))) {
    return 0;
  }
  *reply = made.detach();
  return 1;
}

// Sends the counter alone, so a caller can compare it with the 'TIME' of an earlier 'RdUO' reply
// without loading the options.
int COptionsMgr::handleRemoteGetUserOptionsTimeStamp(IUserContext*, IPack*, IPack** reply) {
  const CGlobalLock global(false);
  return global.held() && timeStampReply(changeCounter(), reply);
}

int COptionsMgr::handleRemoteLoadOptionsPack(IUserContext* context, IPack* request, IPack** reply) {
  const CGlobalLock global(false);
  CXString path;
  tPackRef pack;
  // The reply is built while the lock is held, as the pack comes straight from the store.
  return global.held() && textItem(request, "PATH"_4cc, &path) && loadOptionsPackLocal(context, path, &pack) &&
         packReply("PPck"_4cc, pack, reply);
}

int COptionsMgr::handleRemoteSaveOptionsPack(IUserContext* context, IPack* request) {
  CXString path;
  {
    // The inner block ends the lock before the listeners are fired. The path is declared outside
    // because the notification needs it; the pack is not needed any more.
    const CGlobalLock global(true);
    tPackRef pack;
    if (!global.held() || !textItem(request, "PATH"_4cc, &path) || !packItem(request, "PPck"_4cc, &pack) ||
        !saveOptionsPackLocal(context, path, pack)) {
      return 0;
    }
  }
  m_listeners.firePreferencesChanged(path, nullptr);
  return 1;
}

int COptionsMgr::handleRemoteWriteUserLRUs(IUserContext* context, IPack* request) {
  const CGlobalLock global(true);
  tPackRef lrus;
  // The lock is tested on its own so that a failure to get it is not reported as an invalid
  // argument, which is meant for a request without 'LRUs'.
  if (!global.held()) return 0;
  if (!packItem(request, "LRUs"_4cc, &lrus)) return uerNoError(kgdbErrInvalidArgument);
  return saveUserLRUsLocal(context, lrus);
}

int COptionsMgr::handleRemoteCopyUserSet(IUserContext* context, IPack* request) {
  u32 setType = 0;
  int shared = 0;
  {
    const CGlobalLock global(true);
    CXString oldName;
    CXString newName;
    // Every item is read before the Local call, the last in the chain, so an incomplete request
    // changes nothing.
    if (!global.held() || !textItem(request, "OldS"_4cc, &oldName) || !textItem(request, "NewS"_4cc, &newName) ||
        !setTypeItem(request, &setType) || !boolItem(request, "ShSt"_4cc, &shared) ||
        !copyUserSetLocal(context, setType, oldName, newName, shared != 0, true)) {
      return 0;
    }
  }
  notifySetChanges(context, setType, shared != 0);
  return 1;
}

int COptionsMgr::handleRemoteRenameUserSet(IUserContext* context, IPack* request) {
  u32 setType = 0;
  int shared = 0;
  CXString oldName;
  CXString newName;
  {
    const CGlobalLock global(true);
    // Here shared is a result: the rename reports whether the set was a shared one, and the
    // notification below uses it. In a copy it comes from the request.
    if (!global.held() || !textItem(request, "OldS"_4cc, &oldName) || !textItem(request, "NewS"_4cc, &newName) ||
        !setTypeItem(request, &setType) ||
        !renameUserSetLocal(context, setType, oldName, newName, true, &shared)) {
      return 0;
    }
  }
  // The authenticator is told once the rename has succeeded and the lock is free. Its result is
  // ignored and its errors are silent, so the request still succeeds if that step fails.
  if (CInterfacePtr<CAuthenticator> authenticator = rootAuthenticator()) {
    CuerSilentScope silent;
    authenticator->renameUserSet(int(setType), oldName, newName);
  }
  notifySetChanges(context, setType, shared != 0);
  return 1;
}

int COptionsMgr::handleRemoteDeleteUserSet(IUserContext* context, IPack* request) {
  u32 setType = 0;
  int shared = 0;
  CXString name;
  {
    const CGlobalLock global(true);
    // As with a rename, the shared flag is filled in by the Local call, since the request names
    // only the set and its type.
    if (!global.held() || !textItem(request, "SetN"_4cc, &name) || !setTypeItem(request, &setType) ||
        !deleteUserSetLocal(context, setType, name, context != nullptr, &shared)) {
      return 0;
    }
  }
  // The same follow-up as after a rename: it runs outside the lock, and its outcome does not alter
  // the answer.
  if (CInterfacePtr<CAuthenticator> authenticator = rootAuthenticator()) {
    CuerSilentScope silent;
    authenticator->deleteUserSet(int(setType), name);
  }
  notifySetChanges(context, setType, shared != 0);
  return 1;
}

int COptionsMgr::handleRemoteNewUserSetFromPack(IUserContext* context, IPack* request) {
  u32 setType = 0;
  int shared = 0;
  {
    const CGlobalLock global(true);
    CXString name;
    tPackRef set;
    // The shared flag comes from the request because the set does not exist yet, and a missing
    // 'SetP' fails before anything is created.
    if (!global.held() || !textItem(request, "SetN"_4cc, &name) || !setTypeItem(request, &setType) ||
        !boolItem(request, "ShSt"_4cc, &shared) || !packItem(request, "SetP"_4cc, &set) ||
        !newUserSetFromPackLocal(context, setType, name, shared != 0, true, set)) {
      return 0;
    }
  }
  notifySetChanges(context, setType, shared != 0);
  return 1;
}

int COptionsMgr::handleRemoteMergeSharedSets(IUserContext*, IPack* request) {
  {
    const CGlobalLock global(true);
    int hasMode = 0;
    int mode = kDefaultMergeMode;
    tPackRef sets;
    // 'HDpM' is optional: without the key the mode stays kDefaultMergeMode. A key that is present
    // but unreadable fails the request instead of falling back to the default.
    if (!global.held() || !request || !succeeded(request->hasKey("HDpM"_4cc, &hasMode)) ||
        (hasMode && !longItem(request, "HDpM"_4cc, &mode)) || !packItem(request, "PPck"_4cc, &sets) ||
        !mergeSharedSetsFromPackLocal(sets, tHandleDuplicatesMode(mode))) {
      return 0;
    }
  }
  // The request names no single set type, so one change of "/SSET" is fired in place of
  // notifySetChanges.
  m_listeners.firePreferencesChanged(CXString("/SSET"), nullptr);
  return 1;
}

int COptionsMgr::handleRemoteUnloadDisconnectedUsers(IUserContext* context, IPack*) {
  const CGlobalLock global(true);
  // No listener is told afterwards, so the lock can be held until the method returns.
  return global.held() && unloadDisconnectedUsersLocal(context);
}
