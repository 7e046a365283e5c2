// CSerialPackList: the reply table of one connection manager. A caller
// that wants a reply enters a waiter under its call's serial number before
// the request leaves, and the event pump hands each arriving reply to the
// waiter of its number. A reply is taken only from the channel the request
// went out on and only while its caller still waits for it; any other
// reply is dropped at once, so nothing is stored for callers that gave up
// or for numbers no call uses.
//
// One lock guards the table; callers sleep outside it on their waiter's
// event, which is set once, under the lock, after the reply is stored.

#ifndef SERIAL_PACK_LIST_H
#define SERIAL_PACK_LIST_H

#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "IChannel.h"
#include "IPack.h"
#include "transport/FastLock.h"
#include "transport/WakeEvent.h"

// One waiting caller: the channel of its request and, once delivered, the
// reply. `woken` is set when the reply came or the channel went.
struct tWaiterRec {
  explicit tWaiterRec(IChannel* requestChannel) : channel(requestChannel) {}
  CWakeEvent event;
  IChannel* channel;
  CInterfacePtr<IPack> reply;
  bool woken = false;
};

class CSerialPackList {
 public:
  CSerialPackList() = default;
  CSerialPackList(const CSerialPackList&) = delete;
  CSerialPackList& operator=(const CSerialPackList&) = delete;

  // Enters `waiter` under `serial`. REQUIRES: the waiter outlives its entry
  // (removeWaiter before it goes). Error 10 for a second waiter of one
  // number. Success flag.
  int addWaiter(u32 serial, tWaiterRec* waiter);
  void removeWaiter(u32 serial);
  // A reply that arrived on `channel`: handed to the waiter of `serial`
  // when that call went out on the same channel, else dropped. Error 10
  // without pack. Success flag.
  int putPack(IChannel* channel, u32 serial, IPack* pack);
  // Takes the reply delivered to the waiter of `serial` into *pack (null
  // when none has come) without waiting; *channelGone 1 when the waiter was
  // woken without one. Error 10 without pack. Success flag.
  int getPack(u32 serial, IPack** pack, int* channelGone);
  // Waits at most `ms` for the waiter of `serial` to be woken and takes its
  // reply (null after a time-out or the channel's removal). Error 10
  // without pack. Success flag.
  int waitForPack(u32 serial, IPack** pack, u32 ms);
  // Wakes every waiter whose request went out on `channel`, without reply.
  void removeChannel(IChannel* channel);
  // Wakes every waiter, without reply.
  void removeAllPacks();

 private:
  void wake_locked(tWaiterRec* waiter, IPack* reply);

  CFastLock m_lock;
  CStdMap<u32, tWaiterRec*> m_waiters;
};

#endif  // SERIAL_PACK_LIST_H
