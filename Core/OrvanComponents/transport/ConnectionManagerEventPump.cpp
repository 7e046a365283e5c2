// The event pump of the connection manager (ConnectionManager.h): one
// round accepts a connection, or selects the channels, reads what arrived,
// hands replies to their waiters and queues requests; without threads it
// also writes queued packs and runs the idle work.

#include <thread>

#include "CCthLockGuard.h"
#include "IAddress.h"
#include "OrvanComponentsErrors.h"
#include "transport/ConnectionManager.h"
#include "transport/ErrorDisplayOff.h"
#include "transport/IChannelTransport.h"
#include "transport/MessageCodes.h"
#include "transport/TransportClock.h"
#include "uerErrors.h"

namespace {

// A round's select while idle handlers want to be called again soon.
constexpr u32 kMoreIdleWorkSelectMs = 70;
// The idle step of a round without threads: after this long without
// activity while handlers want more, or this long since the last step.
constexpr double kIdleAfterActivity = 1.09;
constexpr double kIdleInterval = 0.05;
// The most connections one round accepts before it serves its channels.
constexpr u32 kMostAcceptsPerRound = 64;
// The selector's answers.
constexpr tResultCode kSelectReady = 0;
constexpr tResultCode kSelectNothing = 1;
constexpr tResultCode kSelectError = 2;

bool yes(tResultCode answer) { return answer == kcomSuccess; }

}  // namespace

tResultCode CConnectionManager::XIConnectionManager::handleNextEvent(unsigned timeoutMs, int* handled) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return pThis->handleNextEvent(timeoutMs, handled);
}

tResultCode CConnectionManager::XIConnectionManager::handleIncomingRequests(unsigned timeoutMs) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->handleIncomingRequests(timeoutMs));
}

tResultCode CConnectionManager::handleNextEvent(u32 ms, int* handled) {
  if (handled) *handled = 0;
  const tResultCode round = handleNextEventInternal(ms, nullptr);
  if (comFailed(round)) return round;
  if (handled) *handled = round == kSelectNothing ? 0 : 1;
  return kcomSuccess;
}

int CConnectionManager::handleIncomingRequests(u32 ms) {
  if (!requireInit()) return 0;
  if (m_ioThread) {
    m_requestQueue->flushItemsOnHold(ms);
    return 1;
  }
  return !comFailed(handleNextEventInternal(ms, nullptr));
}

