// The options store's client proxy (OptionsMgrClient.h).

#include "options/OptionsMgrClient.h"

#include <new>
#include <string>

#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/OptionSets.h"
#include "options/OptionsMgr.h"

// Turns options calls into keyed packs, sends them over the bound target and waits for the
// outcome, giving 1 or 0. The request methods chain newRequest, the put calls and send with &&, so
// the first step that fails ends the call before anything goes out. init has to supply the target
// first, since send gives 0 without one. Pushes travel the other way, through the message sink
// part into handleMessage, which fires m_notifier. The listener methods share m_listenerLock,
// which covers the set of server paths and the registration flag together.
ORVAN_IMPLEMENT_CREATABLE(COptionsMgrClient, CLSID_OptionsMgrClient, "Orvan.OptionsMgrClient.1", "OptionsMgrClient")

ORVAN_BEGIN_INTERFACE_MAP(COptionsMgrClient, COrvanTarget)
ORVAN_INTERFACE_PART(COptionsMgrClient, IID_IOptionsMgr, IOptionsMgr)
ORVAN_INTERFACE_PART(COptionsMgrClient, IID_IOptionsMgrClient, IOptionsMgrClient)
ORVAN_INTERFACE_PART(COptionsMgrClient, IID_INotifyOptionsMgr, INotifyOptionsMgr)
ORVAN_INTERFACE_PART(COptionsMgrClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(COptionsMgrClient, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrClient, IOptionsMgr)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrClient, IOptionsMgrClient)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrClient, INotifyOptionsMgr)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrClient, IMessageSink)

#define OPTIONS_CLIENT_FORWARD(Part, name, parameters, arguments) \
  GDB_FORWARD_PART(COptionsMgrClient, Part, name, parameters, arguments)

OPTIONS_CLIENT_FORWARD(IOptionsMgr, loadOptionsPack, (const CXString& path, IPack** pack), (path, pack))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, saveOptionsPack, (const CXString& path, IPack* pack), (path, pack))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, loadUserOptions, (IPack * *pack), (pack))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, saveUserLRUs, (IPack * lruPack), (lruPack))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, copyUserSet, (int listKey, const CXString& from, const CXString& to, int toServer),
                       (listKey, from, to, toServer))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, renameUserSet, (int listKey, const CXString& oldName, const CXString& newName),
                       (listKey, oldName, newName))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, deleteUserSet, (int listKey, const CXString& name), (listKey, name))
OPTIONS_CLIENT_FORWARD(IOptionsMgr, newUserSetFromPack,
                       (int listKey, const CXString& name, int toServer, IPack* pack), (listKey, name, toServer, pack))
OPTIONS_CLIENT_FORWARD(IOptionsMgrClient, copyOptionsToLocalUser, (IPack * options), (options))
OPTIONS_CLIENT_FORWARD(IOptionsMgrClient, setDefaultLanguage, (unsigned language), (language))
OPTIONS_CLIENT_FORWARD(INotifyOptionsMgr, addPreferencesChangeListener,
                       (const CXString& path, INotifyPrefsChanged* listener), (path, listener))
OPTIONS_CLIENT_FORWARD(INotifyOptionsMgr, removePreferencesChangeListener,
                       (const CXString& path, INotifyPrefsChanged* listener), (path, listener))
OPTIONS_CLIENT_FORWARD(INotifyOptionsMgr, removeAllPreferencesChangeListenerEntries,
                       (INotifyPrefsChanged * listener), (listener))
OPTIONS_CLIENT_FORWARD(IMessageClient, init, (ITarget * target), (target))

#undef OPTIONS_CLIENT_FORWARD

tResultCode COptionsMgrClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* request, ITarget*,
                                                            IPack**, IUnknown**) {
  // The caller, the target and both reply slots are ignored: a push is answered by the result code
  // alone.
  ORVAN_METHOD_PROLOGUE(COptionsMgrClient, IMessageSink);
  return pThis->handleMessage(code, request);
}

tResultCode COptionsMgrClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(COptionsMgrClient, IMessageSink);
  // Only the target number is kept; the services pointer is not used here.
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthSimpleLock> tListenerGuard;

constexpr unsigned kListenerListCode = "OpTL"_4cc;

// rfind with position 0 can match at the very start only, so this tests the prefix without
// searching the rest of the text. An empty prefix matches every text.
bool startsWith(const CXString& text, const CXString& prefix) {
  return text.getUTF8String().rfind(prefix.getUTF8String(), 0) == 0;
}

int putText(IPack* request, u32 key, const CXString& text) { return succeeded(request->putString(key, text)); }

}  // namespace

// The module usage count goes up here and down in the destructor, so each proxy accounts for
// exactly one use while it lives.
COptionsMgrClient::COptionsMgrClient() : CGDBObject("OptionsManagerClient") { increaseModuleUsage(__FILE__, __LINE__); }

COptionsMgrClient::~COptionsMgrClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void COptionsMgrClient::OnFinalRelease() {
  // The flag is read without the lock, as this is the last release. The listener target is let go
  // before the base class finishes the object.
  if (m_listenerTargetRegistered) CClientTargetList::exit();
  COrvanTarget::OnFinalRelease();
}

