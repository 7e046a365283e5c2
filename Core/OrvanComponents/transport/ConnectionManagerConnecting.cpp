// The connection hand-shake of the connection manager (ConnectionManager.h):
// a client's createConnection opens a channel to the server, asks for a
// server object with 'soRQ' and binds a proxy to the target of the server's
// 'soAK'; the server checks the client's version and user and registers a
// target of the server object for the channel. Layouts:
// Core/OrvanComponents/doc/transport_messages.md.

#include <chrono>
#include <mutex>
#include <new>
#include <string>

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "IAssetStoreMgr.h"
#include "IComponentRegistry.h"
#include "IObjectPack.h"
#include "IProgress.h"
#include "ISetProgress.h"
#include "IUserAuthentication.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "secPassword.h"
#include "transport/ConnectThread.h"
#include "transport/ConnectionManager.h"
#include "transport/ErrorDisplayOff.h"
#include "transport/ErrorPack.h"
#include "transport/ExcludeList.h"
#include "transport/IChannelTransport.h"
#include "transport/MessageCodes.h"
#include "transport/SecurityLog.h"
#include "transport/Target.h"
#include "transport/TransportClock.h"
#include "transport/TransportPreferences.h"
#include "transport/UserInfo.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "updProductInfo.h"

namespace {

constexpr u32 kServerObjectClassKey = "cSOC"_4cc;
constexpr u32 kWriteAccessKey = "cFWr"_4cc;
constexpr u32 kUserInfoKey = "cUIN"_4cc;
constexpr u32 kProductIDKey = "cPID"_4cc;
// The base library's numbers: the user cancelled, a peer of another
// protocol version.
constexpr int kErrorUserCancelled = 1;
constexpr int kErrorIncompatibleVersion = 3015;
// The versions a server accepts from its clients, from the oldest on, and
// the oldest server a client accepts.
constexpr int kOldestClientVersion = 3;
constexpr int kOldestServerVersion = 7;
// From this client version on a connection may compress.
constexpr int kFirstCompressingVersion = 6;
// The pending command of a user that changes his password at login.
constexpr t_UserInfoCmd kCommandChangePassword = 1;
// The connect progress's caption, followed by the address.
constexpr unsigned kConnectingText = 600;
// How often a connect on its own thread asks whether the user cancelled.
constexpr u32 kCancelCheckMs = 100;

typedef CInterfacePtr<IPack> tPackRef;

bool put(tResultCode stored) { return !comFailed(stored); }

bool has(IPack* pack, u32 key) {
  int present = 0;
  return !comFailed(pack->hasKey(key, &present)) && present;
}

// The address with the client port when it names none.
CXString withPort(const CXString& address) {
  if (address.indexOf(':') >= 0) return address;
  u16 port = CCommonPreferences::getClientPort();
  if (port == 0) port = CCommonPreferences::getDefaultPort();
  CXString completed(address);
  completed.append(CXString((":" + std::to_string(port)).c_str()));
  return completed;
}

// The calling thread may show a progress the user can cancel.
bool interactive() {
  int isSet = 0;
  updGetInfo(nullptr, &isSet);
  return isSet && updGetProductHasUI();
}

CXString moduleText(unsigned number) {
  CuerSilentScope silent;
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), number, getModuleDefaultLanguage());
  return text;
}

// Lets the channel compress its packs, when it can.
void allowCompression(IChannel* channel) {
  CInterfacePtr<IChannel2> compressing;
  if (!comFailed(channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&compressing))) && compressing) {
    compressing->allowCompression();
  }
}

// The user's language and locale for the thread, which the request's end
// restores.
void takeOnUsersLanguage(IUserInfo* user) {
  unsigned language = 0;
  CXString locale;
  if (!comFailed(user->getDefaultLanguage(&language)) && language) uiuSetModuleDefaultLanguage(int(language));
  if (!comFailed(user->getDefaultLocale(&locale)) && locale.length()) uiuSetCurrentLocale(&locale);
}

// The address without its port: the client's host, whose failed logins
// count together.
CXString hostOfAddress(const CXString& address) {
  const int32 colon = address.lastIndexOf(':');
  return colon < 0 ? address : address.substring(0, u32(colon));
}

}  // namespace

