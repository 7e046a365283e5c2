// The class library's session (CVelmoraSession.h).

#include "CVelmoraSession.h"

#include <new>

#include "COrvanCOM.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "session/ClassLibraryErrors.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrClient.h"
#include "IPack.h"
#include "IServerDatabases.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "comRegistry.h"
#include "osuSystem.h"
#include "scSessionContext.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr int kNotInitialised = 45251;

// The process's local session and its lock, taken while it is made so that
// concurrent first callers share one.
CVelmoraSession* g_pLocalSession = nullptr;
CCthRecursiveLock g_pLocalSessionLock;

// The interface `iid` of the options manager `manager`.
template <class Interface>
int queryOptions(IOptionsMgr* manager, const _GUID& iid, Interface** out) {
  return manager && !comFailed(manager->QueryInterface(iid, reinterpret_cast<void**>(out)));
}

}  // namespace

CVelmoraSession::CVelmoraSession() : CObjectHeap("VelmoraSession") {}

CVelmoraSession::~CVelmoraSession() { CVelmoraSession::reset(); }

int CVelmoraSession::newObject(int reserved, IUserInfo* userInfo, IServerDatabases* server, CVelmoraSession** session) {
  auto* const made = new (std::nothrow) CVelmoraSession;
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(reserved, userInfo, server)) {
    made->Release();
    return 0;
  }
  *session = made;
  return 1;
}

int CVelmoraSession::getLocalVelmoraSession(CVelmoraSession** session) {
  if (!g_pLocalSessionLock.lock()) return 0;
  const int ok = g_pLocalSession || newObject(0, nullptr, nullptr, &g_pLocalSession);
  if (ok) {
    *session = g_pLocalSession;
    g_pLocalSession->AddRef();
  }
  g_pLocalSessionLock.unlock();
  return ok;
}

void CVelmoraSession::releaseLocalVelmoraSession() {
  if (!g_pLocalSessionLock.lock()) return;
  CVelmoraSession* const session = g_pLocalSession;
  g_pLocalSession = nullptr;
  g_pLocalSessionLock.unlock();
  if (session) session->Release();
}

int CVelmoraSession::initialize(int reserved, IUserInfo* userInfo, IServerDatabases* server) {
  if (!CVelmora::g_bInited) return uerNoError(kNotStarted);
  if (!comGetFramework() || !com_getComponentRegistryInterface()) return uerNoError(kNotInitialised);
  m_lock.lock();
  m_userInfo = userInfo;
  m_reserved = reserved;
  m_remote.store(userInfo ? 1 : 0, std::memory_order_release);
  const int ok = (userInfo ? initializeRemote(server) : initializeLocal()) && subscribeToPreferences();
  m_lock.unlock();
  if (!ok) return uerNoError(kNotInitialised);

  dropUserContext();
  CUserContext* context = nullptr;
  CInterfacePtr<IUserContext> serverContext;
  m_lock.lock();
  serverContext = m_serverUserContext;
  m_lock.unlock();
  if (!CUserContext::newObject(this, 1, serverContext, &context)) return uerNoError(kNotInitialised);
  m_lock.lock();
  m_userContext = context;
  m_setLists.noteChange();
  m_lock.unlock();
  return 1;
}

int CVelmoraSession::initializeRemote(IServerDatabases* server) {
  return server && !comFailed(server->createOptionsMgrClient(&m_optionsMgr)) &&
         !comFailed(server->getUserContext(&m_serverUserContext));
}

int CVelmoraSession::initializeLocal() {
  const CXString login = osuGetUserName();
  COrvanCOM* const framework = comGetFramework();
  if (comFailed(framework->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&m_userInfo))) ||
      comFailed(m_userInfo->setName(login)) || comFailed(m_userInfo->setLoginName(login))) {
    return 0;
  }
  if (!CVelmora::g_pIOptionsMgr &&
      comFailed(framework->CoCreateInstance(CLSID_OptionsMgr, IID_IOptionsMgr,
                                            reinterpret_cast<void**>(&CVelmora::g_pIOptionsMgr)))) {
    return 0;
  }
  m_optionsMgr = CVelmora::g_pIOptionsMgr;
  return 1;
}

// A process with product information keeps the session informed of changes
// to the server's shared sets and to the user's options; one without has
// no listener.
int CVelmoraSession::subscribeToPreferences() {
  tProductInfo* product = nullptr;
  int isSet = 0;
  updGetInfo(&product, &isSet);
  if (!isSet) return 1;
  m_reloadImmediately = product->hasUI && !updProductIsVelmoraTool() ? 1 : 0;
  if (!registerTo(this)) return 0;
  CXString uid;
  CXString path;
  if (!scGetUserUID(m_serverUserContext, &uid) || !CUtils::getUserOptionsPath(uid, &path)) {
    unregister();
    return 0;
  }
  addPreferencesChangeListenerPath(CXString("/SSET"));
  addPreferencesChangeListenerPath(path);
  return 1;
}

void CVelmoraSession::dropUserContext() {
  m_lock.lock();
  CUserContext* const context = m_userContext;
  m_userContext = nullptr;
  m_setLists.noteChange();
  m_lock.unlock();
  if (context) context->Release();
}