int COptionsMgrClient::init(ITarget* target) {
  m_target = target;
  return 1;
}

// ---- Sending

int COptionsMgrClient::newRequest(bool withVersion, IPack** request) {
  // When adding the version fails, the new pack is already in *request and stays with the caller's
  // smart pointer, which frees it.
  return succeeded(createRecPackInstance(request)) &&
         (!withVersion || succeeded((*request)->putLong("VlmV"_4cc, kClientVersion)));
}

// The server's setTypeItem undoes this mapping: 'CTVW' goes out as 1 and is read there as 'CTVW'
// again. The two tables have to change together. A type outside the three cases is sent as its own
// code.
int COptionsMgrClient::putSetType(IPack* request, int setType) {
  int sent = setType;
  switch (u32(setType)) {
    case "CTVW"_4cc:
      sent = 1;
      break;
    case "RCVW"_4cc:
      sent = 0;
      break;
    case "AHST"_4cc:
      sent = 2;
      break;
  }
  return succeeded(request->putLong("SetT"_4cc, sent));
}

int COptionsMgrClient::send(unsigned code, IPack* request, u32 replyKey, IPack** out) {
  int connected = 0;
  // A null target, a failed query and a closed connection all end here with 0, before anything is
  // sent.
  if (!m_target || comFailed(m_target->isConnected(&connected)) || !connected) return 0;
  tPackRef reply;
  // With a replyKey of 0 no reply slot is passed, so the call reports only whether the request
  // succeeded.
  if (comFailed(m_target->sendAndWait(code, request, nullptr, replyKey ? &reply : nullptr, nullptr, replyTimeout())))
    return 0;
  if (!replyKey) return 1;
  // A call that expects a pack fails with kgdbErrNoTable when the reply is absent or lacks the
  // key, even though the server accepted the request.
  return (reply && succeeded(reply->getPack(replyKey, out))) || uerNoError(kgdbErrNoTable);
}

// ---- IOptionsMgr

int COptionsMgrClient::loadOptionsPack(const CXString& path, IPack** out) {
  tPackRef request;
  // The version goes with this request, with saveOptionsPack and with the two listener requests;
  // the other requests are built without it.
  return newRequest(true, &request) && putText(request, "PATH"_4cc, path) &&
         send("LUOP"_4cc, request, "PPck"_4cc, out);
}

int COptionsMgrClient::saveOptionsPack(const CXString& path, IPack* pack) {
  tPackRef request;
  return newRequest(true, &request) && putText(request, "PATH"_4cc, path) &&
         succeeded(request->putPack("PPck"_4cc, pack)) && send("SUOP"_4cc, request);
}

int COptionsMgrClient::loadUserOptions(IPack** out) {
  tPackRef request;
  return newRequest(false, &request) && send("RdUO"_4cc, request, "SetP"_4cc, out);
}

int COptionsMgrClient::saveUserLRUs(IPack* lruPack) {
  tPackRef request;
  return newRequest(false, &request) && succeeded(request->putPack("LRUs"_4cc, lruPack)) &&
         send("WrLs"_4cc, request);
}

int COptionsMgrClient::copyUserSet(int setType, const CXString& oldName, const CXString& newName, int shared) {
  tPackRef request;
  // The name check comes first, so a blank new name is refused before a pack is made. The old name
  // is not checked here and is left to the server.
  return checkSetNameIsNotEmpty(newName) && newRequest(false, &request) && putSetType(request, setType) &&
         putText(request, "OldS"_4cc, oldName) && putText(request, "NewS"_4cc, newName) &&
         succeeded(request->putBool("ShSt"_4cc, shared)) && send("CpyS"_4cc, request);
}

// No shared flag is sent, unlike in copyUserSet: the server's handler gets it from its own rename.
int COptionsMgrClient::renameUserSet(int setType, const CXString& oldName, const CXString& newName) {
  tPackRef request;
  return checkSetNameIsNotEmpty(newName) && newRequest(false, &request) && putSetType(request, setType) &&
         putText(request, "OldS"_4cc, oldName) && putText(request, "NewS"_4cc, newName) &&
         send("RnmS"_4cc, request);
}

int COptionsMgrClient::deleteUserSet(int setType, const CXString& name) {
  tPackRef request;
  return newRequest(false, &request) && putSetType(request, setType) && putText(request, "SetN"_4cc, name) &&
         send("DelS"_4cc, request);
}

int COptionsMgrClient::newUserSetFromPack(int setType, const CXString& name, int shared, IPack* set) {
  tPackRef request;
  // The new name travels under 'SetN' here, the key that deleteUserSet uses too, and not under
  // 'NewS' as in a copy or rename. 'SetP' carries the contents of the set.
  return checkSetNameIsNotEmpty(name) && newRequest(false, &request) && putText(request, "SetN"_4cc, name) &&
         putSetType(request, setType) && succeeded(request->putBool("ShSt"_4cc, shared)) &&
         succeeded(request->putPack("SetP"_4cc, set)) && send("NSFP"_4cc, request);
}

