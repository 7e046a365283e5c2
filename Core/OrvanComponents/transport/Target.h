// CTarget: the proxy of one remote object (ITarget.h), made by the
// connection manager for the target ID that the peer's target manager gave
// the object. It holds the channel (one usage of it, IChannel.h), the
// calling side's session context and a reference on the manager. Its final
// release tells the peer to free the object ({'cMID' 'FrTa', 'cTID' the
// peer's ID}) while the channel is accessible and the ID is not 0, gives
// the usage back and lets the manager close a channel no target uses any
// more; all of that with the thread's errors silenced.

#ifndef TARGET_H
#define TARGET_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IChannel.h"
#include "ISessionContext.h"
#include "ITarget.h"

class CConnectionManager;

class CTarget : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CTarget();
  ~CTarget() override;

  ORVAN_BEGIN_INTERFACE_PART(ITarget, ITarget)
  tResultCode sendAndWait(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply, ITarget** newTarget,
                          unsigned timeoutMs) override;
  tResultCode sendAndWait_longTask(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply,
                                   ITarget** newTarget, unsigned timeoutMs) override;
  tResultCode sendAndForget(unsigned method, IPack* data, IMessageSink* replySink) override;
  tResultCode sendForceQuit() override;
  tResultCode isConnected(int* connected) override;
  tResultCode getConnectionManager(IConnectionManager** manager) override;
  tResultCode getPeerTargetID(int* targetID) override;
  tResultCode getAddressString(CXString* address) override;
  tResultCode getHostAddressString(CXString* host) override;
  ORVAN_END_INTERFACE_PART(ITarget)

  // REQUIRES: not initialised yet; `channel` and `manager` not null.
  // Takes one usage of the channel. Success flag.
  int init(int peerTargetID, IChannel* channel, ISessionContext* context, CConnectionManager* manager);

 protected:
  void OnFinalRelease() override;

 private:
  tResultCode send(unsigned method, IPack* data, IMessageSink* replySink, IPack** reply, ITarget** newTarget,
           unsigned timeoutMs, int longTask);
  // The channel address's text by `text` (getAsString or
  // getHostAddressAsString). Success flag.
  int addressText(tResultCode (IAddress::*text)(CXString*), CXString* out);
  void sendFreeTarget();

  int m_peerTargetID = 0;
  CInterfacePtr<IChannel> m_channel;
  CInterfacePtr<ISessionContext> m_context;
  CConnectionManager* m_manager = nullptr;  // one reference
};

// A new target initialised as CTarget::init does, handed out as ITarget
// with one reference. Errors 14 (not made) and 13 (no ITarget). Success
// flag.
int newTarget(int peerTargetID, IChannel* channel, ISessionContext* context, CConnectionManager* manager,
              ITarget** target);

#endif  // TARGET_H
