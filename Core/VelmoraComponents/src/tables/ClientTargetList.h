// CClientTargetList: a client proxy's registration with the listener list
// of its server object (ServerTargetList.h). The proxy binds it to the
// server object's target and listener-list message code, registers a
// message sink of its own, which then receives the server object's
// notifications, subscribes to kinds and unregisters. Every request waits
// at most the owning proxy's reply time-out (the shared CGDBObject base).
//
// States: unbound -> bound (initialize) -> registered (registerTarget) ->
// unregistered (unregisterTarget; may register again) -> released (exit,
// also run by the destructor).

#ifndef CLIENT_TARGET_LIST_H
#define CLIENT_TARGET_LIST_H

#include "CInterfacePtr.h"
#include "IMessageSink.h"
#include "ITarget.h"
#include "tables/GDBObject.h"

class CClientTargetList : public virtual CGDBObject {
 public:
  CClientTargetList();
  virtual ~CClientTargetList();

  // Each returns 1, or 0 with the error recorded.
  // Error 75 when a server target is already set.
  int initialize(ITarget* serverTarget, unsigned listenerListCode);
  // Error 30 without a sink, 75 when registered, 14 when not bound.
  int registerTarget(IMessageSink* sink);
  // Error 14 when not registered.
  int addTargetListener(unsigned kind);
  // Succeeds at once when not registered; the registration is forgotten
  // even when the request cannot be sent (error 14 without a target), and
  // the request's own errors are silenced.
  int unregisterTarget();
  // Unregisters, errors silenced, and lets the server target go.
  void exit();

  int registrationID() const { return m_registrationID; }

 private:
  // Sends a listener-list request of `command` with the product ID ('REGS')
  // or `registrationID` (the others), and `kind` when not 0.
  tResultCode send(unsigned command, int registrationID, unsigned kind, IMessageSink* sink, IPack** reply,
                   bool wait);

  CInterfacePtr<ITarget> m_serverTarget;
  unsigned m_listenerListCode = 0;
  int m_registrationID = -1;
};

#endif  // CLIENT_TARGET_LIST_H
