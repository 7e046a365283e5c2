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
// In a server each object is its client's: when the client frees its
// target, the sink is told its peer has gone, so that it lets go of what
// it holds (a collection closes, a table leaves its listeners) also when
// the client's request to leave them raced the free or never came; an
// object lent to another of the connection's objects waits for its
// connection to go. A client's sinks hear of it with their connection's
// last usage only.
//
// A server bounds what one login holds: the entries of one session context
// (a login, ISessionContext.h) are at most the item limit, so that a client
// that never lets go of its objects cannot take the server's memory for
// itself; past it a new object is refused with error 120 and told that its
// peer has gone, so that it lets go of what it holds.
//
// Locking: every operation takes the manager's recursive lock. The
// peer-gone call (kmsgPeerGone, IMessageSink.h) is made after unlocking, so
// that a sink may call back into the transport there; only a refused new
// object, which no other thread can reach yet, hears it under the lock. Those calls, the usage changes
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
  // Handed to another object of its connection (findTargetBeside), which
  // uses it beyond its client's hold.
  bool lent = false;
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
  // its own connection. The entry counts as lent from then on. Error 81
  // (unless silent) when either is unknown or they lie on different
  // channels. Success flag.
  int findTargetBeside(int ownID, int id, IMessageSink** sink);
  // An entry taken out of the manager, with its references, and whether
  // its sink is to hear that its peer has gone.
  struct tForgotten {
    tTargetMapEntry entry;
    bool tell = false;
  };
  // Forgets `id`: gives back its channel usage and, when that was the
  // channel's last or in a server (unless the entry was lent), tells the
  // sink its peer has gone; *channelUnused (may be null) says whether the
  // channel is unused now. With `onlyChannel` an entry of another channel is
  // left alone and counts as unknown (error 81 unless silent). Error 10 for
  // ID 0; an unknown ID fails unrecorded without `onlyChannel`. Success
  // flag.
  int freeTarget(int id, int* channelUnused, IChannel* onlyChannel = nullptr);
  // freeTarget in two steps, for callers that hold locks of their own:
  // forgetTarget takes the entry out under the manager's lock into
  // *forgotten; finishForgetting, called once the caller's locks are
  // released, tells the sink and gives up the references, so that the sink
  // may call back into the transport.
  int forgetTarget(int id, int* channelUnused, IChannel* onlyChannel, tForgotten* forgotten);
  static void finishForgetting(const tForgotten& forgotten);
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
