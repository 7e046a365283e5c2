// A connection to a catalog server (CServer.h): the login, the members,
// liveness, module messages with their reply cache and activity events.
// The catalog operations are in CServerCatalogs.cpp.

#include "CServer.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "CAuthenticationManager.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "COrvanCOM.h"
#include "CStdPtrVector.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "IAuthenticationManager.h"
#include "IComponentRegistry.h"
#include "IConnectionManager.h"
#include "IServerDatabases.h"
#include "IServerInfo.h"
#include "IUserInfo.h"
#include "comRegistry.h"
#include "uerErrors.h"

namespace {

constexpr t_UserInfoCmd kNoCommand = 0;
constexpr t_UserInfoCmd kChangePasswordCommand = 1;
constexpr int kWantWriteAccess = 1;
constexpr u32 kMarkerLength = sizeof kCachedModuleMessageMarker - 1;
// A module message's GUID in braces.
constexpr u32 kMessageIDLength = 38;

typedef CCthLockGuard<CCthSimpleLock> Guard;

// The client identifier that every login of the process sends, made by the
// first login; the Java bridge's logins make their own.
CCthSimpleLock g_clientGUIDLock;
_GUID g_clientGUID = {};
int g_hasClientGUID = 0;

bool runsInJavaBridge() {
  tProductInfo* product = nullptr;
  int isSet = 0;
  updGetInfo(&product, &isSet);
  return isSet && product->productKind == kJavaBridgeProduct.kind &&
         std::strcmp(product->productName, kJavaBridgeProduct.name) == 0;
}

int processClientGUID(_GUID* guid) {
  Guard guard(g_clientGUIDLock);
  if (!guard.locked()) return 0;
  if (!g_hasClientGUID) g_hasClientGUID = CGUIDUtils::createGUID(&g_clientGUID);
  if (g_hasClientGUID) *guid = g_clientGUID;
  return g_hasClientGUID;
}

// The process's client identifier, or with `ownForTheLogin` one made for
// one login (as the Java bridge's and the web service's logins are).
int makeClientIdentifier(bool ownForTheLogin, CXString* identifier) {
  _GUID guid = {};
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (!registry) return uerNoError(kNotStarted);
  if (!(ownForTheLogin ? CGUIDUtils::createGUID(&guid) : processClientGUID(&guid))) return 0;
  char text[kcomGUIDTextSize] = {};
  registry->GUIDtoString(guid, text);
  *identifier = CXString(text);
  return 1;
}

// A result code of the user information, the connection manager or the
// proxy as a success flag; their error stays the thread's.
int succeeded(tResultCode result) { return comFailed(result) ? 0 : 1; }

void copyBytes(const CStdArray<unsigned char>& from, CStdArray<unsigned char>* to) {
  if (from.count != 0) std::memcpy(to->elements, from.elements, from.count);
}

}  // namespace

ORVAN_OFFSETOF_BEGIN
long long CServer::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CServer, m_activity), 0};
ORVAN_OFFSETOF_END

CServer::CServer() : CObjectHeap("Server") {
  // While it listens to the proxy, the listener part keeps the connection
  // from being finalised under an event.
  CActivityListener::initialize(this);
}

CServer::~CServer() { CServer::reset(); }

int CServer::newObject(CServer** server) {
  *server = new (std::nothrow) CServer;
  return *server ? 1 : uerNoError(kOutOfMemory);
}

int CServer::openConnection(const CXString& address, const CXString& login, const CXString& password,
                            const CXString* clientID, CServer** server) {
  CServer* made = nullptr;
  if (!newObject(&made)) return 0;
  if (!made->initialize(address, login, password, clientID, nullptr)) {
    made->Release();
    return 0;
  }
  *server = made;
  return 1;
}

