// IMessageSink and IMessageClient: the two ends of a remote object. Every
// object that a peer may call is a message sink: the connection manager
// registers it under a target ID (IConnectionManager.h) and hands it each
// object message for that ID on a dispatch thread. Every client proxy is a
// message client, bound to the target (ITarget.h) of its remote object.
//
// The transport never interprets the sinks' message codes, with one
// exception: kmsgPeerGone, which never travels over the wire, tells a sink
// that the last connection it was reached through has gone, and the sink
// releases what it holds for it. A sink that answers kmsgFinished asks the
// transport to free its target after the call.
//
// The slot order below is the interfaces' contract.

#ifndef I_MESSAGE_SINK_H
#define I_MESSAGE_SINK_H

#include "IUnknown.h"

class IConnectionMgrServices;
class IPack;
class ITarget;
class IUserInfo;

// {CC316680-38EF-11D2-83D9-008048E85C63}
inline constexpr _GUID IID_IMessageSink = {
    0xCC316680, 0x38EF, 0x11D2, {0x83, 0xD9, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {AED60F60-38ED-11D2-83D9-008048E85C63}
inline constexpr _GUID IID_IMessageClient = {
    0xAED60F60, 0x38ED, 0x11D2, {0x83, 0xD9, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

// The message code of the peer-gone call: no pack, target, reply or object.
inline constexpr unsigned kmsgPeerGone = 0xFFFFFFFF;
// The result of a sink that has finished: its target is freed.
inline constexpr tResultCode kmsgFinished = 17;

class IMessageSink : public IUnknown {
 public:
  // Serves one message of `caller` (null when the connection has no user).
  // `data` and `callbackTarget` (the caller's own target, for calls back
  // during this call) may be null; the sink may hand out reply data in
  // *replyData and an object in *replyObject, each with one reference.
  // 0, kmsgFinished, or kcomFailure with the error recorded.
  virtual tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                                    IPack** replyData, IUnknown** replyObject) = 0;
  // The services of the manager that serves the sink, and the sink's target
  // ID (0 when it is registered as a server object).
  virtual tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) = 0;

 protected:
  ~IMessageSink() = default;
};

class IMessageClient : public IUnknown {
 public:
  // Binds the proxy to the target of its remote object.
  virtual tResultCode init(ITarget* target) = 0;

 protected:
  ~IMessageClient() = default;
};

#endif  // I_MESSAGE_SINK_H
