// The connection manager's channels (ConnectionManager.h): the channel
// list, removal with the deferred freeing of targets, the time-out sweep,
// the bounds and deadlines of connections before their logins, and the
// stream path of sending with the write thread's rounds.

#include <algorithm>
#include <atomic>
#include <string>

#include "CCommonPreferences.h"
#include "CCthLockGuard.h"
#include "IAddress.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "oslSystemLog.h"
#include "transport/ConnectionManager.h"
#include "transport/IChannelTransport.h"
#include "transport/MessageCodes.h"
#include "transport/SecurityLog.h"
#include "transport/SocketAddress.h"
#include "transport/TargetManager.h"
#include "transport/TransportClock.h"
#include "transport/TransportPreferences.h"
#include "uerErrors.h"

namespace {

constexpr int kEventChannelTimeout = 281;

bool yes(tResultCode answer) { return answer == kcomSuccess; }

void reportTimeout(IChannel* channel);

CXString peerOf(IChannel* channel) {
  CInterfacePtr<IAddress> address;
  CXString peer;
  if (!comFailed(channel->getAddress(&address)) && address) address->getAsString(&peer);
  return peer;
}

// Whether the channel is a server's end whose peer has not logged in.
bool beforeLogin(IChannel* channel) {
  CInterfacePtr<IChannelTransport> bounded;
  return !comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&bounded))) && bounded &&
         bounded->isBeforeLogin() == kcomSuccess;
}

int newQuitPack(IPack** pack) {
  return !comFailed(createRecPackInstance(pack)) && !comFailed((*pack)->putLong(kmsgKindKey, int(kmsgQuit)));
}

void reportTimeout(IChannel* channel) {
  CXString peer = peerOf(channel);
  oslReportEvent(koslInfo, kEventChannelTimeout, &peer, nullptr);
  if (beforeLogin(channel)) securityLogLine("dropped", CXString(), peer, "reason=time-out");
}

// The bounds of connections before their logins, as the preferences set
// them now.
CPreLoginConnections::tLimits preLoginLimits() {
  return {transportPreLoginConnections(), transportPreLoginConnectionsPerAddress(),
          double(transportHandshakeTimeout()), double(transportLoginTimeout())};
}

}  // namespace

void CConnectionManager::admitBeforeLogin(IChannel* channel) {
  if (!m_serverProcess) return;
  // The client's address as its connection gave it: no name is looked up,
  // which would keep the pump waiting on a server the client may choose.
  CXString host;
  u16 port = 0;
  parseAddrString(peerOf(channel), &host, &port, 1);
  std::vector<CPreLoginConnections::tDropped> dropped;
  m_preLogin.admit(channel, host.getUTF8String(), transportClockNow(), preLoginLimits(), &dropped);
  dropBeforeLogin(dropped);
}

void CConnectionManager::noteHandshake(IChannel* channel) {
  if (!m_preLogin.awaitsHandshake(channel)) return;
  CInterfacePtr<IChannelTransport> secured;
  if (!comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured))) && secured &&
      yes(secured->isEncrypted())) {
    m_preLogin.handshakeEnded(channel, transportClockNow());
  }
}

void CConnectionManager::dropOverdueBeforeLogin() {
  std::vector<CPreLoginConnections::tDropped> dropped;
  m_preLogin.takeOverdue(transportClockNow(), preLoginLimits(), &dropped);
  dropBeforeLogin(dropped);
}

void CConnectionManager::dropBeforeLogin(const std::vector<CPreLoginConnections::tDropped>& dropped) {
  for (const CPreLoginConnections::tDropped& drop : dropped) {
    // An HTTP client that sends nothing more after an answer ends its
    // connection as HTTP clients do.
    if (drop.reason != CPreLoginConnections::kIdleAfterAnswer) {
      securityLogLine("dropped", CXString(), peerOf(drop.channel),
                      std::string("reason=") + CPreLoginConnections::reasonText(drop.reason));
    }
    removeChannelQuietly(drop.channel);
  }
}

void CConnectionManager::reportDroppedChannel(IChannel* channel) {
  if (!beforeLogin(channel)) return;
  securityLogLine("dropped", CXString(), peerOf(channel), "error=" + std::to_string(m_lastReadFailure));
}