int CServer::openConnectionWithTicket(const CXString& address, const CXString& login, const CXString& ticket,
                                      CServer** server) {
  CServer* made = nullptr;
  CXString identifier;
  if (!makeClientIdentifier(true, &identifier) || !newObject(&made)) return 0;
  made->m_withTicket = true;
  if (!made->initialize(address, login, ticket, &identifier, nullptr)) {
    made->Release();
    return 0;
  }
  *server = made;
  return 1;
}

int CServer::changePassword(const CXString& address, const CXString& login, const CXString& oldPassword,
                            const CXString& newPassword) {
  CServer* made = nullptr;
  if (!newObject(&made)) return 0;
  const int changed = made->initialize(address, login, oldPassword, nullptr, &newPassword);
  // The last reference closes the connection.
  made->Release();
  return changed;
}

int CServer::initialize(const CXString& address, const CXString& login, const CXString& password,
                        const CXString* clientID, const CXString* newPassword) {
  IConnectionManager* const manager = CVelmora::g_pIConnectionManager;
  if (!manager) return uerNoError(kNotStarted);
  CXString identifier;
  if (clientID) {
    identifier = *clientID;
  } else if (!makeClientIdentifier(runsInJavaBridge(), &identifier)) {
    return 0;
  }
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<IServerDatabases> server;
  return makeUserInfo(address, login, password, identifier, newPassword, &user) &&
         connect(manager, address, user, &server) && (!newPassword || storeNewPassword(user, *newPassword)) &&
         logIn(server, user) && enterSession(server, user);
}

int CServer::makeUserInfo(const CXString& address, const CXString& login, const CXString& password,
                          const CXString& clientID, const CXString* newPassword, IUserInfo** made) {
  replaceMember(m_userInfo, nullptr);
  COrvanCOM* const framework = comGetFramework();
  if (!framework) return uerNoError(kNotStarted);
  CInterfacePtr<IUserInfo> user;
  if (comFailed(framework->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)))) {
    return 0;
  }
  replaceMember(m_userInfo, user);
  if (!succeeded(user->setLoginName(login)) || !succeeded(user->setName(login)) ||
      !succeeded(user->setPassword(password)) || !succeeded(user->setAddressString(address)) ||
      !succeeded(user->setGUID(clientID))) {
    return 0;
  }
  if (newPassword) {
    CXString oldText = password;
    CXString newText = *newPassword;
    if (!succeeded(user->setCommand(kChangePasswordCommand, &oldText, &newText))) return 0;
  }
  if (m_withTicket && !succeeded(user->setCommand(kuiCommandTicketLogin, nullptr, nullptr))) return 0;
  *made = user.detach();
  return 1;
}

int CServer::connect(IConnectionManager* manager, const CXString& address, IUserInfo* user, IServerDatabases** server) {
  CInterfacePtr<IUnknown> object;
  if (!succeeded(manager->createConnection(CLSID_CDBManagerClient, CLSID_CDBManagerServer, address, user,
                                           kWantWriteAccess, &object))) {
    return 0;
  }
  if (!object) return uerNoError(int(kcomNoInterface));
  CInterfacePtr<IServerDatabases> proxy;
  const tResultCode queried = object->QueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&proxy));
  replaceMember(m_server, proxy);
  if (comFailed(queried)) return uerNoError(int(kcomNoInterface));
  *server = proxy.detach();
  return 1;
}

int CServer::storeNewPassword(IUserInfo* user, const CXString& newPassword) {
  return succeeded(user->setCommand(kNoCommand, nullptr, nullptr)) && succeeded(user->setPassword(newPassword));
}

int CServer::logIn(IServerDatabases* server, IUserInfo* user) {
  int admin = 0;
  return succeeded(server->rememberUserInfo(user)) && succeeded(server->connectedAsAdmin(&admin)) &&
         succeeded(user->setLoggedIn(admin));
}

int CServer::enterSession(IServerDatabases* server, IUserInfo* user) {
  replaceMember(m_session, nullptr);
  CInterfacePtr<CVelmoraSession> session;
  if (!CVelmoraSession::newObject(0, user, server, &session)) return 0;
  replaceMember(m_session, session);
  return 1;
}

