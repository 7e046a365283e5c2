// CPixmapClientMessageSink: the message sink that a CPixmapClient
// (PixmapClient.h) offers its server sink as the caller's target. It
// serves only the peer's going: the client then drops its target and the
// transport is asked to free this one (kmsgFinished).
//
// The client holds the sink; the sink's pointer back is not counted and is
// cleared by the client when it goes, under the lock that each message
// holds while it reaches the client.

#ifndef ASSET_STORE_MGR_PIXMAP_CLIENT_MESSAGE_SINK_H
#define ASSET_STORE_MGR_PIXMAP_CLIENT_MESSAGE_SINK_H

#include <mutex>

#include "COrvanTarget.h"
#include "IMessageSink.h"
#include "tables/GDBObject.h"

class CPixmapClient;

class CPixmapClientMessageSink : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new sink with one reference; error 1000 when it cannot be made.
  static int newObject(CPixmapClientMessageSink** sink);

  CPixmapClientMessageSink();

  // Attaches the client that the peer's going reaches, or detaches it.
  void setClient(CPixmapClient* client);

  // kmsgFinished for the peer's going, else 0.
  tResultCode handleMessage(unsigned code);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  std::mutex m_clientLock;
  CPixmapClient* m_client = nullptr;
};

#endif  // ASSET_STORE_MGR_PIXMAP_CLIENT_MESSAGE_SINK_H
