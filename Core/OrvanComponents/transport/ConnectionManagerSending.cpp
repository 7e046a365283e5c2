// The sending side of the remote calls (ConnectionManager.h): the object
// message, the wait for its reply in blocking or polling mode, and the
// reply turned into the caller's results. Layouts:
// Core/OrvanComponents/doc/transport_messages.md.

#include <algorithm>
#include <chrono>

#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "IAddress.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManager.h"
#include "transport/ErrorPack.h"
#include "transport/MessageCodes.h"
#include "transport/Target.h"
#include "uerErrors.h"

namespace {

// The server root's catalog-list request: while a caller waits for its
// reply without threads, only the request's channel is served.
constexpr u32 kmsgCatalogList = "GDBs"_4cc;
// The longest a polling wait pumps or sleeps at a stretch.
constexpr u32 kPollSliceMs = 300;
// How long a polling wait with an IO thread sleeps on its reply before it
// serves held requests again.
constexpr u32 kHeldRequestsSliceMs = 5;

typedef std::chrono::steady_clock tWaitClock;

bool put(tResultCode stored) { return !comFailed(stored); }

u32 remainingMs(tWaitClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tWaitClock::now()).count();
  return left > 0 ? u32(left) : 0;
}

CXString peerAddressOf(IChannel* channel) {
  CInterfacePtr<IAddress> address;
  CXString text;
  CuerSilentScope silent;
  if (!comFailed(channel->getAddress(&address)) && address) address->getAsString(&text);
  return text;
}

}  // namespace

int CConnectionManager::newObjectMessage(ISessionContext* context, IChannel* channel, int targetID, unsigned method,
                                         IPack* data, IMessageSink* replySink, int wantReply, u32* serial,
                                         int wantData, int wantTarget, int longTask, IPack** message) {
  CInterfacePtr<IPack> made;
  if (comFailed(createRecPackInstance(&made)) || !put(made->putLong(kmsgKindKey, int(kmsgObjectMessage)))) return 0;
  if (wantReply) {
    *serial = getNextSerialNumber();
    if (!put(made->putLong(kmsgSerialKey, int(*serial)))) return 0;
  }
  if (!put(made->putLong(kmsgVersionKey, int(m_protocolVersion))) || !put(made->putLong(kmsgTargetIDKey, targetID)) ||
      !put(made->putLong(kmsgMessageCodeKey, int(method))) || (data && !put(made->putPack(kmsgDataKey, data)))) {
    return 0;
  }
  if (replySink) {
    int callbackID = 0;
    if (!addTarget(channel, replySink, context, targetID, &callbackID) ||
        !put(made->putLong(kmsgCallbackTargetKey, callbackID))) {
      return 0;
    }
  }
  if (!put(made->putBool(kmsgWantsDataKey, wantData)) || !put(made->putBool(kmsgWantsTargetKey, wantTarget)) ||
      !put(made->putBool(kmsgLongTaskKey, longTask ? 1 : 0))) {
    return 0;
  }
  *message = made.detach();
  return 1;
}

tResultCode CConnectionManager::sendObjectMessage(ISessionContext* context, IChannel* channel, int targetID,
                                                  unsigned method, IPack* data, IMessageSink* replySink,
                                                  IPack** reply, ITarget** newTarget, unsigned timeoutMs,
                                                  int longTask) {
  if (reply) *reply = nullptr;
  if (newTarget) *newTarget = nullptr;
  if (!requireInit()) return kcomFailure;
  if (targetID == 0 || !channel) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  const int wantReply = reply || newTarget || timeoutMs != 0;
  u32 serial = 0;
  CInterfacePtr<IPack> message;
  if (!newObjectMessage(context, channel, targetID, method, data, replySink, wantReply, &serial, reply != nullptr,
                        newTarget != nullptr, longTask, &message)) {
    return kcomFailure;
  }
  if (!wantReply) return comResultOf(sendPack(channel, message, 0));
  // The waiter is entered before the message leaves, so that a reply that
  // comes at once finds it.
  tWaiterRec waiter(channel);
  if (!m_replies.addWaiter(serial, &waiter)) return kcomFailure;
  CInterfacePtr<IPack> answer;
  const int sent = sendPack(channel, message, 0);
  message = nullptr;
  if (sent) waitForPack(channel, serial, &answer, timeoutMs, method == kmsgCatalogList);
  m_replies.removeWaiter(serial);
  if (!sent) return kcomFailure;
  if (!answer) return comResultOf(uerNoError(kcomsErrNoReply));
  return takeReply(answer, context, channel, reply, newTarget);
}

tResultCode CConnectionManager::takeReply(IPack* reply, ISessionContext* context, IChannel* channel,
                                          IPack** replyData, ITarget** replyTarget) {
  int kind = 0;
  reply->getLong(kmsgKindKey, &kind);
  if (u32(kind) == kmsgErrorReply) return setErrorFromPack(reply, peerAddressOf(channel), 0);
  int hasData = 0, hasTarget = 0, targetID = 0;
  {
    // A reply without data or target, or with one that cannot be read,
    // leaves that result empty.
    CuerSilentScope silent;
    if (replyData && !comFailed(reply->hasKey(kmsgDataKey, &hasData)) && hasData) {
      reply->getPack(kmsgDataKey, replyData);
    }
    hasTarget = replyTarget && !comFailed(reply->hasKey(kmsgCallbackTargetKey, &hasTarget)) && hasTarget &&
                !comFailed(reply->getLong(kmsgCallbackTargetKey, &targetID));
  }
  if (!hasTarget) return kcomSuccess;
  return comResultOf(newTarget(targetID, channel, context, this, replyTarget));
}

int CConnectionManager::waitForPack(IChannel* channel, u32 serial, IPack** reply, u32 timeoutMs,
                                    int onlyThisChannel) {
  if (!requireInit()) return 0;
  if (!reply) return uerNoError(kcomsErrInvalidArgument);
  *reply = nullptr;
  if (m_ioThread && m_serveRequestsInBackground) return m_replies.waitForPack(serial, reply, timeoutMs);
  return pollForPack(channel, serial, reply, timeoutMs, onlyThisChannel);
}

int CConnectionManager::pollForPack(IChannel* channel, u32 serial, IPack** reply, u32 timeoutMs,
                                    int onlyThisChannel) {
  // Real time, not the transport clock: the wait is a caller's limit.
  const tWaitClock::time_point deadline = tWaitClock::now() + std::chrono::milliseconds(timeoutMs);
  int gone = 0;
  for (;;) {
    const u32 slice = std::min(remainingMs(deadline), kPollSliceMs);
    if (!m_replies.getPack(serial, reply, &gone)) return 0;
    if (!*reply && !gone && !m_ioThread) {
      handleNextEventInternal(slice, onlyThisChannel ? channel : nullptr);
      m_replies.getPack(serial, reply, &gone);
    }
    if (!*reply && !gone && !m_serveRequestsInBackground) {
      // Calls back from the peer wait on the hold queue while this thread
      // waits for their caller's reply.
      m_requestQueue->flushItemsOnHold(0);
      if (m_ioThread) m_replies.waitForPack(serial, reply, std::min(slice, kHeldRequestsSliceMs));
    }
    if (*reply || gone || channel->isAccessible() != kcomSuccess || remainingMs(deadline) == 0) return 1;
  }
}