tResultCode CConnectionManager::handleNextEventInternal(u32 ms, IChannel* onlyChannel) {
  if (!requireInit()) return kcomFailure;
  CErrorDisplayOff displayOff;
  int handled = 0;
  // Selectors that wait on the listening server say when a connection
  // waits; without one the server is asked before every round.
  if (!m_readWakeUp && !acceptConnection(&handled)) return kcomFailure;
  if (!handled) {
    CCthLockGuard<CCthRecursiveLock> pump(m_pumpLock);
    if (!pump.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
    std::vector<CInterfacePtr<IChannel>> channels;
    if (!selectChannels(onlyChannel, &channels)) return kcomFailure;
    // A round over one channel waits for that channel alone.
    const bool watching = !onlyChannel && watchListeningServer();
    const tResultCode selected = selectRound(ms, channels.empty() && !watching);
    if (selected != kSelectReady && selected != kSelectNothing && selected != kSelectError) return selected;
    // The round serves its ready channels after what it accepts, so that
    // connections coming without pause cannot keep the channels waiting.
    if (watching && yes(m_readWakeUp->connectionWaited()) && !acceptWaitingConnections(&handled)) return kcomFailure;
    serveReadyChannels(selected, channels, &handled);
  }
  if (!onlyChannel && servesRequestsAsRead()) servePendingOnHold(&handled);
  if (handled) {
    m_lastActivity = transportClockNow();
    return kcomSuccess;
  }
  if (!m_threaded) idleStep();
  return kSelectNothing;
}

int CConnectionManager::acceptConnection(int* accepted) {
  *accepted = 0;
  CInterfacePtr<IChannel> channel;
  {
    CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    unsigned pending = 0;
    if (!m_listeningServer || comFailed(m_listeningServer->countPendingConnections(&pending)) || pending == 0) {
      return 1;
    }
    // A client that gave up before it was accepted is no failure of ours.
    CuerSilentScope silent;
    if (comFailed(m_listeningServer->acceptNextConnection(&channel)) || !channel) return 1;
  }
  *accepted = 1;
  return listAccepted(channel);
}

int CConnectionManager::acceptWaitingConnections(int* accepted) {
  for (u32 taken = 0; taken < kMostAcceptsPerRound; ++taken) {
    CInterfacePtr<IChannel> channel;
    {
      CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
      if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
      // None left waiting, or a client that gave up before it was
      // accepted: no failure of ours.
      CuerSilentScope silent;
      if (!m_listeningServer || comFailed(m_listeningServer->acceptNextConnection(&channel)) || !channel) return 1;
    }
    *accepted = 1;
    if (!listAccepted(channel)) return 0;
  }
  // The rest wait for the next round, whose select finds them at once.
  return 1;
}

int CConnectionManager::listAccepted(IChannel* channel) {
  if (!listChannel(channel)) return 0;
  admitBeforeLogin(channel);
  return 1;
}

int CConnectionManager::selectChannels(IChannel* onlyChannel, std::vector<CInterfacePtr<IChannel>>* channels) {
  CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  m_readSelector->clearSets();
  for (auto channel = m_channels.rbegin(); channel != m_channels.rend(); ++channel) {
    if (onlyChannel && *channel != onlyChannel) continue;
    m_readSelector->addChannelToReadSet(*channel);
    if (!m_writeSelector && yes((*channel)->hasSomethingToWrite())) m_readSelector->addChannelToWriteSet(*channel);
    channels->push_back(*channel);
  }
  return 1;
}

bool CConnectionManager::watchListeningServer() {
  CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
  if (!guard.locked() || !m_listeningServer || !m_readWakeUp) return false;
  return !comFailed(m_readWakeUp->addServerToReadSet(m_listeningServer));
}

tResultCode CConnectionManager::selectRound(u32 ms, bool nothingToSelect) {
  if (m_moreIdleWork) return m_readSelector->select(kMoreIdleWorkSelectMs);
  if (!nothingToSelect) return m_readSelector->select(ms);
  if (m_ioThread && pthread_equal(m_ioThreadID, pthread_self())) {
    // A wake-up ends the pause, as it ends a select, for a channel added
    // meanwhile or a shut-down.
    if (m_readWakeUp) {
      m_readWakeUp->pause(ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }
  return kSelectNothing;
}

void CConnectionManager::serveReadyChannels(tResultCode selected, const std::vector<CInterfacePtr<IChannel>>& channels,
                                            int* handled) {
  // The channels are served from the round's own list, outside the
  // channel-list lock, as their requests may call into sinks that send or
  // remove channels; a channel removed meanwhile is inaccessible and skipped.
  // The pump's own failures are not recorded; those of requests served here
  // at once are their handler's to report.
  for (const CInterfacePtr<IChannel>& channel : channels) {
    if (selected == kSelectError) {
      if (yes(m_readSelector->channelHasError(channel))) removeChannelQuietly(channel);
      continue;
    }
    if (selected != kSelectReady) continue;
    // An empty datagram looks like a peer that closed; a datagram channel
    // has no peer to close and takes it as any other.
    tChannelType type = kChannelStream;
    channel->getChannelType(&type);
    if (type == kChannelStream && yes(m_readSelector->isChannelClosed(channel))) {
      removeChannelQuietly(channel);
      continue;
    }
    if (!m_threaded && yes(m_readSelector->isChannelWriteable(channel)) && yes(channel->isAccessible())) {
      CuerSilentScope silent;
      int done = 0;
      channel->writePendingData(&done);
    }
    if (!yes(m_readSelector->isChannelReadable(channel))) continue;
    int gotPack = 0;
    if (!handleChannelReadEvent(channel, &gotPack)) {
      reportDroppedChannel(channel);
      removeChannelQuietly(channel);
      continue;
    }
    *handled = 1;
    noteHandshake(channel);
    // A read may leave bytes for the peer that its socket did not take
    // (an encrypted channel's hand-shake): written here, or else by the
    // write thread.
    if (m_threaded && yes(channel->hasSomethingToWrite())) writeWithoutWaiting(channel);
  }
}

int CConnectionManager::handleChannelReadEvent(IChannel* channel, int* gotPack) {
  tChannelType type = kChannelStream;
  if (comFailed(channel->getChannelType(&type))) return 0;
  if (type == kChannelStream) return handleChannelEvent(channel, gotPack);
  // A datagram that cannot be read or answered is dropped and its channel
  // kept: anybody on the network may send one, and discovery must go on.
  CuerSilentScope dropped;
  if (type == kChannelBroadcast) {
    handleBroadcastChannelEvent(channel);
  } else {
    handleBroadcastListenChannelEvent(channel);
  }
  *gotPack = 1;
  return 1;
}

int CConnectionManager::handleChannelEvent(IChannel* channel, int* gotPack) {
  *gotPack = 0;
  if (!requireInit()) return 0;
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  // Every complete pack is taken: packs that one read brought in together
  // would otherwise wait in the channel until more bytes arrive. Once the
  // channel holds none of the bytes it took, what the socket holds is the
  // next round's: its select finds it.
  CInterfacePtr<IChannelTransport> buffered;
  channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&buffered));
  for (;;) {
    if (!yes(channel->isAccessible())) return 1;
    CInterfacePtr<IPack> pack;
    {
      // The read's failure is the pump's, not a caller's. On the IO thread,
      // which has no error of its own, it is taken from the thread again,
      // for the security log of a dropped connection.
      const bool ioThread = m_ioThread && pthread_equal(m_ioThreadID, pthread_self());
      const int previousMode = uerSetMode(ioThread ? kuerModeRecord : kuerModeSilent);
      const int read = !comFailed(channel->readPack(&pack, 0));
      m_lastReadFailure = 0;
      if (ioThread) {
        uerGetError(&m_lastReadFailure);
        uerResetError();
      }
      uerSetMode(previousMode);
      if (!read) return 0;
    }
    if (!pack) return 1;
    *gotPack = 1;
    if (!routePack(channel, pack)) return 0;
    if (buffered && buffered->hasBytesToRead() != kcomSuccess) return 1;
  }
}

int CConnectionManager::routePack(IChannel* channel, IPack* pack) {
  int kind = 0;
  if (comFailed(pack->getLong(kmsgKindKey, &kind))) kind = 0;
  if (u32(kind) == kmsgConnectRequest) {
    CInterfacePtr<IAddress> address;
    CXString text;
    if (!comFailed(channel->getAddress(&address)) && address) address->getAsString(&text);
    pack->putString(kmsgRemoteAddressKey, text);
    m_preLogin.loginAsked(channel);
  }
  // No time runs for an HTTP client's connection while its request is
  // served; the answer's end gives it its time for the next.
  if (u32(kind) == kmsgHTTPRequest) m_preLogin.loginAsked(channel);
  if (isReplyMessage(u32(kind))) {
    CuerSilentScope silent;
    int serial = 0;
    if (comFailed(pack->getLong(kmsgSerialKey, &serial))) return 0;
    return m_replies.putPack(channel, u32(serial), pack);
  }
  return !comFailed(m_requestQueue->pushToEnd(queueingOf(pack), u32(kind), pack, channel));
}

tRequestQueueing CConnectionManager::queueingOf(IPack* request) const {
  int longTask = 0;
  if (!comFailed(request->getBool(kmsgLongTaskKey, &longTask)) && longTask) return kRequestLongTask;
  if (m_requestQueue->dispatchThreadCount()) return kRequestDispatch;
  return servesRequestsAsRead() ? kRequestImmediate : kRequestHold;
}

bool CConnectionManager::servesRequestsAsRead() const {
  return !m_requestQueue->dispatchThreadCount() && !(m_ioThread && !m_serveRequestsInBackground);
}

void CConnectionManager::servePendingOnHold(int* handled) {
  // Only the logins the throttle held come back to the hold queue here:
  // without this no thread would ever serve them.
  while (m_requestQueue->processNextRequest(kRequestHold, 0)) *handled = 1;
}

void CConnectionManager::removeChannelQuietly(IChannel* channel) {
  CuerSilentScope silent;
  removeChannel(channel);
}

void CConnectionManager::idleStep() {
  const double now = transportClockNow();
  if ((m_moreIdleWork && now - m_lastActivity > kIdleAfterActivity) || now - m_lastIdle > kIdleInterval) {
    int more = 0;
    doIdle(&more);
    m_moreIdleWork = more;
    m_lastIdle = now;
  }
}