int CConnectionManager::appendChannel(IChannel* channel) {
  if (!listChannel(channel)) return 0;
  endEventWait();
  return 1;
}

int CConnectionManager::listChannel(IChannel* channel) {
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  m_channels.emplace_back(channel);
  return 1;
}

void CConnectionManager::endEventWait() {
  if (m_readWakeUp) m_readWakeUp->wakeUp();
}

void CConnectionManager::endWriteWait() {
  m_writeEvent.set();
  if (m_writeWakeUp) m_writeWakeUp->wakeUp();
}

int CConnectionManager::hasChannel(IChannel* channel) {
  CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
  return std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end();
}

int CConnectionManager::getChannels(std::vector<CInterfacePtr<IChannel>>* channels) {
  CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  *channels = m_channels;
  return 1;
}

void CConnectionManager::setBroadcastChannel(IChannel* channel) {
  CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
  m_broadcastChannel = channel;
}

int CConnectionManager::removeChannel(IChannel* channel) {
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
    if (channel == m_broadcastChannel) return 1;
  }
  if (!m_serverProcess && yes(channel->isAccessible())) sendQuitAtOnce(channel);
  channel->setInaccessible();
  // Callers waiting for a reply on the channel give up now, not at their
  // time limit.
  m_replies.removeChannel(channel);
  return forgetChannel(channel);
}

int CConnectionManager::sendQuitAtOnce(IChannel* channel) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> quit;
  if (!newQuitPack(&quit) || comFailed(channel->queuePackForWrite(quit, 1))) return 0;
  return writeQueuedAtOnce(channel);
}

int CConnectionManager::writeQueuedAtOnce(IChannel* channel) {
  CInterfacePtr<IChannelTransport> writer;
  if (comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&writer))) || !writer) {
    int done = 0;
    return !comFailed(channel->writePendingData(&done)) && (done || !comFailed(channel->writePendingData(&done)));
  }
  // As long as a write to this peer may take before it counts as timed out.
  return !comFailed(writer->writeAll(CCommonPreferences::getSendToClientTimeout() * 1000));
}

void CConnectionManager::writeWithoutWaiting(IChannel* channel) {
  CInterfacePtr<IChannelTransport> writer;
  int everythingLeft = 0;
  if (!comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&writer))) && writer) {
    CuerSilentScope leftToTheWriteThread;
    writer->writeWithoutWaiting(&everythingLeft);
  }
  if (!everythingLeft && m_threaded) endWriteWait();
}

int CConnectionManager::forgetChannel(IChannel* channel) {
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    const auto listed = std::find(m_channels.begin(), m_channels.end(), channel);
    if (listed != m_channels.end()) m_channels.erase(listed);
    if (m_readSelector) m_readSelector->removeChannel(channel);
    if (m_writeSelector) m_writeSelector->removeChannel(channel);
  }
  m_preLogin.leave(channel);
  // A connection whose peer never logged in has no target to free (a
  // target keeps its channel used): it goes at once rather than with the
  // sweep, so that the connections a flood pushes out hold no memory
  // meanwhile.
  if (beforeLogin(channel) && !yes(channel->isUsed())) return 1;
  CCthLockGuard<CCthSimpleLock> guard(m_unusedChannelLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (std::find(m_channelsToRelease.begin(), m_channelsToRelease.end(), channel) == m_channelsToRelease.end()) {
    m_channelsToRelease.emplace_back(channel);
  }
  return 1;
}

int CConnectionManager::checkChannelUsage(IChannel* channel) {
  if (!requireInit()) return 0;
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  if (yes(channel->isUsed()) || !hasChannel(channel)) return 1;
  return removeChannel(channel);
}

CInterfacePtr<IChannel> CConnectionManager::takeUnusedChannel() {
  CCthLockGuard<CCthSimpleLock> guard(m_unusedChannelLock);
  if (!guard.locked() || m_channelsToRelease.empty()) return CInterfacePtr<IChannel>();
  CInterfacePtr<IChannel> channel = m_channelsToRelease.back();
  m_channelsToRelease.pop_back();
  return channel;
}

int CConnectionManager::freeTargetsOfAllUnusedChannels() {
  while (CInterfacePtr<IChannel> channel = takeUnusedChannel()) {
    if (m_targetManager) m_targetManager->freeTargetsByChannel(channel);
  }
  return 1;
}

