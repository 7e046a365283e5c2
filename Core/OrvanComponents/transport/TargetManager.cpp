// The target manager of the transport (TargetManager.h).

#include "transport/TargetManager.h"

#include <vector>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CNumberFormat.h"
#include "IUserInfo.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

CTargetManager::~CTargetManager() {
  CuerSilentScope silent;
  CStdMap<int, tTargetMapEntry>::CIterator walk;
  m_targets.iterator(&walk);
  tTargetMapEntry entry;
  while (walk.next(nullptr, &entry)) {
    if (entry.channel) entry.channel->decreaseUsage();
    releaseEntry(entry);
  }
  m_targets.clear();
  m_itemsByLogin.clear();
}

void CTargetManager::setLoginItemLimit(unsigned most) {
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  m_loginItemLimit = most;
}

unsigned CTargetManager::countItemsOf(ISessionContext* context) {
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  const auto found = m_itemsByLogin.find(context);
  return found == m_itemsByLogin.end() ? 0 : found->second;
}

int CTargetManager::addTarget(IChannel* channel, IMessageSink* sink, ISessionContext* context, int peerTargetID,
                              IConnectionMgrServices* services, int* newID) {
  if (!channel || !sink || !newID) return uerNoError(kcomsErrInvalidArgument);
  *newID = -1;
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (context && m_loginItemLimit && countItemsOf(context) >= m_loginItemLimit) return refuseItem(sink, context);
  const tTargetMapEntry entry{peerTargetID, context, sink, channel};
  if (!m_targets.put(m_nextID, entry)) return 0;
  countItem_locked(entry);
  *newID = m_nextID;
  m_nextID += m_countUp ? 1 : -1;
  channel->increaseUsage();
  if (context) context->AddRef();
  sink->AddRef();
  channel->AddRef();
  return !comFailed(sink->setConnectionMgrServices(services, *newID));
}

int CTargetManager::findTarget(int id, IMessageSink** sink, ISessionContext** context, IChannel* onlyChannel) {
  if (id == 0) return uerNoError(kcomsErrInvalidArgument);
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  tTargetMapEntry entry;
  if (!m_targets.get(id, &entry) || (onlyChannel && entry.channel != onlyChannel)) return unknownTarget();
  if (sink) {
    *sink = entry.sink;
    entry.sink->AddRef();
  }
  if (context) {
    *context = entry.context;
    if (entry.context) entry.context->AddRef();
  }
  return 1;
}

int CTargetManager::findTargetBeside(int ownID, int id, IMessageSink** sink) {
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  tTargetMapEntry own, lent;
  if (!m_targets.get(ownID, &own) || !own.channel) return unknownTarget();
  if (!findTarget(id, sink, nullptr, own.channel)) return 0;
  if (m_targets.get(id, &lent) && !lent.lent) {
    lent.lent = true;
    m_targets.put(id, lent);
  }
  return 1;
}

int CTargetManager::freeTarget(int id, int* channelUnused, IChannel* onlyChannel) {
  tForgotten forgotten;
  if (!forgetTarget(id, channelUnused, onlyChannel, &forgotten)) return 0;
  finishForgetting(forgotten);
  return 1;
}

int CTargetManager::forgetTarget(int id, int* channelUnused, IChannel* onlyChannel, tForgotten* forgotten) {
  if (channelUnused) *channelUnused = 0;
  if (id == 0) return uerNoError(kcomsErrInvalidArgument);
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  tTargetMapEntry entry;
  if (onlyChannel && (!m_targets.get(id, &entry) || entry.channel != onlyChannel)) return unknownTarget();
  if (!m_targets.remove(id, &entry)) return 0;
  uncountItem_locked(entry);
  CuerSilentScope silent;
  int unused = 0;
  if (entry.channel) {
    entry.channel->decreaseUsage();
    unused = entry.channel->isUsed() != kcomSuccess;
  }
  if (channelUnused) *channelUnused = unused;
  forgotten->entry = entry;
  forgotten->tell = entry.sink && (unused || (m_countUp && !entry.lent));
  return 1;
}

void CTargetManager::finishForgetting(const tForgotten& forgotten) {
  CuerSilentScope silent;
  if (forgotten.tell) tellPeerGone(forgotten.entry);
  releaseEntry(forgotten.entry);
}