// ---- IOptionsMgrClient

int COptionsMgrClient::copyOptionsToLocalUser(IPack* options) {
  // A store of this process alone, not the server's: it writes the files
  // and goes, and nothing is sent.
  COptionsMgr* const local = new (std::nothrow) COptionsMgr;
  if (!local) return uerNoError(kgdbErrOutOfMemory);
  // The result is held in a local because the store is released before it is returned.
  const int copied = local->copyOptionsToLocalUser(options);
  local->ExternalRelease();
  return copied;
}

int COptionsMgrClient::setDefaultLanguage(unsigned language) {
  tPackRef request;
  // Errors raised while the request is built or sent stay silent, and the reset below clears what
  // was recorded, so the caller gets 1 even without a connection.
  CuerSilentScope silent;
  if (!newRequest(false, &request) || !succeeded(request->putLong("Lang"_4cc, int(language))) ||
      !send("SLan"_4cc, request)) {
    uerResetError();
  }
  return 1;
}

// ---- Listening

int COptionsMgrClient::addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) {
  const tListenerGuard guard(m_listenerLock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  for (const CXString& listened : m_serverPaths) {
    // A path under one already asked for needs no new request. With "/SSET" in the set, a listener
    // for "/SSET/x" is only added locally. The other way round, "/SSET" does not start with
    // "/SSET/x", so it is asked for separately and both stay in the set.
    if (startsWith(path, listened)) return m_notifier.addPreferencesChangeListener(path, listener);
  }
  // The server is asked first; if it refuses, the listener is not added locally and the caller
  // sees the failure.
  return listenOnServer_alreadyLocked(path) && m_notifier.addPreferencesChangeListener(path, listener);
}

int COptionsMgrClient::listenOnServer_alreadyLocked(const CXString& path) {
  if (!m_listenerTargetRegistered) {
    // Tried once per listening period: a failure is not repeated for every
    // listener until the last one has gone.
    m_listenerTargetRegistered = 1;
    if (!CClientTargetList::initialize(m_target, kListenerListCode) || !registerTarget(&m_xIMessageSink)) return 0;
  }
  tPackRef request;
  if (!newRequest(true, &request) || !putText(request, "PATH"_4cc, path) || !send("APrL"_4cc, request)) return 0;
  // The path is remembered only after the server has accepted it, so a refused path is asked for
  // again by the next listener that needs it.
  m_serverPaths.insert(path);
  return 1;
}

int COptionsMgrClient::removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) {
  const tListenerGuard guard(m_listenerLock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // The server paths are looked at only after the local removal has succeeded, because the cleanup
  // asks m_notifier which paths still have listeners.
  return m_notifier.removePreferencesChangeListener(path, listener) && unregisterEmptyPathLists_alreadyLocked();
}

int COptionsMgrClient::removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) {
  const tListenerGuard guard(m_listenerLock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  return m_notifier.removeAllPreferencesChangeListenerEntries(listener) && unregisterEmptyPathLists_alreadyLocked();
}

int COptionsMgrClient::unregisterEmptyPathLists_alreadyLocked() {
  CuerSilentScope silent;
  // The loop has no step of its own: a path still in use moves the iterator on, and a dropped one
  // takes the iterator that erase returns, since the old one is no longer valid.
  for (auto at = m_serverPaths.begin(); at != m_serverPaths.end();) {
    if (m_notifier.hasListenersForPath(*at)) {
      ++at;
      continue;
    }
    tPackRef request;
    // The path is copied into the request before the erase destroys it. If the request cannot be
    // built, the path stays in the set for a later cleanup.
    if (!newRequest(true, &request) || !putText(request, "PATH"_4cc, *at)) return 0;
    at = m_serverPaths.erase(at);
    // A server that cannot be told any more forgets the path with its sink.
    if (!send("RPrL"_4cc, request)) uerResetError();
  }
  // This is checked after the loop, so the paths are given up while the registration still stands.
  if (m_listenerTargetRegistered && !m_notifier.hasListeners()) {
    // Lets go of the server target too, so that the next listener binds
    // and registers anew.
    CClientTargetList::exit();
    m_listenerTargetRegistered = 0;
  }
  return 1;
}

tResultCode COptionsMgrClient::handleMessage(unsigned code, IPack* request) {
  // Other codes are accepted and ignored, so an unknown push does not count as a failure.
  if (code != "FPrC"_4cc) return kcomSuccess;
  CXString path;
  CXString listenedPath;
  int has = 0;
  // Both texts are required: 'PATH' is the changed path and 'LPth' the listened path it is
  // reported for. A push lacking either fails and no listener is told.
  if (!request || comFailed(request->hasKey("PATH"_4cc, &has)) || !has ||
      comFailed(request->getString("PATH"_4cc, &path)) || comFailed(request->getString("LPth"_4cc, &listenedPath))) {
    return kcomFailure;
  }
  m_notifier.firePreferencesChanged(path, &listenedPath);
  return kcomSuccess;
}
