// CChannelSelectorTCP: the channel selector of the TCP protocol
// (IChannelSelector.h), a wrapper of the system's select over descriptor
// sets of 1024 bits. The map from socket numbers to channels holds no
// references; it only tells whether a ready number still belongs to the
// channel that asks. Its waits also end when another thread wakes it or a
// connection comes to the listening server of the round
// (IChannelSelectorWakeUp.h).

#ifndef CHANNEL_SELECTOR_TCP_H
#define CHANNEL_SELECTOR_TCP_H

#include <sys/select.h>

#include <map>
#include <vector>

#include "CCthSimpleLock.h"
#include "COrvanTarget.h"
#include "IChannelSelector.h"
#include "transport/IChannelSelectorWakeUp.h"
#include "transport/SelectWakeUp.h"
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
  int addChannel(IChannel* channel, fd_set* set);
  void addServer(IServer* server);
  tResultCode select(unsigned ms);
  // Sets `number`'s bit in the read set for the system's select, raising
  // the highest number; *highest is it. -1 (none) changes nothing.
  void setReadBit(int number, int* highest);
  // Whether the system's select reported `number` readable; clears its
  // bit, so that no channel question ever sees it.
  bool takeReadBit(int number);
  // Whether `set` reports `channel` ready, consuming the report.
  bool takeReady(IChannel* channel, fd_set* set);
  bool isClosed(IChannel* channel);
  // The channel's socket number, -1 when it has none that a set can hold.
  static int socketNumberOf(IChannel* channel);
  // Drops the bits and the map entry of `number` unless the map holds
  // `channel` for it; whether it does. Under the lock.
  bool ownsNumber_locked(IChannel* channel, int number);
  // Clears `number` in `set` and forgets it when neither set holds it any
  // more. Under the lock.
  void consume_locked(int number, fd_set* set);

  tSelectorListenType m_type = kSelectorListenRead;
  CCthSimpleLock m_lock;
  std::map<int, IChannel*> m_channels;
  fd_set m_readSet;
  fd_set m_writeSet;
  int m_highest = -1;
  // The listening server's sockets of this round, held so that their
  // numbers cannot pass to other sockets while they are in the read set,
  // and whether the last select found a connection waiting at one.
  std::vector<CTCP_Socket> m_listening;
  bool m_connectionWaited = false;
  CSelectWakeUp m_wakeUp;
};

#endif  // CHANNEL_SELECTOR_TCP_H
