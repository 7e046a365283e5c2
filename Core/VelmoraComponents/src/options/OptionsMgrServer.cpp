// The options store's server object (OptionsMgrServer.h).

#include "options/OptionsMgrServer.h"

#include <new>
#include <string>

#include "CCthLockGuard.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

// Serves one client's view of the options store as a COM-style object whose interface parts
// forward to the outer class. Messages enter through the sink part, which takes a reference to the
// store and then handles the code here or passes it on. Changes travel the other way: a listener
// registration hands the store this object's notify part, and a later change called on it becomes
// a message to the client's targets. The store pointer is shared between these paths under its own
// lock, and once it is cleared the sink refuses further messages.
ORVAN_BEGIN_INTERFACE_MAP(COptionsMgrServer, COrvanTarget)
ORVAN_INTERFACE_PART(COptionsMgrServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(COptionsMgrServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_INTERFACE_PART(COptionsMgrServer, IID_INotifyPrefsChanged, INotifyPrefsChanged)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrServer, ISetBaseObject)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrServer, INotifyPrefsChanged)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(COptionsMgrServer)
GDB_FORWARD_PART(COptionsMgrServer, INotifyPrefsChanged, preferencesChanged,
                 (const CXString& changedPath, const CXString& registeredPath), (changedPath, registeredPath))

tResultCode COptionsMgrServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                            ITarget* target, IPack** reply, IUnknown** newObject) {
  ORVAN_METHOD_PROLOGUE(COptionsMgrServer, IMessageSink);
  return pThis->handleMessage(caller, code, request, target, reply, newObject);
}

tResultCode COptionsMgrServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(COptionsMgrServer, IMessageSink);
  // The services pointer is ignored; just the target ID is kept.
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

constexpr unsigned kListenerListCode = "OpTL"_4cc;
constexpr unsigned kPeerGone = 0xFFFFFFFFu;
constexpr char kTemplatesPath[] = "/PeTL";

// A change inside a permission template, as an older client names it: the
// path up to and including the first "/PeTL" followed by a slash.
CXString pathForOlderClient(const CXString& changedPath) {
  const std::string text = changedPath.getUTF8String();
  const std::string::size_type at = text.find(std::string(kTemplatesPath) + "/");
  if (at == std::string::npos) return changedPath;
  // sizeof counts the terminating zero, hence the minus 1. For "/SSET/PeTL/x/y" the match is at 5,
  // so 5 + 6 - 1 = 10 characters remain: "/SSET/PeTL". A path that ends in "/PeTL" has no
  // following slash and comes back unchanged from the test above.
  return CXString(text.substr(0, at + sizeof kTemplatesPath - 1).c_str());
}

}  // namespace

int COptionsMgrServer::newObject(IOptionsMgr* store, IMessageSink** sink) {
  *sink = nullptr;
  COptionsMgrServer* const server = new (std::nothrow) COptionsMgrServer;
  if (!server) return uerNoError(kgdbErrCannotAllocate);
  // The query runs only if the store was accepted, so a refused store leaves *sink null.
  const int made = server->setSingleObject(store) &&
                   succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  // Drops the creation reference on both outcomes: after success the caller's sink reference keeps
  // the object alive, after failure nothing does.
  server->ExternalRelease();
  return made;
}

COptionsMgrServer::COptionsMgrServer()
    : CGDBObject("OptionsManagerServer"), CServerTargetList(0), m_clientVersion(scGetCurrentClientVersion()) {
  increaseModuleUsage(__FILE__, __LINE__);
}

COptionsMgrServer::~COptionsMgrServer() { decreaseModuleUsage(__FILE__, __LINE__); }

int COptionsMgrServer::setSingleObject(IUnknown* object) {
  CInterfacePtr<IOptionsMgr> served;
  const int found = object && interfaceOf(object, IID_IOptionsMgr, &served);
  const CCthLockGuard<CCthRecursiveLock> guard(m_storeLock);
  // Assigned even when the lookup failed: an object without IOptionsMgr replaces any earlier store
  // with null, and messages are then answered with kSinkGone.
  m_store = served;
  return found || uerNoError(kgdbErrNoUpdateSource);
}

