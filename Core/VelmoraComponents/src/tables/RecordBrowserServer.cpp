// The record browser's server sink (RecordBrowserServer.h).

#include "tables/RecordBrowserServer.h"

#include "COrvanObjectFactory.h"
#include "IPack.h"
#include "IRecord.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "tables/RecordBrowserProtocol.h"

// Serves request codes from one engine browser kept in a slot. setSingleObject must fill the slot
// before requests can succeed. The message part passes code and reply slot on to the class's own
// handleMessage, which takes a reference from the slot, then counts or lets recordReply build the
// answer. The peer-gone message empties the slot again.
ORVAN_IMPLEMENT_CREATABLE(CRecordBrowserServer, CRecordBrowserServer::guid, "Orvan.gdb.RecordBrowserServer.1",
                          "Database RecordBrowser Object (Server)")

ORVAN_BEGIN_INTERFACE_MAP(CRecordBrowserServer, COrvanTarget)
ORVAN_INTERFACE_PART(CRecordBrowserServer, IID_IMessageSink, IMessageSink)
ORVAN_INTERFACE_PART(CRecordBrowserServer, IID_ISetBaseObject, ISetBaseObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRecordBrowserServer, IMessageSink)
ORVAN_IMPLEMENT_IUNKNOWN(CRecordBrowserServer, ISetBaseObject)
GDB_IMPLEMENT_SET_BASE_OBJECT_PART(CRecordBrowserServer)

tResultCode CRecordBrowserServer::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack*, ITarget*,
                                                               IPack** reply, IUnknown**) {
  // Only the code and the reply slot go on, since requests of this protocol carry no data.
  ORVAN_METHOD_PROLOGUE(CRecordBrowserServer, IMessageSink);
  return pThis->handleMessage(code, reply);
}

tResultCode CRecordBrowserServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CRecordBrowserServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

CRecordBrowserServer::CRecordBrowserServer() : CGDBObject("CRecordBrowserServer") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CRecordBrowserServer::~CRecordBrowserServer() { decreaseModuleUsage(__FILE__, __LINE__); }

int CRecordBrowserServer::setSingleObject(IUnknown* object) {
  if (!object) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IRecordBrowser> browser;
  if (m_browser.get(&browser)) return uerNoError(kgdbErrAlreadyRegistered);
  if (!interfaceOf(object, IID_IRecordBrowser, &browser)) return uerNoError(kgdbErrNoUpdateSource);
  m_browser.hold(browser);
  return 1;
}

tResultCode CRecordBrowserServer::handleMessage(unsigned code, IPack** reply) {
  CInterfacePtr<IRecordBrowser> browser;
  // This runs before the code is looked at, so with an empty slot even an unknown code or a second
  // peer-gone message gets the not-bound error.
  if (!m_browser.get(&browser)) return comResultOf(uerNoError(kgdbErrNotBound));
  int count = 0;
  switch (code) {
    case kgdbRBCountRecords:
      if (!reply) return comResultOf(uerNoError(kgdbErrInvalidArgument));
      // No error is recorded here, so the browser's own failure is not overwritten by one of this
      // class.
      if (comFailed(browser->countRecords(&count))) return kcomFailure;
      return comResultOf(succeeded(createRecPackInstance(reply)) && succeeded((*reply)->putLong(kgdbRBCountKey, count)));
    case kgdbRBFirstRecord:
    case kgdbRBNextRecord: return comResultOf(recordReply(browser, code, reply));
    // Only the slot's reference goes here; the local `browser` still holds one until this function
    // returns, so the object is not destroyed under the slot's lock.
    case kmsgPeerGone: m_browser.hold(nullptr); return kcomSuccess;
    default: return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  }
}

int CRecordBrowserServer::recordReply(IRecordBrowser* browser, unsigned code, IPack** reply) {
  if (!reply) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IRecord> record;
  int id = 0;
  const tResultCode read = code == kgdbRBFirstRecord ? browser->getFirstRecord(&record) : browser->getNextRecord(&record);
  // The chain stops at the first failure, and the test of `record` turns a success without a
  // record into a failure. The ID goes in last because the pack exists only after getIPack; the
  // client takes it out again.
  return succeeded(read) && record && succeeded(record->getID(&id)) && succeeded(record->getIPack(reply)) &&
         succeeded((*reply)->putLong(kgdbRBRecordIDKey, id));
}
