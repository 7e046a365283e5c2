// The caller's sink of a remote pixmap (PixmapClientMessageSink.h).

#include "assetstoremgr/PixmapClientMessageSink.h"

#include <new>

#include "assetstoremgr/PixmapClient.h"
#include "common/ComponentCalls.h"

// Ties a message sink to one client through a pointer that can be set and cleared. Messages enter
// through the interface part, which drops all arguments but the code and passes it to the outer
// object. The pointer is read and written only under m_clientLock, so attaching or detaching
// cannot overlap a delivery.
ORVAN_BEGIN_INTERFACE_MAP(CPixmapClientMessageSink, COrvanTarget)
ORVAN_INTERFACE_PART(CPixmapClientMessageSink, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPixmapClientMessageSink, IMessageSink)

int CPixmapClientMessageSink::newObject(CPixmapClientMessageSink** sink) {
  *sink = new (std::nothrow) CPixmapClientMessageSink;
  return *sink ? 1 : uerNoError(kgdbErrOutOfMemory);
}

CPixmapClientMessageSink::CPixmapClientMessageSink() : CGDBObject("CPixmapClientMessageSink") {}

void CPixmapClientMessageSink::setClient(CPixmapClient* client) {
  std::lock_guard<std::mutex> guard(m_clientLock);
  m_client = client;
}

tResultCode CPixmapClientMessageSink::handleMessage(unsigned code) {
  if (code != kmsgPeerGone) return kcomSuccess;
  // The lock stays held through dropTarget, so setClient(nullptr) returns only once a running call
  // has ended; the client relies on this when it detaches before going.
  std::lock_guard<std::mutex> guard(m_clientLock);
  if (m_client) m_client->dropTarget();
  // Returned even when no client is attached.
  return kmsgFinished;
}

tResultCode CPixmapClientMessageSink::XIMessageSink::handleMessage(IUserInfo*, unsigned messageCode, IPack*,
                                                                   ITarget*, IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CPixmapClientMessageSink, IMessageSink);
  return pThis->handleMessage(messageCode);
}

tResultCode CPixmapClientMessageSink::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*,
                                                                              int targetID) {
  ORVAN_METHOD_PROLOGUE(CPixmapClientMessageSink, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}