// Every refusal is error 86, which tells the client nothing about which
// part was wrong.
int CConnectionManager::authenticate(IMessageSink* sink, const _GUID& serverClassID, CUserInfo* user,
                                     int* writeAccess, const CLoginTickets::tTicket* ticket) {
  IUserInfo* const info = &user->m_xIUserInfo;
  CInterfacePtr<IUserAuthentication> authentication;
  {
    CuerSilentScope noAuthenticationIsNoError;
    sink->QueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication));
  }
  CXString login, password, oldPassword, newPassword;
  t_UserInfoCmd command = 0;
  info->getLoginName(&login);
  info->getCommand(&command, &oldPassword, &newPassword);
  if (command == kCommandChangePassword) {
    if (!authentication) return uerNoError(kcomsErrNotLoggedIn);
    if (comFailed(authentication->changePassword(login, oldPassword, newPassword))) return 0;
    info->setPassword(newPassword);
  }
  info->getPassword(&password);
  int administrator = ticket ? ticket->administrator : 0;
  if (authentication) {
    if (transportAuthenticatesASMSessions() || serverClassID != CLSID_CAssetStoreMgr) {
      if (!ticket && comFailed(authentication->authenticateUser(login, password, &administrator))) {
        uerResetError();
        return uerNoError(kcomsErrNotLoggedIn);
      }
      if (comFailed(authentication->fillUserInfo(login, info, writeAccess))) return 0;
    }
  } else if (!ticket) {
    char isAdministrator = 0;
    if (login.length() == 0 || !secCheckPassword(login, password, &isAdministrator)) {
      uerResetError();
      return uerNoError(kcomsErrNotLoggedIn);
    }
    administrator = isAdministrator;
  }
  info->setLoggedIn(administrator ? 1 : 0);
  // The engine asks the user information whether its user may write.
  user->setProductPermissions(*writeAccess ? kuiWriteAccess : 0);
  return 1;
}

int CConnectionManager::takeTicketOf(IUserInfo* user, CLoginTickets::tTicket* ticket, bool* valid) {
  t_UserInfoCmd command = 0;
  *valid = false;
  if (comFailed(user->getCommand(&command, nullptr, nullptr)) || command != kuiCommandTicketLogin) return 0;
  CXString login, text;
  user->getLoginName(&login);
  user->getPassword(&text);
  *valid = m_loginTickets.redeem(text.getUTF8String(), login.getUTF8String(), transportClockNow(), ticket);
  // The ticket is no password: nothing keeps it.
  user->setPassword(CXString());
  user->setCommand(0, nullptr, nullptr);
  return 1;
}

tResultCode CConnectionManager::XIConnectionManager::createConnection(const _GUID& clientClassID,
                                                                      const _GUID& serverClassID,
                                                                      const CXString& address, IUserInfo* user,
                                                                      int wantWriteAccess, unsigned timeoutMs,
                                                                      IUnknown** proxy) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(
      pThis->createConnection(clientClassID, serverClassID, address, user, wantWriteAccess, timeoutMs, proxy));
}

tResultCode CConnectionManager::XIConnectionManager::createConnection(const _GUID& clientClassID,
                                                                      const _GUID& serverClassID,
                                                                      const CXString& address, IUserInfo* user,
                                                                      int wantWriteAccess, IUnknown** proxy) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->createConnection(clientClassID, serverClassID, address, user, wantWriteAccess,
                                             pThis->m_connectingTimeout, proxy));
}

void CConnectionManager::setClientGUIDtoUserInfo(IUserInfo* user) {
  static std::mutex lock;
  static CXString processGUID;
  CXString own;
  if (!comFailed(user->getGUID(&own)) && own.length()) return;
  std::lock_guard<std::mutex> guard(lock);
  if (processGUID.length() == 0) {
    _GUID made = {};
    COrvanCOM* const com = comGetFramework();
    IComponentRegistry* const registry = com_getComponentRegistryInterface();
    if (!com || !registry || com->CoCreateGuid(&made) < 0) return;
    char text[kcomGUIDTextSize] = {};
    registry->GUIDtoString(made, text);
    processGUID = CXString(text);
  }
  user->setGUID(processGUID);
}

