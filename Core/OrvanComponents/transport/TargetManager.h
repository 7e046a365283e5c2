// CTargetManager: the local objects (message sinks) that the other ends of
// this process's connections may address, each under a target ID, with the
// channel it is reached through and the session context it runs in. The
// connection manager owns one and calls it under its server-object lock.
//
// IDs count up from 1 in a server process and down from -1 elsewhere, so
// the two ends of a connection never hand out the same ID; 0 is never an
// ID, and no ID is used twice in a process's life. Each entry holds one
// reference on its sink, context and channel, and one usage of the channel
// (IChannel::increaseUsage), so a channel closes once no entry and no
// target uses it.
//
// A server bounds what one login holds: the entries of one session context
// (a login, ISessionContext.h) are at most the item limit, so that a client
// that never lets go of its objects cannot take the server's memory for
// itself; past it a new object is refused with error 120 and told that its
// peer has gone, so that it lets go of what it holds.
//
// Locking: every operation takes the manager's recursive lock. The
// peer-gone call (kmsgPeerGone, IMessageSink.h) is made under the lock by
// freeTarget and after unlocking by freeTargetsByChannel, so that a sink
// may call back into the transport there. Those calls, the usage changes
// and the release at destruction run with the thread's errors silenced.

#ifndef TARGET_MANAGER_H
#define TARGET_MANAGER_H

#include <map>

#include "CCthRecursiveLock.h"
#include "CStdMap.h"
#include "CXString.h"
#include "IChannel.h"
#include "IConnectionManager.h"
#include "IMessageSink.h"
#include "ISessionContext.h"

struct tTargetMapEntry {
  int peerTargetID = 0;  // the corresponding object's ID on the other side, 0 for none
  ISessionContext* context = nullptr;  // may be null
  IMessageSink* sink = nullptr;
  IChannel* channel = nullptr;
  bool operator==(const tTargetMapEntry&) const = default;
};

class CTargetManager : public CCthRecursiveLock {
 public:
  explicit CTargetManager(int countUp) : m_nextID(countUp ? 1 : -1), m_countUp(countUp) {}
  // Releases what every remaining entry holds and gives back its channel
  // usage, sending nothing.
  ~CTargetManager() override;
  CTargetManager(const CTargetManager&) = delete;
  CTargetManager& operator=(const CTargetManager&) = delete;

  // The entries one session context may have at once; 0 (the default):
  // no bound.
  void setLoginItemLimit(unsigned most);
  // The entries of `context` now.
  unsigned countItemsOf(ISessionContext* context);

  // Registers `sink` (reached through `channel`, running in `context`, may
  // be null) under the next ID in *newID, and tells the sink its services
  // and ID; the sink's answer is the result. *newID is -1 on failure.
  // Error 10 for a null channel, sink or newID; error 120 (the sink told
  // its peer has gone) when `context` holds as many as the item limit.
  // Success flag.
  int addTarget(IChannel* channel, IMessageSink* sink, ISessionContext* context, int peerTargetID,
                IConnectionMgrServices* services, int* newID);
  // The sink and context of `id`, each with a reference (either pointer may
  // be null; no context when the entry has none). With `onlyChannel` an
  // entry of another channel counts as unknown, so that a peer reaches only
  // the objects registered for its own connection. Error 10 for ID 0, 81
  // for an unknown ID unless the thread's errors are silent. Success flag.
  int findTarget(int id, IMessageSink** sink, ISessionContext** context, IChannel* onlyChannel = nullptr);
  // The sink of `id`, with a reference, when its entry shares the channel
  // of `ownID`'s entry: a peer's object reaches only the other objects of
  // its own connection. Error 81 (unless silent) when either is unknown or
  // they lie on different channels. Success flag.
  int findTargetBeside(int ownID, int id, IMessageSink** sink);
  // Forgets `id`: gives back its channel usage and, when that was the
  // channel's last, tells the sink its peer has gone; *channelUnused (may
  // be null) says so. With `onlyChannel` an entry of another channel is
  // left alone and counts as unknown (error 81 unless silent). Error 10 for
  // ID 0; an unknown ID fails unrecorded without `onlyChannel`.
  // freeTarget_unlocked is for callers that hold the lock. Success flag.
  int freeTarget(int id, int* channelUnused, IChannel* onlyChannel = nullptr);
  int freeTarget_unlocked(int id, int* channelUnused, IChannel* onlyChannel = nullptr);
  // Forgets every entry of `channel`, telling each sink its peer has gone.
  // Error 10 for a null channel. Success flag.
  int freeTargetsByChannel(IChannel* channel);
  // Moves the first entry of `sink` to the channel of `id`'s entry, so that
  // the sink's notifications reach that client; nothing happens when no
  // entry has the sink. Error 81 for an unknown ID unless silent. Success
  // flag.
  int setChannelByTargetID(IMessageSink* sink, int id);
  // *inUse 1 when an entry on an accessible channel has a user whose client
  // GUID is `connectionID` (only users flagged IsASM when `onlyASM`), else
  // 0. Success flag.
  int isConnectionIdInUse(const CXString& connectionID, int onlyASM, int* inUse);

 private:
  // Tells the sink of `entry` that its peer has gone, with the user of its
  // context.
  static void tellPeerGone(const tTargetMapEntry& entry);
  // Gives up the references of `entry`.
  static void releaseEntry(const tTargetMapEntry& entry);
  // Counts `entry` for its context, or takes it off; under the lock.
  void countItem_locked(const tTargetMapEntry& entry);
  void uncountItem_locked(const tTargetMapEntry& entry);
  // Refuses `sink` of `context`, which holds as many as it may: error 120.
  int refuseItem(IMessageSink* sink, ISessionContext* context);
  // Error 81 unless the thread's errors are silent; 0.
  static int unknownTarget();

  CStdMap<int, tTargetMapEntry> m_targets;
  int m_nextID;
  const int m_countUp;
  unsigned m_loginItemLimit = 0;
  // The entries of each context; the entries' references keep it alive.
  std::map<ISessionContext*, unsigned> m_itemsByLogin;
};

#endif  // TARGET_MANAGER_H
