// The channel selector (ChannelSelectorTCP.h).

#include "transport/ChannelSelectorTCP.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "IChannel.h"
#include "IServer.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/IServerSocket.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CChannelSelectorTCP, COrvanTarget)
ORVAN_INTERFACE_PART(CChannelSelectorTCP, IID_IChannelSelector, IChannelSelector)
ORVAN_INTERFACE_PART(CChannelSelectorTCP, IID_IChannelSelectorWakeUp, IChannelSelectorWakeUp)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CChannelSelectorTCP, IChannelSelector)
ORVAN_IMPLEMENT_IUNKNOWN(CChannelSelectorTCP, IChannelSelectorWakeUp)

namespace {

constexpr tResultCode kYes = 0;
constexpr tResultCode kNo = 1;
constexpr tResultCode kSomethingReady = 0;
constexpr tResultCode kTimedOut = 1;
constexpr tResultCode kSelectFailed = 2;
constexpr unsigned kWaitWithoutLimit = 0xFFFFFFFF;

tResultCode answer(bool yes) { return yes ? kYes : kNo; }

}  // namespace

IChannelSelector* CChannelSelectorTCP::newInstance() {
  CChannelSelectorTCP* made = new (std::nothrow) CChannelSelectorTCP;
  return made ? &made->m_xIChannelSelector : nullptr;
}

CChannelSelectorTCP::CChannelSelectorTCP() { increaseModuleUsage(__FILE__, __LINE__); }

CChannelSelectorTCP::~CChannelSelectorTCP() { decreaseModuleUsage(__FILE__, __LINE__); }

int CChannelSelectorTCP::socketNumberOf(IChannel* channel) {
  CTCP_Socket* socket = nullptr;
  if (!channel || comFailed(channel->getSocket(&socket)) || !socket) return -1;
  return socket->getUnixOrWinSocket();
}

int CChannelSelectorTCP::addChannel(IChannel* channel, tInterest interest) {
  CTCP_Socket* socket = nullptr;
  if (!channel || comFailed(channel->getSocket(&socket)) || !socket) return uerNoError(kcomsErrInvalidArgument);
  const int number = socketNumberOf(channel);
  // A socket that another thread closed has nothing to wait on; the round
  // that selected its channel finds it closed and lets it go.
  if (number < 0) return 1;
  CCthLockGuard guard(m_lock);
  try {
    tSlot& slot = m_slots[number];
    if (slot.channel != channel) slot = tSlot{channel, 0, 0};
    slot.wanted |= interest;
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  return 1;
}

void CChannelSelectorTCP::addServer(IServer* server) {
  CInterfacePtr<IServerSocket> listening;
  if (!server || comFailed(server->QueryInterface(IID_IServerSocket, reinterpret_cast<void**>(&listening)))) return;
  listening->getSockets(&m_listening);
}

void CChannelSelectorTCP::buildWaits_locked(std::vector<pollfd>* waits, size_t* slots) const {
  waits->reserve(m_slots.size() + m_listening.size() + 1);
  for (const auto& [number, slot] : m_slots) {
    const short events = short(((slot.wanted & kRead) ? POLLIN : 0) | ((slot.wanted & kWrite) ? POLLOUT : 0));
    waits->push_back({number, events, 0});
  }
  *slots = waits->size();
  // The listening and wake-up numbers are waited on for the system's call
  // only: no channel owns them, so every question leaves them alone.
  for (const CTCP_Socket& socket : m_listening) {
    if (socket.getUnixOrWinSocket() >= 0) waits->push_back({socket.getUnixOrWinSocket(), POLLIN, 0});
  }
  if (m_wakeUp.descriptor() >= 0) waits->push_back({m_wakeUp.descriptor(), POLLIN, 0});
}

void CChannelSelectorTCP::recordReady_locked(const std::vector<pollfd>& waits, size_t slots) {
  for (size_t index = 0; index < slots; ++index) {
    const auto found = m_slots.find(waits[index].fd);
    if (found == m_slots.end()) continue;
    // A socket that failed or ended is ready both ways: its read (or
    // write) fails, or reads the end, and its channel goes.
    const short events = waits[index].revents;
    const bool broken = events & (POLLERR | POLLHUP | POLLNVAL);
    unsigned ready = 0;
    if ((found->second.wanted & kRead) && (broken || (events & POLLIN))) ready |= kRead;
    if ((found->second.wanted & kWrite) && (broken || (events & POLLOUT))) ready |= kWrite;
    found->second.ready = ready;
  }
}

tResultCode CChannelSelectorTCP::select(unsigned ms) {
  std::vector<pollfd> waits;
  size_t slots = 0;
  {
    CCthLockGuard guard(m_lock);
    if (m_slots.empty() && m_listening.empty()) return kTimedOut;
    try {
      buildWaits_locked(&waits, &slots);
    } catch (const std::bad_alloc&) {
      return kSelectFailed;
    }
  }
  const int limit = ms == kWaitWithoutLimit ? -1 : int(std::min<unsigned>(ms, INT_MAX));
  const int ready = poll(waits.data(), nfds_t(waits.size()), limit);
  // A signal that ends the wait is a wait that ended early, with nothing
  // ready.
  if (ready < 0) return errno == EINTR ? kTimedOut : kSelectFailed;
  bool connectionWaits = false;
  for (size_t index = slots; index < slots + m_listening.size() && index < waits.size(); ++index) {
    connectionWaits |= (waits[index].revents & POLLIN) != 0;
  }
  m_connectionWaited = connectionWaits;
  const bool woken = m_wakeUp.descriptor() >= 0 && (waits.back().revents & POLLIN);
  if (woken) m_wakeUp.take();
  {
    CCthLockGuard guard(m_lock);
    recordReady_locked(waits, slots);
  }
  // A wake-up alone is a wait that ended early, with nothing ready.
  return connectionWaits || ready - int(woken) > 0 ? kSomethingReady : kTimedOut;
}

CChannelSelectorTCP::tSlot* CChannelSelectorTCP::ownSlot_locked(IChannel* channel, int number) {
  const auto found = m_slots.find(number);
  if (found == m_slots.end()) return nullptr;
  if (found->second.channel == channel) return &found->second;
  m_slots.erase(found);
  return nullptr;
}

bool CChannelSelectorTCP::consume(tSlot* slot, tInterest interest) {
  if (!(slot->ready & interest)) return false;
  slot->ready &= ~unsigned(interest);
  return true;
}

bool CChannelSelectorTCP::takeReady(IChannel* channel, tInterest interest) {
  const int number = socketNumberOf(channel);
  if (number < 0) return false;
  CCthLockGuard guard(m_lock);
  tSlot* const slot = ownSlot_locked(channel, number);
  return slot && consume(slot, interest);
}

bool CChannelSelectorTCP::isClosed(IChannel* channel) {
  CTCP_Socket* socket = nullptr;
  const int number = socketNumberOf(channel);
  if (number < 0 || comFailed(channel->getSocket(&socket))) return true;
  CCthLockGuard guard(m_lock);
  tSlot* const slot = ownSlot_locked(channel, number);
  const bool readable = slot && (slot->ready & kRead);
  u32 pending = 1;
  const bool peerClosed = readable && socket->getDataPending(&pending) && pending == 0;
  if (!peerClosed && socket->isOpen()) return false;
  if (readable) consume(slot, kRead);
  return true;
}

tResultCode CChannelSelectorTCP::XIChannelSelector::setSelectorType(tSelectorListenType type) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  pThis->m_type = type;
  return kcomSuccess;
}

