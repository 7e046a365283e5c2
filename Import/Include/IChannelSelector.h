// IChannelSelector: one wait for readiness over many channels (IChannel.h),
// made by the protocol (INetworkProto.h). A thread fills the read and write
// sets, waits in select, then asks about each channel: every readiness is
// reported once (the question consumes it), and a channel never answers
// for a socket number that another channel holds by now.
//
// Operations return 0 or kcomFailure, except select (below) and the four
// questions, which answer 0 for yes and 1 for no. The map of channels is
// guarded by a lock; the sets belong to the one thread that selects. The
// slot order below is the interface's contract.

#ifndef I_CHANNEL_SELECTOR_H
#define I_CHANNEL_SELECTOR_H

#include "IUnknown.h"

class IChannel;

// {F6E7DFE0-3903-11D2-83D9-008048E85C63}
inline constexpr _GUID IID_IChannelSelector = {
    0xF6E7DFE0, 0x3903, 0x11D2, {0x83, 0xD9, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

// What the selector's owner waits for; kept, without effect on TCP.
enum tSelectorListenType : int32 {
  kSelectorListenRead = 0,
  kSelectorListenWrite = 1,
};

class IChannelSelector : public IUnknown {
 public:
  virtual tResultCode setSelectorType(tSelectorListenType type) = 0;
  virtual tResultCode clearSets() = 0;
  virtual tResultCode addChannelToReadSet(IChannel* channel) = 0;
  virtual tResultCode addChannelToWriteSet(IChannel* channel) = 0;
  // Waits at most `ms` milliseconds (0xFFFFFFFF: no limit) until a channel
  // of the sets is ready: 0 something is, 1 the time ran out (at once,
  // without asking the system, when the sets are empty), 2 the wait failed
  // or a socket of the read set has an error.
  virtual tResultCode select(unsigned ms) = 0;
  virtual tResultCode channelHasError(IChannel* channel) = 0;
  virtual tResultCode isChannelWriteable(IChannel* channel) = 0;
  virtual tResultCode isChannelReadable(IChannel* channel) = 0;
  // Yes when the peer closed (readable with nothing to read) or the socket
  // was closed here.
  virtual tResultCode isChannelClosed(IChannel* channel) = 0;
  virtual tResultCode removeChannel(IChannel* channel) = 0;

 protected:
  ~IChannelSelector() = default;
};

#endif  // I_CHANNEL_SELECTOR_H
