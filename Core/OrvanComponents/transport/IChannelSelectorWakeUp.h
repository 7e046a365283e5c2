// IChannelSelectorWakeUp: the waits of a channel selector's owner that
// other threads may end (ChannelSelectorTCP.h), answered by the TCP
// protocol's selectors only. A thread that gives a selector work while its
// owner waits (a new channel, a shut-down) wakes it, so that the owner's
// next round sees the work at once rather than after its time limit; and a
// listening server's waiting connections end the owner's select as its
// channels' readiness does. A selector that does not answer this interface
// leaves its owner's waits to run their time. Operations answer 0, the
// question 0 for yes and 1 for no.

#ifndef I_CHANNEL_SELECTOR_WAKE_UP_H
#define I_CHANNEL_SELECTOR_WAKE_UP_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IServer;

// {1B96EEAD-D765-41C6-86AF-6B7F3478659F}
inline constexpr _GUID IID_IChannelSelectorWakeUp = {
    0x1B96EEAD, 0xD765, 0x41C6, {0x86, 0xAF, 0x6B, 0x7F, 0x34, 0x78, 0x65, 0x9F}};

class IChannelSelectorWakeUp : public IUnknown {
 public:
  // A connection waiting at `server` ends the next select, which then
  // answers that something is ready; until the sets are cleared. The
  // selecting thread's, as the sets are; a server of another protocol
  // is not waited on.
  virtual tResultCode addServerToReadSet(IServer* server) = 0;
  // Ends the select or pause in progress, or else the next one, at once;
  // a select ended so answers as one whose time ran out. Any thread.
  virtual tResultCode wakeUp() = 0;
  // Waits `ms` milliseconds, or less when woken.
  virtual tResultCode pause(unsigned ms) = 0;
  // 0 (yes) when the last select found a connection waiting at the server
  // of addServerToReadSet, 1 (no) otherwise.
  virtual tResultCode connectionWaited() = 0;

 protected:
  ~IChannelSelectorWakeUp() = default;
};

#endif  // I_CHANNEL_SELECTOR_WAKE_UP_H
