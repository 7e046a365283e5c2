// The request handler of the connection manager (ConnectionManager.h):
// every request the event pump queued, on whichever thread its queueing
// kind chose. Object messages go to the message sink of their target,
// 'FrTa' frees a target, 'Quit' closes the channel; a failure of a request
// that wants a reply goes back as an error reply and is not shown here.

#include <optional>

#include "CCthLockGuard.h"
#include "IOrvanErrorInfo.h"
#include "IUserInfo.h"
#include "OrvanComponentsErrors.h"
#include "COrvanCOM.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "transport/ConnectionManager.h"
#include "transport/ErrorDisplayOff.h"
#include "transport/ErrorPack.h"
#include "transport/MessageCodes.h"
#include "transport/Target.h"
#include "transport/TargetManager.h"
#include "transport/TransportClock.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

// A sink's answer that its object has finished: its target is freed.
constexpr tResultCode kSinkFinished = 17;

typedef CInterfacePtr<IPack> tPackRef;

constexpr u32 kListPackType = "list"_4cc;

// Whether `data` has keys, and so can carry the caller's version: a list
// pack (a complex query's form, a list of names) has only items.
int hasKeys(IPack* data) {
  unsigned type = 0;
  return !comFailed(data->getType(&type)) && type != kListPackType;
}

// The thread's language, locale and session context, restored when the
// request ends, so that no request sees what the previous one set, nor the
// thread's own state from before.
class CThreadCallState {
 public:
  CThreadCallState() : m_language(uiuGetModuleDefaultLanguage()), m_locale(uiuGetCurrentLocale()) {
    scGetCurrentSessionContext(&m_context);
    scSetCurrentSessionContext(nullptr);
  }
  ~CThreadCallState() {
    scSetCurrentSessionContext(m_context);
    uiuSetModuleDefaultLanguage(int(m_language));
    uiuSetCurrentLocale(&m_locale);
  }
  CThreadCallState(const CThreadCallState&) = delete;
  CThreadCallState& operator=(const CThreadCallState&) = delete;

 private:
  const unsigned m_language;
  const CXString m_locale;
  CInterfacePtr<ISessionContext> m_context;
};

// The thread's error mode and display for a request of a server process,
// which starts with no error of its own.
class CServerRequestErrors {
 public:
  explicit CServerRequestErrors(int server) : m_server(server) {
    if (m_server) uerResetError();
  }

 private:
  const int m_server;
  CErrorDisplayOff m_displayOff;
};

bool has(IPack* pack, u32 key) {
  int present = 0;
  return !comFailed(pack->hasKey(key, &present)) && present;
}

int flag(IPack* pack, u32 key) {
  int value = 0;
  CuerSilentScope silent;
  return !comFailed(pack->getBool(key, &value)) && value;
}

// The user's language and locale for the thread.
void takeOnUser(IUserInfo* user) {
  unsigned language = 0;
  CXString locale;
  if (!comFailed(user->getDefaultLanguage(&language)) && language) uiuSetModuleDefaultLanguage(int(language));
  if (!comFailed(user->getDefaultLocale(&locale)) && locale.length()) uiuSetCurrentLocale(&locale);
}

bool loggedIn(IUserInfo* user) {
  int known = 0;
  return user && !comFailed(user->getLoggedIn(&known, nullptr)) && known;
}

}  // namespace

void CConnectionManager::handleRequest(tRequest* request, void* manager) {
  static_cast<CConnectionManager*>(manager)->serveRequest(request);
}

void CConnectionManager::serveRequest(tRequest* request) {
  CThreadCallState callState;
  CActivityMonitor_2& monitor = request->kind == kRequestLongTask ? m_longTaskMonitor : m_requestMonitor;
  monitor.usageStart();
  {
    CServerRequestErrors errors(m_serverProcess);
    int serial = 0;
    const int wantsReply = request->pack && has(request->pack, kmsgSerialKey) &&
                           !comFailed(request->pack->getLong(kmsgSerialKey, &serial));
    tPackRef reply;
    int closeChannel = 0, finishedTarget = 0, deferred = 0;
    const int handled =
        handleRequestOfKind(*request, wantsReply ? &reply : nullptr, &closeChannel, &finishedTarget, &deferred);
    // A request held for later is answered when it is served again.
    const int replied = wantsReply && request->channel && !deferred &&
                        sendReply(request->channel, u32(serial), reply, handled, finishedTarget != 0);
    // A finished sink's target goes after its reply has left: the channel
    // closes with the last usage of it.
    if (finishedTarget) freeTarget(finishedTarget, &closeChannel);
    if (handled && closeChannel && request->channel) removeChannel(request->channel);
    if (!handled && !replied) uerIgnoreError();
  }
  monitor.usageEnd();
}

int CConnectionManager::handleRequestOfKind(const tRequest& request, IPack** reply, int* closeChannel,
                                            int* finishedTarget, int* deferred) {
  if (!request.pack || !request.channel) return uerNoError(kcomsErrInvalidArgument);
  tPackRef ignored;
  switch (request.messageID) {
    case kmsgObjectMessage:
      return handleMessageObjectMessage(request.pack, request.channel, reply ? reply : &ignored, finishedTarget);
    case kmsgQuit:
      return removeChannel(request.channel);
    case kmsgConnectRequest: {
      const int served = handleMessageServerObjectRequest(request, reply ? reply : &ignored, deferred);
      // A connection whose login was refused has its time for another.
      if (!served && !*deferred) m_preLogin.loginRefused(request.channel, transportClockNow());
      return served;
    }
    case kmsgFreeTarget:
      return handleMessageFreeTarget(request.pack, request.channel, closeChannel);
    case kmsgHTTPRequest:
      return handleHTTPRequest(request.pack, request.channel);
    default:
      return uerNoError(kcomsErrUnknownMessageKind);
  }
}