CInterfacePtr<IOptionsMgr> COptionsMgrServer::store() {
  const CCthLockGuard<CCthRecursiveLock> guard(m_storeLock);
  // The copy is made while the lock is held, so the caller's own reference outlives a concurrent
  // endConnection.
  return m_store;
}

tResultCode COptionsMgrServer::handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target,
                                             IPack** reply, IUnknown** newObject) {
  const CInterfacePtr<IOptionsMgr> served = store();
  if (!served) return kSinkGone;
  switch (code) {
    case "APrL"_4cc:
    case "RPrL"_4cc:
      changeListening(served, code, request);
      return kcomSuccess;
    case kListenerListCode:
      return CServerTargetList::handleMessage(caller, request, target, reply);
    case "SLan"_4cc:
      return setDefaultLanguage(caller, request);
    case kPeerGone:
      endConnection(served);
      return kSinkGone;
    default: {
      CInterfacePtr<IMessageSink> storeSink;
      if (!interfaceOf(static_cast<IOptionsMgr*>(served), IID_IMessageSink, &storeSink)) return kcomFailure;
      // The caller is passed along unchanged, so the store answers for that user and not for this
      // object.
      return storeSink->handleMessage(caller, code, request, target, reply, newObject);
    }
  }
}

void COptionsMgrServer::changeListening(IOptionsMgr* served, unsigned code, IPack* request) {
  CXString path;
  CInterfacePtr<INotifyOptionsMgr> registry;
  // A request without a path is answered with success and changes nothing.
  CuerSilentScope silent;
  if (!request || comFailed(request->getString("PATH"_4cc, &path)) ||
      !interfaceOf(served, IID_INotifyOptionsMgr, &registry)) {
    // Clears what the failed lookup recorded, since the message is still reported as a success.
    uerResetError();
    return;
  }
  if (code == "APrL"_4cc) {
    // The registry gets the address of the notify part. Removal here and in endConnection passes
    // the same address, which is how this client's entries are found again.
    registry->addPreferencesChangeListener(path, &m_xINotifyPrefsChanged);
  } else {
    registry->removePreferencesChangeListener(path, &m_xINotifyPrefsChanged);
  }
}

tResultCode COptionsMgrServer::setDefaultLanguage(IUserInfo* caller, IPack* request) {
  int language = 0;
  if (!caller || !request || comFailed(request->getLong("Lang"_4cc, &language))) return kcomFailure;
  return comFailed(caller->setDefaultLanguage(unsigned(language))) ? kcomFailure : kcomSuccess;
}

void COptionsMgrServer::endConnection(IOptionsMgr* served) {
  CInterfacePtr<INotifyOptionsMgr> registry;
  if (interfaceOf(served, IID_INotifyOptionsMgr, &registry)) {
    registry->removeAllPreferencesChangeListenerEntries(&m_xINotifyPrefsChanged);
  }
  // The lock is taken only after the registry call has returned, so this method does not hold it
  // while waiting for the registry's own lock. `served` stays valid after the reset because
  // handleMessage holds a reference.
  const CCthLockGuard<CCthRecursiveLock> guard(m_storeLock);
  m_store = nullptr;
}

int COptionsMgrServer::preferencesChanged(const CXString& changedPath, const CXString& registeredPath) {
  // Uses the version stored at construction, because a change is announced on the thread of
  // whichever client saved. 0x00070000 gets the shortened path, 0x00080000 the full one.
  const CXString sent = m_clientVersion < kFirstTemplatePathVersion ? pathForOlderClient(changedPath) : changedPath;
  CInterfacePtr<IPack> notification;
  // Stops at the first step that fails, so an incomplete notification is not sent.
  return succeeded(createRecPackInstance(&notification)) &&
         succeeded(notification->putString("PATH"_4cc, sent)) &&
         succeeded(notification->putString("LPth"_4cc, registeredPath)) &&
         sendToAllTargets("FPrC"_4cc, notification);
}