int CConnectionManager::createConnection(const _GUID& clientClassID, const _GUID& serverClassID,
                                         const CXString& givenAddress, IUserInfo* user, int wantWriteAccess,
                                         u32 timeoutMs, IUnknown** proxy) {
  if (!proxy) return uerNoError(kcomsErrInvalidArgument);
  *proxy = nullptr;
  if (!requireInit()) return 0;
  CErrorDisplayOff displayOff;
  const CXString address = withPort(givenAddress);
  if (checkExcludeList(address, 0)) return uerNoError(kErrorIncompatibleVersion);
  const CInterfacePtr<IUserInfo> heldUser(user);
  if (user) setClientGUIDtoUserInfo(user);
  CInterfacePtr<IUnknown> made;
  CInterfacePtr<IMessageClient> client;
  if (comFailed(comGetFramework()->CoCreateInstance(clientClassID, IID_IUnknown, reinterpret_cast<void**>(&made))) ||
      !made) {
    CXString what("proxy");
    return uerNoErrorParam(kcomsErrCannotCreate, &what);
  }
  if (comFailed(made->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&client))) || !client) {
    return uerNoError(kcomsErrNoMessageSink);
  }
  CInterfacePtr<IAddress> server;
  CInterfacePtr<IChannel> channel;
  if (comFailed(m_protocol->createAddress(&server)) || comFailed(server->setFromString(address)) ||
      !connectToAddressProgress(server, timeoutMs, &channel) || !appendChannel(channel)) {
    return 0;
  }
  if (!requestServerObject(channel, serverClassID, address, user, wantWriteAccess, timeoutMs, client)) {
    CuerSilentScope notRecorded;
    removeChannel(channel);
    return 0;
  }
  *proxy = made.detach();
  return 1;
}

int CConnectionManager::connectToAddressProgress(IAddress* address, u32 timeoutMs, IChannel** channel) {
  *channel = nullptr;
  std::shared_ptr<tConnectOutcome> outcome;
  if (!interactive() || !CConnectThread::launch(m_protocol, address, timeoutMs, &outcome)) {
    return connectWithin(m_protocol, address, timeoutMs, channel);
  }
  CInterfacePtr<IProgress> progress;
  {
    CuerSilentScope noProgressIsNoError;
    comGetFramework()->CoCreateInstance(CLSID_CProgressDialog, IID_IProgress, reinterpret_cast<void**>(&progress));
  }
  if (progress) {
    CXString caption = moduleText(kConnectingText), text;
    address->getAsString(&text);
    caption.append(text);
    progress->init(caption, 1, 0);
    progress->setString(caption);
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(outcome->lock);
      if (outcome->ended) {
        if (!outcome->channel) {
          if (outcome->error) uerSetErrorInfoAsError(outcome->error);
          return 0;
        }
        *channel = outcome->channel;
        (*channel)->AddRef();
        return 1;
      }
    }
    int canceled = 0;
    if (progress && !comFailed(progress->getCanceled(&canceled)) && canceled) {
      // The thread ends on its own; a channel it opens then goes unused.
      return uerNoError(kErrorUserCancelled);
    }
    CCthThread::sleepMilliSecs(kCancelCheckMs);
  }
}

int CConnectionManager::requestServerObject(IChannel* channel, const _GUID& serverClassID, const CXString& address,
                                            IUserInfo* user, int wantWriteAccess, u32 timeoutMs,
                                            IMessageClient* client) {
  const u32 serial = getNextSerialNumber();
  tPackRef request;
  if (comFailed(createRecPackInstance(&request)) || !put(request->putLong(kmsgKindKey, int(kmsgConnectRequest))) ||
      !put(request->putLong(kmsgVersionKey, int(m_protocolVersion))) ||
      !put(request->putLong(kmsgSerialKey, int(serial))) ||
      !put(request->putGUID(kServerObjectClassKey, serverClassID)) ||
      !put(request->putBool(kWriteAccessKey, wantWriteAccess ? 1 : 0))) {
    return 0;
  }
  if (user) {
    CInterfacePtr<IObjectPack> packed;
    tPackRef userPack;
    if (comFailed(user->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&packed))) || !packed) {
      return uerNoError(kcomsErrNoInterface);
    }
    if (comFailed(packed->getPack(&userPack)) || !put(request->putPack(kUserInfoKey, userPack))) return 0;
  }
  tWaiterRec waiter(channel);
  if (!m_replies.addWaiter(serial, &waiter)) return 0;
  tPackRef reply;
  const int sent = sendPack(channel, request, 0);
  if (sent) waitForPack(channel, serial, &reply, timeoutMs, 1);
  m_replies.removeWaiter(serial);
  if (!sent) return 0;
  return takeServerObject(reply, channel, address, user, client);
}