int CConnectionManager::sendReply(IChannel* channel, u32 serial, IPack* reply, int handled, int atOnce) {
  tPackRef answer(reply);
  if (!handled) {
    CInterfacePtr<IOrvanErrorInfo> error;
    COrvanCOM* const com = comGetFramework();
    answer = nullptr;
    if (com && !comFailed(com->GetErrorInfo(&error)) && error) {
      createErrorInfoPack(error, &answer);
      error->ignoreError();
    } else {
      createUnknownErrorPack(&answer);
    }
    uerIgnoreError();
  }
  if (!answer || comFailed(answer->putLong(kmsgSerialKey, int(serial)))) return 0;
  CuerSilentScope silent;
  return sendPack(channel, answer, 0) && (!atOnce || writeQueuedAtOnce(channel));
}

int CConnectionManager::handleMessageFreeTarget(IPack* pack, IChannel* channel, int* closeChannel) {
  int targetID = 0;
  if (comFailed(pack->getLong(kmsgTargetIDKey, &targetID))) return 0;
  return freeTarget(targetID, closeChannel, channel);
}

int CConnectionManager::enterTarget(int id, IChannel* channel, int quiet, IMessageSink** sink,
                                    ISessionContext** context, IUserInfo** user) {
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_serverObjectLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    const int previousMode = quiet ? uerSetMode(kuerModeSilent) : 0;
    const int found = m_targetManager->findTarget(id, sink, context, channel);
    if (quiet) uerSetMode(previousMode);
    if (!found) return 0;
  }
  if (*context) {
    CuerSilentScope silent;
    (*context)->getUserInfo(user);
  }
  // A server serves only the users its connections logged in.
  if (m_serverProcess && !loggedIn(*user)) return uerNoError(kcomsErrNotLoggedIn);
  if (*user) takeOnUser(*user);
  scSetCurrentSessionContext(*context);
  return 1;
}

int CConnectionManager::handleMessageObjectMessage(IPack* pack, IChannel* channel, IPack** reply,
                                                   int* finishedTarget) {
  if (!pack || !reply) return uerNoError(kcomsErrInvalidArgument);
  *reply = nullptr;
  const int wantsReply = has(pack, kmsgSerialKey);
  int version = 0, targetID = 0, code = 0;
  const int hasVersion = has(pack, kmsgVersionKey) && !comFailed(pack->getLong(kmsgVersionKey, &version));
  if (comFailed(pack->getLong(kmsgTargetIDKey, &targetID))) return 0;
  CInterfacePtr<IMessageSink> sink;
  CInterfacePtr<ISessionContext> context;
  CInterfacePtr<IUserInfo> user;
  if (!enterTarget(targetID, channel, !wantsReply, &sink, &context, &user)) return 0;
  // A server's object message runs for its logged-in caller, whose context
  // the thread now carries; the catalog engine asserts that it keeps it,
  // since it gives a thread without a user every right.
  std::optional<CscServedRequest> served;
  if (m_serverProcess) served.emplace();
  if (comFailed(pack->getLong(kmsgMessageCodeKey, &code))) return 0;
  tPackRef data;
  if (has(pack, kmsgDataKey) && comFailed(pack->getPack(kmsgDataKey, &data))) return 0;
  CInterfacePtr<ITarget> callback;
  int callbackID = 0;
  if (has(pack, kmsgCallbackTargetKey) && (comFailed(pack->getLong(kmsgCallbackTargetKey, &callbackID)) ||
                                           !newTarget(callbackID, channel, context, this, &callback))) {
    return 0;
  }
  // The sink learns the caller's protocol version from its data.
  if (hasVersion && data && hasKeys(data) && comFailed(data->putLong(kmsgVersionKey, version))) return 0;
  tPackRef replyData;
  CInterfacePtr<IUnknown> replyObject;
  const tResultCode answer = sink->handleMessage(user, unsigned(code), data, callback, &replyData, &replyObject);
  if (answer == kSinkFinished) {
    *finishedTarget = targetID;
  } else if (comFailed(answer)) {
    return 0;
  }
  if (!wantsReply) return 1;
  return buildObjectReply(pack, channel, context, flag(pack, kmsgWantsDataKey) ? static_cast<IPack*>(replyData) : nullptr,
                          flag(pack, kmsgWantsTargetKey) ? static_cast<IUnknown*>(replyObject) : nullptr, reply);
}

int CConnectionManager::buildObjectReply(IPack* request, IChannel* channel, ISessionContext* context,
                                         IPack* replyData, IUnknown* replyObject, IPack** reply) {
  int serial = 0, targetID = 0;
  tPackRef made;
  if (comFailed(request->getLong(kmsgSerialKey, &serial)) || comFailed(request->getLong(kmsgTargetIDKey, &targetID)) ||
      comFailed(createRecPackInstance(&made)) || comFailed(made->putLong(kmsgKindKey, int(kmsgObjectReply))) ||
      comFailed(made->putLong(kmsgSerialKey, serial)) ||
      (replyData && comFailed(made->putPack(kmsgDataKey, replyData)))) {
    return 0;
  }
  if (replyObject) {
    CInterfacePtr<IMessageSink> sink;
    if (comFailed(replyObject->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink))) || !sink) {
      return uerNoError(kcomsErrNoMessageSink);
    }
    int newID = 0;
    if (!addTarget(channel, sink, context, targetID, &newID) ||
        comFailed(made->putLong(kmsgCallbackTargetKey, newID))) {
      return 0;
    }
  }
  *reply = made.detach();
  return 1;
}