int CConnectionManager::channelTimedOut(IChannel* channel, const tChannelTimeouts& limits, int* report) const {
  *report = 0;
  if (yes(channel->lastWriteDone(limits.delay))) return 1;
  *report = 1;
  if (yes(channel->writeTimedOut(limits.write))) return 1;
  if (!m_serverProcess) return 0;
  return yes(channel->readTimedOut(limits.idle)) || yes(channel->connectTimedOut(limits.connecting));
}

int CConnectionManager::disconnectTimedOutChannels() {
  // The channels are tested and removed outside the channel-list lock:
  // removal takes the unused-channel lock, which is never held with it, and
  // a client's removal writes its last pack at once.
  std::vector<CInterfacePtr<IChannel>> channels;
  if (!getChannels(&channels)) return 0;
  const tChannelTimeouts limits;
  for (auto channel = channels.rbegin(); channel != channels.rend(); ++channel) {
    int report = 0;
    if (!channelTimedOut(*channel, limits, &report)) continue;
    if (report) reportTimeout(*channel);
    removeChannel(*channel);
  }
  return 1;
}

int CConnectionManager::destroyChannelList() {
  std::vector<CInterfacePtr<IChannel>> channels;
  if (!getChannels(&channels)) return 0;
  for (auto channel = channels.rbegin(); channel != channels.rend(); ++channel) removeChannel(*channel);
  freeTargetsOfAllUnusedChannels();
  return 1;
}

// ---- Sending

int CConnectionManager::sendPack(IChannel* channel, IPack* pack, int datagram) {
  if (!requireInit()) return 0;
  if (!channel || !pack) return uerNoError(kcomsErrInvalidArgument);
  if (datagram) return sendDatagram(channel, pack, nullptr);
  if (!yes(channel->isAccessible())) return uerNoError(kcomsErrChannelClosed);
  if (comFailed(channel->queuePackForWrite(pack, 0))) return 0;
  // The sending thread writes what the socket takes at once; the write
  // thread (or the pump's next round) what is left.
  writeWithoutWaiting(channel);
  return 1;
}

int CConnectionManager::sendForceQuit(IChannel* channel) {
  if (!requireInit()) return 0;
  if (!channel || !yes(channel->isAccessible())) return 1;
  CInterfacePtr<IPack> quit;
  if (!newQuitPack(&quit) || comFailed(channel->queuePackForWrite(quit, 1))) return 0;
  writeWithoutWaiting(channel);
  return 1;
}

tResultCode CConnectionManager::handlePendingWrite(u32 ms) {
  if (!requireInit()) return kcomFailure;
  if (!m_writeSelector) return comResultOf(uerNoError(kcomsErrInvalidState));
  std::vector<CInterfacePtr<IChannel>> pending;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
    if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
    m_writeSelector->clearSets();
    for (const CInterfacePtr<IChannel>& channel : m_channels) {
      if (!yes(channel->hasSomethingToWrite())) continue;
      m_writeSelector->addChannelToWriteSet(channel);
      pending.push_back(channel);
    }
  }
  // Nothing left over: the thread sleeps until a sender leaves something.
  // Else it waits until a socket can take more, or a sender wakes it.
  if (pending.empty()) {
    m_writeEvent.wait(ms);
    return kcomSuccess;
  }
  m_writeEvent.reset();
  const tResultCode selected = m_writeSelector->select(ms);
  CuerSilentScope silent;
  if (selected == 0) {
    for (const CInterfacePtr<IChannel>& channel : pending) {
      if (yes(m_writeSelector->isChannelWriteable(channel)) && yes(channel->isAccessible())) {
        writeWithoutWaiting(channel);
      }
    }
  } else if (selected == 2) {
    for (const CInterfacePtr<IChannel>& channel : pending) {
      if (yes(m_writeSelector->channelHasError(channel))) removeChannel(channel);
    }
  } else if (selected != 1) {
    return selected;
  }
  return kcomSuccess;
}

int CConnectionManager::isReplyMessage(u32 code) {
  return code == kmsgErrorReply || code == kmsgConnectReply || code == kmsgObjectReply;
}

u32 CConnectionManager::getNextSerialNumber() {
  static std::atomic<u32> serial{0};
  return ++serial;
}