tResultCode CChannelSelectorTCP::XIChannelSelector::clearSets() {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  CCthLockGuard guard(pThis->m_lock);
  pThis->m_slots.clear();
  pThis->m_listening.clear();
  pThis->m_connectionWaited = false;
  return kcomSuccess;
}

tResultCode CChannelSelectorTCP::XIChannelSelector::addChannelToReadSet(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return comResultOf(pThis->addChannel(channel, kRead));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::addChannelToWriteSet(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return comResultOf(pThis->addChannel(channel, kWrite));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::select(unsigned ms) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return pThis->select(ms);
}

tResultCode CChannelSelectorTCP::XIChannelSelector::channelHasError(IChannel* channel) {
  CTCP_Socket* socket = nullptr;
  if (!channel || comFailed(channel->getSocket(&socket)) || !socket) return kYes;
  int error = 0;
  return answer(socket->getSocketError(&error) && error != 0);
}

tResultCode CChannelSelectorTCP::XIChannelSelector::isChannelWriteable(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return answer(pThis->takeReady(channel, kWrite));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::isChannelReadable(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return answer(pThis->takeReady(channel, kRead));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::isChannelClosed(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return answer(pThis->isClosed(channel));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::removeChannel(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  const int number = socketNumberOf(channel);
  CCthLockGuard guard(pThis->m_lock);
  const auto slot = pThis->m_slots.find(number);
  if (slot != pThis->m_slots.end() && slot->second.channel == channel) pThis->m_slots.erase(slot);
  return kcomSuccess;
}

tResultCode CChannelSelectorTCP::XIChannelSelectorWakeUp::addServerToReadSet(IServer* server) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelectorWakeUp);
  pThis->addServer(server);
  return kcomSuccess;
}

tResultCode CChannelSelectorTCP::XIChannelSelectorWakeUp::wakeUp() {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelectorWakeUp);
  pThis->m_wakeUp.wakeUp();
  return kcomSuccess;
}

tResultCode CChannelSelectorTCP::XIChannelSelectorWakeUp::connectionWaited() {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelectorWakeUp);
  return answer(pThis->m_connectionWaited);
}

tResultCode CChannelSelectorTCP::XIChannelSelectorWakeUp::pause(unsigned ms) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelectorWakeUp);
  pThis->m_wakeUp.pause(ms);
  return kcomSuccess;
}
