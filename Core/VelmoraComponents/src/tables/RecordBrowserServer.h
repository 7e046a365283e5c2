// CRecordBrowserServer: the server side of one record browser that one
// client walks (the protocol is RecordBrowserProtocol.h). The catalog
// server object that made it binds it to the engine's browser and hands it
// to the client as a new target; each request is one call of the engine
// browser, whose failures (the end of the walk among them) reach the client
// unchanged. After the client's connection went it holds no browser and
// every request fails with error 14.

#ifndef RECORD_BROWSER_SERVER_H
#define RECORD_BROWSER_SERVER_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IMessageSink.h"
#include "IRecordBrowser.h"
#include "ISetBaseObject.h"
#include "common/ComponentCalls.h"
#include "tables/EngineObjectSlot.h"
#include "tables/GDBObject.h"

class CRecordBrowserServer : public COrvanTarget, private virtual CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CRecordBrowserServer)
 public:
  // {75440E60-5C39-11D2-9C55-0080C78984A7}
  static constexpr _GUID guid = {0x75440E60, 0x5C39, 0x11D2, {0x9C, 0x55, 0x00, 0x80, 0xC7, 0x89, 0x84, 0xA7}};

  CRecordBrowserServer();
  ~CRecordBrowserServer() override;

  // Binds the engine browser once: error 6 without one, 75 when bound, 20
  // for an object that is none. 1, or 0 with the error recorded.
  int setSingleObject(IUnknown* object);
  tResultCode handleMessage(unsigned code, IPack** reply);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

 private:
  // The record of the first or next call as a reply with its ID.
  static int recordReply(IRecordBrowser* browser, unsigned code, IPack** reply);

  // One client walks it from one thread at a time, but the transport's
  // peer-gone call may come from another: each request works on its own
  // reference.
  TEngineObjectSlot<IRecordBrowser> m_browser;
};

#endif  // RECORD_BROWSER_SERVER_H
