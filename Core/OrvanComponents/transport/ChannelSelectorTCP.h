// CChannelSelectorTCP: the channel selector of the TCP protocol
// (IChannelSelector.h), a wrapper of the system's poll, which waits on
// descriptors of any number: a socket the process may open, the selector
// may wait on. Each socket number of a round has a slot: the channel that
// asked (no reference is held; the slot only tells whether a ready number
// still belongs to the channel that asks), what it waits for, and what the
// last wait found and no question has taken yet. Its waits also end when
// another thread wakes it or a connection comes to the listening server of
// the round (IChannelSelectorWakeUp.h).

#ifndef CHANNEL_SELECTOR_TCP_H
#define CHANNEL_SELECTOR_TCP_H

#include <poll.h>

#include <map>
#include <vector>

#include "CCthSimpleLock.h"
#include "COrvanTarget.h"
#include "IChannelSelector.h"
#include "transport/IChannelSelectorWakeUp.h"
#include "transport/PollWakeUp.h"
#include "transport/TCP_Socket.h"

class CChannelSelectorTCP : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty selector with one reference, as IChannelSelector; null when
  // memory runs out (nothing recorded).
  static IChannelSelector* newInstance();

  CChannelSelectorTCP();
  ~CChannelSelectorTCP() override;

  ORVAN_BEGIN_INTERFACE_PART(IChannelSelector, IChannelSelector)
  tResultCode setSelectorType(tSelectorListenType type) override;
  tResultCode clearSets() override;
  tResultCode addChannelToReadSet(IChannel* channel) override;
  tResultCode addChannelToWriteSet(IChannel* channel) override;
  tResultCode select(unsigned ms) override;
  tResultCode channelHasError(IChannel* channel) override;
  tResultCode isChannelWriteable(IChannel* channel) override;
  tResultCode isChannelReadable(IChannel* channel) override;
  tResultCode isChannelClosed(IChannel* channel) override;
  tResultCode removeChannel(IChannel* channel) override;
  ORVAN_END_INTERFACE_PART(IChannelSelector)

  ORVAN_BEGIN_INTERFACE_PART(IChannelSelectorWakeUp, IChannelSelectorWakeUp)
  tResultCode addServerToReadSet(IServer* server) override;
  tResultCode wakeUp() override;
  tResultCode pause(unsigned ms) override;
  tResultCode connectionWaited() override;
  ORVAN_END_INTERFACE_PART(IChannelSelectorWakeUp)

 private:
  // What a socket number of the round waits for (kRead, kWrite) and what
  // the last wait found ready of it.
  enum tInterest : unsigned { kRead = 1, kWrite = 2 };
  struct tSlot {
    IChannel* channel = nullptr;
    unsigned wanted = 0;
    unsigned ready = 0;
  };

  int addChannel(IChannel* channel, tInterest interest);
  void addServer(IServer* server);
  tResultCode select(unsigned ms);
  // The waits of the round: every slot's socket, then the listening
  // server's and the wake-up's; *slots is how many are slots'. Under the
  // lock.
  void buildWaits_locked(std::vector<pollfd>* waits, size_t* slots) const;
  // Records what the wait found of the slots' sockets; slots removed
  // meanwhile are passed by. Under the lock.
  void recordReady_locked(const std::vector<pollfd>& waits, size_t slots);
  // Whether the last wait found `channel` ready for `interest`, consuming
  // the report.
  bool takeReady(IChannel* channel, tInterest interest);
  bool isClosed(IChannel* channel);
  // The channel's socket number, -1 when it has none.
  static int socketNumberOf(IChannel* channel);
  // The slot of `number` when it is `channel`'s; a slot of another channel
  // (its number passed on to a new socket) is dropped. Null when there is
  // none. Under the lock.
  tSlot* ownSlot_locked(IChannel* channel, int number);
  // Takes `interest` from the slot's readiness. Under the lock.
  static bool consume(tSlot* slot, tInterest interest);

  tSelectorListenType m_type = kSelectorListenRead;
  CCthSimpleLock m_lock;
  std::map<int, tSlot> m_slots;
  // The listening server's sockets of this round, held so that their
  // numbers cannot pass to other sockets while they are waited on, and
  // whether the last wait found a connection waiting at one.
  std::vector<CTCP_Socket> m_listening;
  bool m_connectionWaited = false;
  CPollWakeUp m_wakeUp;
};

#endif  // CHANNEL_SELECTOR_TCP_H