int CConnectionManager::takeServerObject(IPack* reply, IChannel* channel, const CXString& address, IUserInfo* user,
                                         IMessageClient* client) {
  if (!reply) {
    CXString named(address);
    return uerNoErrorParam(kcomsErrNoConnectReply, &named);
  }
  int kind = 0, version = 0, targetID = 0;
  reply->getLong(kmsgKindKey, &kind);
  if (u32(kind) == kmsgErrorReply) {
    setErrorFromPack(reply, address, 1);
    return 0;
  }
  {
    CuerSilentScope checkedBelow;
    if (comFailed(reply->getLong(kmsgVersionKey, &version))) version = 0;
  }
  if (version < kOldestServerVersion) return uerNoError(kcomsErrServerTooOld);
  if (transportAllowsCompression()) allowCompression(channel);
  if (u32(kind) != kmsgConnectReply) return uerNoError(kcomsErrUnknownMessageKind);
  if (comFailed(reply->getLong(kmsgTargetIDKey, &targetID))) return 0;
  CInterfacePtr<ISessionContext> context;
  CInterfacePtr<ITarget> target;
  if (!createSessionContext(user, &context) || !newTarget(targetID, channel, context, this, &target)) return 0;
  return !comFailed(client->init(target));
}

int CConnectionManager::takeLoginTurn(const tRequest& request, const CXString& login, const CXString& address,
                                      int* deferred) {
  // A request served again has had its turn.
  if (request.notBefore > 0) return 1;
  const double now = transportClockNow();
  const double turn = m_loginThrottle.admit(login.getUTF8String(), address.getUTF8String(), now);
  if (turn <= now) return 1;
  securityLogLine("throttled", login, address, "wait=" + std::to_string(int(turn - now + 0.5)) + "s");
  {
    std::lock_guard<std::mutex> guard(m_deferredLock);
    if (!m_deferredRequests) {
      m_deferredRequests.reset(new (std::nothrow) CDeferredRequests([this](const tRequest& held) {
        CuerSilentScope leftToTheClientsTimeOut;
        m_requestQueue->push(held);
        // Where the pump serves the requests, its wait ends for this one.
        if (servesRequestsAsRead()) endEventWait();
      }));
    }
    if (!m_deferredRequests) return uerNoError(kcomsErrOutOfMemory);
  }
  tRequest held = request;
  held.notBefore = turn;
  if (held.kind != kRequestLongTask)
    held.kind = m_requestQueue->dispatchThreadCount() ? kRequestDispatch : kRequestHold;
  if (!m_deferredRequests->hold(held)) return 0;
  *deferred = 1;
  return 0;
}

