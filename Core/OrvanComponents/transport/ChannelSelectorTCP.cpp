// The channel selector (ChannelSelectorTCP.h).

#include "transport/ChannelSelectorTCP.h"

#include <sys/time.h>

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

CChannelSelectorTCP::CChannelSelectorTCP() {
  FD_ZERO(&m_readSet);
  FD_ZERO(&m_writeSet);
  increaseModuleUsage(__FILE__, __LINE__);
}

CChannelSelectorTCP::~CChannelSelectorTCP() { decreaseModuleUsage(__FILE__, __LINE__); }

int CChannelSelectorTCP::socketNumberOf(IChannel* channel) {
  CTCP_Socket* socket = nullptr;
  if (!channel || comFailed(channel->getSocket(&socket)) || !socket) return -1;
  const int number = socket->getUnixOrWinSocket();
  return number < FD_SETSIZE ? number : -1;
}

int CChannelSelectorTCP::addChannel(IChannel* channel, fd_set* set) {
  CTCP_Socket* socket = nullptr;
  if (!channel || comFailed(channel->getSocket(&socket)) || !socket) return uerNoError(kcomsErrInvalidArgument);
  const int number = socketNumberOf(channel);
  // A socket that another thread closed has nothing to wait on; the round
  // that selected its channel finds it closed and lets it go.
  if (number < 0) return 1;
  CCthLockGuard guard(m_lock);
  m_channels[number] = channel;
  FD_SET(number, set);
  if (number > m_highest) m_highest = number;
  return 1;
}

void CChannelSelectorTCP::addServer(IServer* server) {
  CInterfacePtr<IServerSocket> listening;
  if (!server || comFailed(server->QueryInterface(IID_IServerSocket, reinterpret_cast<void**>(&listening))) ||
      comFailed(listening->getSockets(&m_listening))) {
    return;
  }
  for (const CTCP_Socket& socket : m_listening) {
    const int number = socket.getUnixOrWinSocket();
    if (number >= 0 && number > m_highest) m_highest = number;
  }
}

void CChannelSelectorTCP::setReadBit(int number, int* highest) {
  if (number < 0) return;
  FD_SET(number, &m_readSet);
  if (number > *highest) *highest = number;
}

bool CChannelSelectorTCP::takeReadBit(int number) {
  if (number < 0 || !FD_ISSET(number, &m_readSet)) return false;
  FD_CLR(number, &m_readSet);
  return true;
}

tResultCode CChannelSelectorTCP::select(unsigned ms) {
  if (m_highest < 0) return kTimedOut;
  // The listening and wake-up numbers join the read set for the system's
  // call only: no channel owns them, so every question leaves them alone.
  int highest = m_highest;
  for (const CTCP_Socket& socket : m_listening) setReadBit(socket.getUnixOrWinSocket(), &highest);
  setReadBit(m_wakeUp.descriptor(), &highest);
  timeval limit{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
  const int ready = ::select(highest + 1, &m_readSet, &m_writeSet, nullptr, ms == kWaitWithoutLimit ? nullptr : &limit);
  bool connectionWaits = false;
  for (const CTCP_Socket& socket : m_listening) connectionWaits |= takeReadBit(socket.getUnixOrWinSocket());
  m_connectionWaited = connectionWaits;
  const bool woken = takeReadBit(m_wakeUp.descriptor());
  if (woken) m_wakeUp.take();
  // A socket that failed is readable, and its channel's read fails: it
  // needs no question of its own in every round.
  if (ready < 0) return kSelectFailed;
  // A wake-up alone is a wait that ended early, with nothing ready.
  return connectionWaits || ready - int(woken) > 0 ? kSomethingReady : kTimedOut;
}

bool CChannelSelectorTCP::ownsNumber_locked(IChannel* channel, int number) {
  const auto entry = m_channels.find(number);
  if (entry != m_channels.end() && entry->second == channel) return true;
  if (FD_ISSET(number, &m_readSet) || FD_ISSET(number, &m_writeSet)) {
    FD_CLR(number, &m_readSet);
    FD_CLR(number, &m_writeSet);
    if (entry != m_channels.end()) m_channels.erase(entry);
  }
  return false;
}

void CChannelSelectorTCP::consume_locked(int number, fd_set* set) {
  FD_CLR(number, set);
  if (!FD_ISSET(number, &m_readSet) && !FD_ISSET(number, &m_writeSet)) m_channels.erase(number);
}

bool CChannelSelectorTCP::takeReady(IChannel* channel, fd_set* set) {
  const int number = socketNumberOf(channel);
  if (number < 0) return false;
  CCthLockGuard guard(m_lock);
  if (!ownsNumber_locked(channel, number) || !FD_ISSET(number, set)) return false;
  consume_locked(number, set);
  return true;
}

bool CChannelSelectorTCP::isClosed(IChannel* channel) {
  CTCP_Socket* socket = nullptr;
  const int number = socketNumberOf(channel);
  if (number < 0 || comFailed(channel->getSocket(&socket))) return true;
  CCthLockGuard guard(m_lock);
  const bool owned = ownsNumber_locked(channel, number);
  u32 pending = 1;
  const bool peerClosed = owned && FD_ISSET(number, &m_readSet) && socket->getDataPending(&pending) && pending == 0;
  if (!peerClosed && socket->isOpen()) return false;
  if (owned && FD_ISSET(number, &m_readSet)) consume_locked(number, &m_readSet);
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
  pThis->m_channels.clear();
  FD_ZERO(&pThis->m_readSet);
  FD_ZERO(&pThis->m_writeSet);
  pThis->m_highest = -1;
  pThis->m_listening.clear();
  pThis->m_connectionWaited = false;
  return kcomSuccess;
}

tResultCode CChannelSelectorTCP::XIChannelSelector::addChannelToReadSet(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return comResultOf(pThis->addChannel(channel, &pThis->m_readSet));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::addChannelToWriteSet(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return comResultOf(pThis->addChannel(channel, &pThis->m_writeSet));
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
  return answer(pThis->takeReady(channel, &pThis->m_writeSet));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::isChannelReadable(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return answer(pThis->takeReady(channel, &pThis->m_readSet));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::isChannelClosed(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  return answer(pThis->isClosed(channel));
}

tResultCode CChannelSelectorTCP::XIChannelSelector::removeChannel(IChannel* channel) {
  ORVAN_METHOD_PROLOGUE(CChannelSelectorTCP, IChannelSelector);
  const int number = socketNumberOf(channel);
  CCthLockGuard guard(pThis->m_lock);
  const auto entry = pThis->m_channels.find(number);
  if (entry != pThis->m_channels.end() && entry->second == channel) pThis->m_channels.erase(entry);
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
