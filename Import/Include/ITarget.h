// ITarget: the calling side's proxy of one remote object, known by the
// target ID it has in its peer's target manager. Its sends become object
// messages on the target's channel, carried by the connection manager that
// made it (IConnectionManager.h); the message codes are the remote
// object's own. When its last reference goes it tells the peer to free the
// object and gives up its share of the channel.
//
// Every operation returns 0 or kcomFailure, except isConnected, which
// always succeeds. The slot order below is the interface's contract.

#ifndef I_TARGET_H
#define I_TARGET_H

#include "IUnknown.h"

class CXString;
class IConnectionManager;
class IMessageSink;
class IPack;

// {075DE0C0-38D2-11D2-83D9-008048E85C63}
inline constexpr _GUID IID_ITarget = {0x075DE0C0, 0x38D2, 0x11D2, {0x83, 0xD9, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class ITarget : public IUnknown {
 public:
  // Sends `method` with `data` (may be null) and waits at most `timeoutMs`
  // for the reply: its data in *reply and, when the remote object answered
  // with an object, a new target for it in *newTarget (either may be null).
  // `replySink` (may be null) is offered to the remote object as the
  // caller's own target for the call.
  virtual tResultCode sendAndWait(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply,
                                  ITarget** newTarget, unsigned timeoutMs) = 0;
  // sendAndWait, run by the peer on a thread of its own (a long task).
  virtual tResultCode sendAndWait_longTask(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply,
                                           ITarget** newTarget, unsigned timeoutMs) = 0;
  // Sends without waiting; no reply comes back.
  virtual tResultCode sendAndForget(unsigned method, IPack* data, IMessageSink* replySink) = 0;
  // Tells the peer to close the connection; nothing is sent on it after.
  virtual tResultCode sendForceQuit() = 0;
  // *connected 1 while the channel is accessible, else 0.
  virtual tResultCode isConnected(int* connected) = 0;
  // The connection manager with a reference added; error 13 when it does
  // not answer IConnectionManager.
  virtual tResultCode getConnectionManager(IConnectionManager** manager) = 0;
  virtual tResultCode getPeerTargetID(int* targetID) = 0;
  // The peer's address, "host:port".
  virtual tResultCode getAddressString(CXString* address) = 0;
  // The peer's host name.
  virtual tResultCode getHostAddressString(CXString* host) = 0;

 protected:
  ~ITarget() = default;
};

#endif  // I_TARGET_H