int CConnectionManager::handleMessageServerObjectRequest(const tRequest& request, IPack** reply, int* deferred) {
  IPack* const pack = request.pack;
  IChannel* const channel = request.channel;
  *reply = nullptr;
  // A held login whose client has gone is not checked any more.
  if (request.notBefore > 0 && channel->isAccessible() != kcomSuccess) return uerNoError(kcomsErrChannelClosed);
  int version = 0, wantWriteAccess = 1, serial = 0;
  _GUID serverClassID = {};
  {
    CuerSilentScope refusedBelow;
    if (comFailed(pack->getLong(kmsgVersionKey, &version))) version = 0;
  }
  if (version < kOldestClientVersion || version > int(m_protocolVersion)) return uerNoError(kErrorIncompatibleVersion);
  if (version >= kFirstCompressingVersion && transportAllowsCompression()) allowCompression(channel);
  if (comFailed(pack->getGUID(kServerObjectClassKey, &serverClassID)) ||
      comFailed(pack->getLong(kmsgSerialKey, &serial))) {
    return 0;
  }
  if (has(pack, kWriteAccessKey) && comFailed(pack->getBool(kWriteAccessKey, &wantWriteAccess))) return 0;
  if (!has(pack, kUserInfoKey)) return uerNoError(kcomsErrNotLoggedIn);
  CInterfacePtr<IUserInfo> info;
  CUserInfo* user = nullptr;
  if (!newServerUser(pack, serverClassID, &info, &user)) return 0;
  CInterfacePtr<IMessageSink> sink;
  if (!findServerObjectSink(serverClassID, &sink)) return uerNoError(kcomsErrNoServerObject);
  CXString login, address;
  info->getLoginName(&login);
  info->getAddressString(&address);
  const CXString host = hostOfAddress(address);
  // A login with a ticket was checked already, for an HTTP client, and
  // stands for that client: its address is the user's.
  CLoginTickets::tTicket ticket;
  bool validTicket = false;
  const bool withTicket = takeTicketOf(info, &ticket, &validTicket);
  if (withTicket && validTicket) info->setAddressString(CXString(ticket.address.c_str()));
  if (!withTicket && !takeLoginTurn(request, login, host, deferred)) return 0;
  int targetID = 0, writeAccess = wantWriteAccess ? 1 : 0;
  // The check may take long (a slow hash, another system's accounts): no
  // lock of the manager's is held meanwhile, so that the requests of users
  // who are logged in, and other logins, go on.
  if ((withTicket && !validTicket) || !authenticate(sink, serverClassID, user, &writeAccess,
                                                    validTicket ? &ticket : nullptr)) {
    if (withTicket && !validTicket) uerNoError(kcomsErrNotLoggedIn);
    unsigned refusal = 0;
    uerGetError(&refusal);
    m_loginThrottle.failed(login.getUTF8String(), host.getUTF8String(), transportClockNow());
    securityLogLine("refused", login, address, "error=" + std::to_string(refusal));
    return 0;
  }
  m_loginThrottle.succeeded(login.getUTF8String(), host.getUTF8String());
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    CInterfacePtr<ISessionContext> context;
    if (!createSessionContext(info, &context) || !addTarget(channel, sink, context, 0, &targetID)) return 0;
  }
  CInterfacePtr<IChannelTransport> bounded;
  if (!comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&bounded))) && bounded) {
    bounded->setLoggedIn();
  }
  m_preLogin.leave(channel);
  tPackRef made;
  if (comFailed(createRecPackInstance(&made)) || !put(made->putLong(kmsgKindKey, int(kmsgConnectReply))) ||
      !put(made->putLong(kmsgTargetIDKey, targetID)) || !put(made->putLong(kProductIDKey, updGetProductKind())) ||
      !put(made->putLong(kmsgSerialKey, serial)) || !put(made->putLong(kmsgVersionKey, int(m_protocolVersion))) ||
      !put(made->putBool(kWriteAccessKey, writeAccess ? 1 : 0))) {
    return 0;
  }
  *reply = made.detach();
  return 1;
}

int CConnectionManager::newServerUser(IPack* request, const _GUID& serverClassID, IUserInfo** info,
                                      CUserInfo** user) {
  tPackRef userPack;
  CXString address;
  if (comFailed(request->getPack(kUserInfoKey, &userPack))) return 0;
  {
    CuerSilentScope noAddressIsNoError;
    request->getString(kmsgRemoteAddressKey, &address);
  }
  // Made here rather than by class ID: the server grants its access flags,
  // which the interface only reads.
  COrvanTarget* const made = CUserInfo::CreateObject();
  if (!made) {
    CXString what("UserInfo");
    return uerNoErrorParam(kcomsErrCannotCreate, &what);
  }
  *user = static_cast<CUserInfo*>(made);
  // The reference of the new object passes to *info.
  *info = &(*user)->m_xIUserInfo;
  if (comFailed((*user)->m_xIObjectPack.initFromPack(userPack))) return 0;
  takeOnUsersLanguage(*info);
  (*info)->setAddressString(address);
  if (serverClassID == CLSID_CAssetStoreMgr) (*info)->setIsASM(1);
  return 1;
}