int CTargetManager::freeTargetsByChannel(IChannel* channel) {
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  std::vector<tTargetMapEntry> removed;
  {
    CCthLockGuard<CCthRecursiveLock> guard(*this);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    CStdMap<int, tTargetMapEntry>::CIterator walk;
    m_targets.iterator(&walk);
    CStdSet<int> ids;
    int id = 0;
    tTargetMapEntry entry;
    while (walk.next(&id, &entry)) {
      if (entry.channel != channel) continue;
      removed.push_back(entry);
      if (!ids.add(id)) return 0;
    }
    if (!m_targets.removeAll(ids)) return 0;
    for (const tTargetMapEntry& gone : removed) uncountItem_locked(gone);
  }
  CuerSilentScope silent;
  for (const tTargetMapEntry& entry : removed) {
    entry.channel->decreaseUsage();
    if (entry.sink) tellPeerGone(entry);
    releaseEntry(entry);
  }
  return 1;
}

int CTargetManager::setChannelByTargetID(IMessageSink* sink, int id) {
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  tTargetMapEntry named;
  if (!m_targets.get(id, &named)) return unknownTarget();
  CStdMap<int, tTargetMapEntry>::CIterator walk;
  m_targets.iterator(&walk);
  tTargetMapEntry entry;
  while (walk.next(nullptr, &entry)) {
    if (entry.sink != sink) continue;
    if (entry.channel == named.channel) return 1;
    CuerSilentScope silent;
    if (entry.channel) {
      entry.channel->decreaseUsage();
      entry.channel->Release();
    }
    entry.channel = named.channel;
    entry.channel->increaseUsage();
    entry.channel->AddRef();
    return walk.setValue(entry);
  }
  return 1;
}

int CTargetManager::isConnectionIdInUse(const CXString& connectionID, int onlyASM, int* inUse) {
  if (!inUse) return uerNoError(kcomsErrInvalidArgument);
  *inUse = 0;
  CCthLockGuard<CCthRecursiveLock> guard(*this);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  CuerSilentScope silent;
  CStdMap<int, tTargetMapEntry>::CIterator walk;
  m_targets.iterator(&walk);
  tTargetMapEntry entry;
  while (walk.next(nullptr, &entry)) {
    CInterfacePtr<IUserInfo> user;
    if (!entry.channel || entry.channel->isAccessible() != kcomSuccess || !entry.context ||
        comFailed(entry.context->getUserInfo(&user))) {
      continue;
    }
    int isASM = 0;
    user->getIsASM(&isASM);
    if (onlyASM && !isASM) continue;
    CXString guid;
    if (!comFailed(user->getGUID(&guid)) && guid == connectionID) {
      *inUse = 1;
      break;
    }
  }
  return 1;
}

void CTargetManager::tellPeerGone(const tTargetMapEntry& entry) {
  // An entry without a context has no user to name: the sink hears of its
  // peer's going with none.
  CInterfacePtr<IUserInfo> user;
  if (entry.context && comFailed(entry.context->getUserInfo(&user))) return;
  entry.sink->handleMessage(user, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
}

int CTargetManager::refuseItem(IMessageSink* sink, ISessionContext* context) {
  // Unregistered, it would never hear of its peer: told now, it lets go of
  // what it holds.
  {
    CuerSilentScope silent;
    tellPeerGone(tTargetMapEntry{0, context, sink, nullptr});
  }
  CXString bound = CNumberFormat::groupedText(m_loginItemLimit);
  return uerNoErrorParam(kcomsErrLoginHoldsTooManyItems, &bound);
}

void CTargetManager::countItem_locked(const tTargetMapEntry& entry) {
  if (entry.context) ++m_itemsByLogin[entry.context];
}

void CTargetManager::uncountItem_locked(const tTargetMapEntry& entry) {
  const auto found = entry.context ? m_itemsByLogin.find(entry.context) : m_itemsByLogin.end();
  if (found != m_itemsByLogin.end() && --found->second == 0) m_itemsByLogin.erase(found);
}

void CTargetManager::releaseEntry(const tTargetMapEntry& entry) {
  if (entry.sink) entry.sink->Release();
  if (entry.context) entry.context->Release();
  if (entry.channel) entry.channel->Release();
}

int CTargetManager::unknownTarget() { return uerGetMode() == kuerModeSilent ? 0 : uerNoError(kcomsErrUnknownTarget); }