template <class Member>
void CServer::replaceMember(CInterfacePtr<Member>& member, std::type_identity_t<Member>* value) {
  // The member's old value goes with `previous`, outside the lock.
  CInterfacePtr<Member> previous;
  Guard guard(m_lock);
  previous = member;
  member = value;
}

int CServer::checkConsistency(CVelmoraSession** session, IUserInfo** userInfo, IServerDatabases** server) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  const bool complete = handOut(m_session, session) && handOut(m_userInfo, userInfo) && handOut(m_server, server);
  return complete ? 1 : uerNoError(kMissingMember);
}

template <class Member>
bool CServer::handOut(const CInterfacePtr<Member>& member, Member** out) {
  if (!out) return true;
  if (!member) return false;
  member->AddRef();
  *out = member;
  return true;
}

int CServer::getVelmoraSession(CVelmoraSession** session) { return checkConsistency(session, nullptr, nullptr); }

int CServer::getParent(CVelmoraSession** session) { return checkConsistency(session, nullptr, nullptr); }

int CServer::getServerAddress(CXString* address) {
  CInterfacePtr<IUserInfo> user;
  return checkConsistency(nullptr, &user, nullptr) && succeeded(user->getAddressString(address));
}

int CServer::isAlive(int* alive) {
  CuerSilentScope silent;
  CInterfacePtr<IServerDatabases> server;
  if (!checkConsistency(nullptr, nullptr, &server)) return 0;
  *alive = succeeded(server->isAlive());
  return 1;
}

int CServer::forceCloseConnection() {
  return askProxy([](IServerDatabases* server) { return server->forceCloseConnection(); });
}

int CServer::changePassword(const CXString& oldPassword, const CXString& newPassword) {
  return askProxy([&](IServerDatabases* server) { return server->changePassword(&oldPassword, &newPassword); });
}

int CServer::sendServerModuleMessage(const CXString& messageID, const CStdArray<unsigned char>& request,
                                     CStdArray<unsigned char>* reply) {
  CInterfacePtr<IServerDatabases> server;
  if (!checkConsistency(nullptr, nullptr, &server)) return 0;
  if (!messageID.startsWith(CXString(kCachedModuleMessageMarker), kStringCompareExact)) {
    return succeeded(server->sendServerModuleMessage(messageID, request, reply));
  }
  const CXString key = messageID.substring(kMarkerLength, messageID.length());
  int cached = 0;
  if (!cachedReply(key, reply, &cached)) return 0;
  if (cached) return 1;
  return succeeded(server->sendServerModuleMessage(key.substring(0, kMessageIDLength), request, reply)) &&
         keepReply(key, *reply);
}

int CServer::cachedReply(const CXString& key, CStdArray<unsigned char>* reply, int* cached) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdArray<unsigned char>* held = nullptr;
  *cached = m_replies.get(key, &held);
  if (!*cached) return 1;
  if (!reply->initialize(held->count)) return 0;
  copyBytes(*held, reply);
  return 1;
}

int CServer::keepReply(const CXString& key, const CStdArray<unsigned char>& reply) {
  auto* const holder = new (std::nothrow) CStdArray<unsigned char>;
  if (!holder) return uerNoError(kOutOfMemory);
  if (!holder->initialize(reply.count)) {
    delete holder;
    return 0;
  }
  copyBytes(reply, holder);
  Guard guard(m_lock);
  CStdArray<unsigned char>* previous = nullptr;
  // Another thread may have cached the same key meanwhile; its copy goes.
  if (guard.locked() && m_replies.get(key, &previous)) delete previous;
  if (!guard.locked() || !m_replies.put(key, holder)) {
    if (previous) m_replies.remove(key, nullptr);
    delete holder;
    return 0;
  }
  return 1;
}

