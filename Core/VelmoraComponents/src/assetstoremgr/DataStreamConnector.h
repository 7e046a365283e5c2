// CConnector: the message sink through which the server half of a remote
// data stream (DataStreamServer.h) answers the client stream
// (DataStreamClient.h): completed block reads, write acknowledgements and
// the peer's going, each handed to the stream while it is attached. A
// thread waiting for an answer lets it handle the connection manager's
// next event when the manager runs no I/O thread of its own (the answers
// then arrive on the waiting thread); otherwise they arrive on a dispatch
// thread and the waiter only waits.
//
// The stream holds the connector; the connector's pointer back is not
// counted and is cleared by the stream when it goes, under the lock that
// each answer holds while the stream handles it.

#ifndef ASSET_STORE_MGR_DATA_STREAM_CONNECTOR_H
#define ASSET_STORE_MGR_DATA_STREAM_CONNECTOR_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IConnectionManager.h"
#include "IMessageSink.h"
#include "ITarget.h"
#include "tables/GDBObject.h"

class CDataStreamClient;

class CConnector : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CConnector();
  ~CConnector() override;

  // A new connector; error 1000 when it cannot be made.
  static int newObject(CConnector** connector);

  // Attaches the stream that answers go to, or detaches it (null). After
  // detaching no answer reaches the old stream.
  void setStream(CDataStreamClient* stream);

  // Whether a waiting thread must handle the connection's events itself:
  // the manager runs no I/O thread of its own.
  bool drivesEvents();
  // Handles the connection manager's next event, waiting at most 10 ms
  // for one.
  void handleNextEvent();

  tResultCode handleMessage(unsigned code, IPack* data);
  void setServices(IConnectionMgrServices* services, int targetID);
  // The connection manager of `target`, for a connector whose services
  // the transport has not given.
  void useManagerOf(ITarget* target);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 protected:
  void OnFinalRelease() override;

 private:
  std::mutex m_streamLock;
  CDataStreamClient* m_stream = nullptr;

  std::mutex m_managerLock;
  CInterfacePtr<IConnectionManager> m_manager;
  int m_usesIOThread = 1;

  void setManager(IConnectionManager* manager);
};

#endif  // ASSET_STORE_MGR_DATA_STREAM_CONNECTOR_H