int CVelmoraSession::checkConsistency(IOptionsMgr** optionsMgr, IUserInfo** userInfo, CUserContext** userContext,
                                      IUserContext** serverUserContext) {
  if (!m_lock.lock()) return 0;
  if (m_resetting) {
    m_lock.unlock();
    return 0;
  }
  // Hands out one member; a missing one stops the check.
  const auto handOut = [](auto* member, auto** out) {
    if (!out) return true;
    if (!member) return false;
    member->AddRef();
    *out = member;
    return true;
  };
  const bool ok = handOut(static_cast<IOptionsMgr*>(m_optionsMgr), optionsMgr) &&
                  handOut(static_cast<IUserInfo*>(m_userInfo), userInfo) && handOut(m_userContext, userContext) &&
                  handOut(static_cast<IUserContext*>(m_serverUserContext), serverUserContext);
  m_lock.unlock();
  return ok ? 1 : uerNoError(kMissingMember);
}

int CVelmoraSession::getIOptionsMgr(IOptionsMgr** optionsMgr) {
  return checkConsistency(optionsMgr, nullptr, nullptr, nullptr);
}

int CVelmoraSession::getIUserInfo(IUserInfo** userInfo) {
  return checkConsistency(nullptr, userInfo, nullptr, nullptr);
}

int CVelmoraSession::getUserContext(CUserContext** userContext) {
  return checkConsistency(nullptr, nullptr, userContext, nullptr);
}

int CVelmoraSession::getIUserContext(IUserContext** serverUserContext) {
  return checkConsistency(nullptr, nullptr, nullptr, serverUserContext);
}

int CVelmoraSession::isRemoteSession(int* remote) {
  *remote = m_remote.load(std::memory_order_acquire);
  return 1;
}

void CVelmoraSession::reset() {
  if (!m_lock.lock()) return;
  if (m_resetting) {
    m_lock.unlock();
    return;
  }
  m_resetting = 1;
  // Nothing is read without the lock while the members go.
  m_setLists.noteChange();
  m_lock.unlock();
  withdrawFromOptionsStore();
  m_lock.lock();
  m_pendingPrefPaths.clear();
  clearAllAppEnvs();
  m_optionsMgr = nullptr;
  m_userInfo = nullptr;
  m_serverUserContext = nullptr;
  dropUserContext();
  m_prefsTree = nullptr;
  m_savedPrefsTree = nullptr;
  m_tempOptionsPackSet = 0;
  m_setLists.clear();
  m_resetting = 0;
  m_lock.unlock();
}

// Outside this session's lock: the options store calls its listeners, this
// session among them, under its own lock, so withdrawing from it while
// holding ours deadlocks with a change the store is announcing.
void CVelmoraSession::withdrawFromOptionsStore() { unregister(); }

void CVelmoraSession::clearChildren() {
  withdrawFromOptionsStore();
  clearAllAppEnvs();
  dropUserContext();
}

int CVelmoraSession::setDefaultLanguage(unsigned language) {
  CInterfacePtr<IOptionsMgr> optionsMgr;
  CInterfacePtr<IUserInfo> userInfo;
  if (!checkConsistency(&optionsMgr, &userInfo, nullptr, nullptr)) return 0;
  if (comFailed(userInfo->setDefaultLanguage(language))) return 0;
  CInterfacePtr<IOptionsMgrClient> client;
  if (!queryOptions(optionsMgr, IID_IOptionsMgrClient, &client)) return 1;
  return !comFailed(client->setDefaultLanguage(language));
}

int CVelmoraSession::writePreferencesForLocalUser() {
  CInterfacePtr<IOptionsMgr> optionsMgr;
  CInterfacePtr<IOptionsMgrClient> client;
  CInterfacePtr<IPack> tree;
  return checkConsistency(&optionsMgr, nullptr, nullptr, nullptr) &&
         queryOptions(optionsMgr, IID_IOptionsMgrClient, &client) && getOptionsPack(CXString("/"), &tree) &&
         !comFailed(client->copyOptionsToLocalUser(tree));
}

int CVelmoraSession::saveOptionsPack(const CXString& path, IPack* pack) {
  CInterfacePtr<IOptionsMgr> optionsMgr;
  if (!checkConsistency(&optionsMgr, nullptr, nullptr, nullptr) || !pack) return 0;
  m_lock.lock();
  const int ok = !comFailed(optionsMgr->saveOptionsPack(path, pack));
  m_setLists.noteChange();
  m_lock.unlock();
  return ok;
}

template <class Call>
int CVelmoraSession::withListenerRegistry(Call call) {
  CInterfacePtr<IOptionsMgr> optionsMgr;
  CInterfacePtr<INotifyOptionsMgr> registry;
  return checkConsistency(&optionsMgr, nullptr, nullptr, nullptr) &&
         queryOptions(optionsMgr, IID_INotifyOptionsMgr, &registry) && !comFailed(call(registry));
}

int CVelmoraSession::addPreferencesListener(const CXString& path, INotifyPrefsChanged* listener) {
  return withListenerRegistry(
      [&](INotifyOptionsMgr* registry) { return registry->addPreferencesChangeListener(path, listener); });
}

int CVelmoraSession::removePreferencesListener(const CXString& path, INotifyPrefsChanged* listener) {
  return withListenerRegistry(
      [&](INotifyOptionsMgr* registry) { return registry->removePreferencesChangeListener(path, listener); });
}

int CVelmoraSession::removeAllPreferencesListenerEntries(INotifyPrefsChanged* listener) {
  if (!m_lock.lock()) return 0;
  CInterfacePtr<IOptionsMgr> optionsMgr(m_optionsMgr);
  m_lock.unlock();
  if (!optionsMgr) return uerNoError(kMissingMember);
  CInterfacePtr<INotifyOptionsMgr> notify;
  return queryOptions(optionsMgr, IID_INotifyOptionsMgr, &notify) &&
         !comFailed(notify->removeAllPreferencesChangeListenerEntries(listener));
}