// REQUIRES: m_lock is held.
void CServer::dropReplies() {
  CStdMap<CXString, CStdArray<unsigned char>*>::CIterator it;
  m_replies.iterator(&it);
  CXString key;
  CStdArray<unsigned char>* reply = nullptr;
  while (it.next(&key, &reply)) delete reply;
  m_replies.clear();
}

int CServer::showRemoteFileChooser(const CXString&, const CXString&, int* chosen, CXString*) {
  *chosen = 0;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<IServerDatabases> server;
  return checkConsistency(&session, &user, &server);
}

int CServer::getAuthenticationManager(CAuthenticationManager** manager) {
  CInterfacePtr<IServerDatabases> server;
  CInterfacePtr<IAuthenticationManager> serverManager;
  return checkConsistency(nullptr, nullptr, &server) && succeeded(server->getAuthenticationManager(&serverManager)) &&
         CAuthenticationManager::newObject(this, serverManager, manager);
}

int CServer::serverInfo(IServerInfo** info) {
  CInterfacePtr<IServerDatabases> server;
  if (!checkConsistency(nullptr, nullptr, &server)) return 0;
  return succeeded(server->QueryInterface(IID_IServerInfo, reinterpret_cast<void**>(info))) ||
         uerNoError(int(kcomNoInterface));
}

int CServer::getBaseWebURLs(IPack** urls) {
  CInterfacePtr<IServerInfo> info;
  return serverInfo(&info) && succeeded(info->getBaseWebURLs(urls));
}

int CServer::getContentOfVersionsTxt(CXString* text) {
  CInterfacePtr<IServerInfo> info;
  return serverInfo(&info) && succeeded(info->getContentOfVersionsTxt(text));
}

int CServer::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  const bool first = iid == IID_IActivityListener && m_activity.countUpdateInterfaces() == 0;
  if (!CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 0;
  if (!first) return 1;
  CInterfacePtr<IServerDatabases> server = proxy();
  if (!server || CActivityListener::registerTo(static_cast<IUnknown*>(server))) return 1;
  // A listener that the server's events could not reach is not kept.
  CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
  return 0;
}

int CServer::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
  if (iid != IID_IActivityListener || m_activity.countUpdateInterfaces() != 0) return 1;
  CInterfacePtr<IServerDatabases> server = proxy();
  if (server) CActivityListener::unregisterFrom(static_cast<IUnknown*>(server));
  return 1;
}

CInterfacePtr<IServerDatabases> CServer::proxy() {
  Guard guard(m_lock);
  return m_server;
}

int CServer::activityChanged(long long, double activity) {
  m_activity.notifyActivityChanged(this, activity);
  return 1;
}

void CServer::reset() {
  CInterfacePtr<IServerDatabases> server;
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<CVelmoraSession> session;
  CStdPtrVector<CCatalog*> catalogs;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return;
    dropReplies();
    dropCatalogs(&catalogs);
    server = m_server;
    m_server = nullptr;
    user = m_userInfo;
    m_userInfo = nullptr;
    session = m_session;
    m_session = nullptr;
  }
  if (server) server->close();
  CActivityListener::unregisterAll();
}

void CServer::clearChildren() {
  CActivityListener::unregisterAll();
  CStdPtrVector<CCatalog*> catalogs;
  Guard guard(m_lock);
  if (guard.locked()) dropCatalogs(&catalogs);
}

// REQUIRES: m_lock is held. The catalogs leave the map for `keep`, whose
// references go only once the lock is let go, so that a catalog's last
// release never runs under it.
void CServer::dropCatalogs(CStdPtrVector<CCatalog*>* keep) {
  m_catalogs.getValues(keep);
  m_catalogs.clear();
}

int CServer::hashCode() const {
  const auto low = static_cast<u32>(reinterpret_cast<uintptr_t>(this));
  return static_cast<int>(low * 17u + 13u);
}
