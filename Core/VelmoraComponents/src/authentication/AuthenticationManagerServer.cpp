// The user administration sink (AuthenticationManagerServer.h): creation,
// binding to the authenticator, release and the dispatch of requests.

#include "authentication/AuthenticationManagerServer.h"

#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "authentication/AuthenticationProtocol.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

ORVAN_BEGIN_INTERFACE_MAP(CAuthenticationManagerServer, COrvanTarget)
ORVAN_INTERFACE_PART(CAuthenticationManagerServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CAuthenticationManagerServer, IID_IUserManagementListener, IUserManagementListener)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticationManagerServer, IMessageSink)

tResultCode CAuthenticationManagerServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned code,
                                                                       IPack* request, ITarget* sender,
                                                                       IPack** reply, IUnknown** newObject) {
  ORVAN_METHOD_PROLOGUE(CAuthenticationManagerServer, IMessageSink);
  return pThis->handleMessage(caller, code, request, sender, reply, newObject);
}

tResultCode CAuthenticationManagerServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*,
                                                                                  int targetID) {
  ORVAN_METHOD_PROLOGUE(CAuthenticationManagerServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

}  // namespace

int CAuthenticationManagerServer::newObject(CAuthenticator* authenticator, IMessageSink** sink) {
  *sink = nullptr;
  if (scGetCurrentClientVersion() < kFirstClientVersion) return uerNoError(kuaErrClientTooOld);
  CAuthenticationManagerServer* const server = new (std::nothrow) CAuthenticationManagerServer;
  if (!server) return uerNoError(kgdbErrOutOfMemory);
  const int made = server->initialize(authenticator) &&
                   succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  server->ExternalRelease();
  return made;
}

CAuthenticationManagerServer::CAuthenticationManagerServer()
    : CGDBObject("AuthenticationManagerServer"), CServerTargetList(0) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CAuthenticationManagerServer::~CAuthenticationManagerServer() { decreaseModuleUsage(__FILE__, __LINE__); }

// The authenticator's channel counts the sink while it listens, so a sink
// that reaches its final release listens no more (the peer has gone, or
// it never listened); what is left is letting go.
void CAuthenticationManagerServer::OnFinalRelease() {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAuthenticator> authenticator;
  {
    const tGuard guard(m_lock);
    catalog = m_usersCatalog;
    authenticator = m_authenticator;
    m_usersCatalog = nullptr;
    m_authenticator = nullptr;
  }
  catalog = nullptr;
  authenticator = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAuthenticationManagerServer::initialize(CAuthenticator* authenticator) {
  CInterfacePtr<CCatalog> catalog;
  {
    const tGuard guard(m_lock);
    m_authenticator = authenticator;
    m_usersCatalog = nullptr;
  }
  if (!authenticator) return uerNoError(kuaErrUsersCatalogUnavailable);
  if (!authenticator->checkConsistency(nullptr, &catalog)) return 0;
  {
    const tGuard guard(m_lock);
    m_usersCatalog = catalog;
  }
  return listenToAuthenticator(authenticator, true);
}

int CAuthenticationManagerServer::listenToAuthenticator(CAuthenticator* authenticator, bool listen) {
  {
    const tGuard guard(m_lock);
    if (m_listening == listen) return 1;
    m_listening = listen;
  }
  IUnknown* const listener = &m_xIUserManagementListener;
  if (listen) {
    if (authenticator->registerUpdateInterface(IID_IUserManagementListener, listener)) return 1;
    const tGuard guard(m_lock);
    m_listening = false;
    return 0;
  }
  // The channel's reference may be the last but the transport's: it goes
  // after this call returns.
  return authenticator->unregisterUpdateInterface(IID_IUserManagementListener, listener);
}

// ---- Dispatch

tResultCode CAuthenticationManagerServer::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                        ITarget* sender, IPack** reply, IUnknown**) {
  switch (code) {
    case kauthListenerListCode:
      return CServerTargetList::handleMessage(caller, request, sender, reply);
    case kauthPeerGone: {
      // Leaving the channel lets the transport's release end the sink.
      CInterfacePtr<CAuthenticator> authenticator;
      {
        const tGuard guard(m_lock);
        authenticator = m_authenticator;
      }
      if (authenticator) listenToAuthenticator(authenticator, false);
      return kcomSuccess;
    }
  }
  bool known = true;
  if (dispatch(caller, code, request, reply, &known)) return kcomSuccess;
  if (!known) uerNoError(kgdbErrUnknownListenerCommand);
  return kcomFailure;
}

int CAuthenticationManagerServer::dispatch(IUserInfo* caller, unsigned code, IPack* request, IPack** reply,
                                           bool* known) {
  switch (code) {
    case kauthGetUsersFieldValues:
      return getUsersFieldValues(request, reply);
    case kauthGetFieldDefinitionGUIDs:
      return getFieldDefinitionGUIDs(reply);
    case kauthGetFieldDefinitions:
      return getFieldDefinitions(reply);
    case kauthGetUserNames:
      return getUserNames(reply);
    case kauthGetRoleNames:
      return getRoleNames(reply);
    case kauthGetServerSettings:
      return getServerSettings(reply);
    case kauthGetUser:
      return getUser(request, reply);
    case kauthGetRole:
      return getRole(request, reply);
    case kauthCreateUser:
      return createUser(request, reply);
    case kauthSaveUser:
      return saveUser(request);
    case kauthCreateRole:
      return createRole(request, reply);
    case kauthRenameRole:
      return renameRole(request);
    case kauthSaveRole:
      return saveRole(request);
    case kauthDeleteUser:
      return deleteUser(request);
    case kauthDeleteRole:
      return deleteRole(request);
    case kauthIsSimpleMode:
      return isSimpleMode(reply);
    case kauthSetAdvancedMode:
      return setAdvancedMode();
    case kauthGetDepartments:
      return getDepartments(reply);
    case kauthSetDepartments:
      return setDepartments(request);
    case kauthDuplicateUser:
      return duplicateUser(request, reply);
    case kauthDuplicateRole:
      return duplicateRole(request, reply);
    case kauthSetUserSettings:
      return setUserSettings(caller, request);
    default:
      *known = false;
      return 0;
  }
}

// Whoever may talk to the sink may know the mode: the gate is asked for the
// authenticator only.
int CAuthenticationManagerServer::isSimpleMode(IPack** reply) {
  if (!reply) return uerNoError(kgdbErrNoTable);
  CInterfacePtr<CAuthenticator> authenticator;
  int simple = 0;
  return checkConsistency(nullptr, nullptr, nullptr, &authenticator, nullptr) &&
         authenticator->isSimpleMode(&simple) &&
         succeeded(comsCreatePack(reply, AUTH_PACK_IS_SIMPLE_MODE_ACK, simple ? 1 : 0));
}
