// The record browser's client proxy (RecordBrowserClient.h).

#include "tables/RecordBrowserClient.h"

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "IPack.h"
#include "IRecord.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "tables/RecordBrowserProtocol.h"

// Turns browser calls into single requests to the bound target and reads the answers out of the
// reply packs. init has to come first, because request sends nothing without a target. Both record
// calls go through recordOf and differ only in the code they send, while countRecords reads one
// number. The proxy keeps no position of its own, so which record comes next is decided at the
// other end.
ORVAN_IMPLEMENT_CREATABLE(CRecordBrowserClient, CRecordBrowserClient::guid, "Orvan.gdb.RecordBrowserClient.1",
                          "Client Record Browser")

ORVAN_BEGIN_INTERFACE_MAP(CRecordBrowserClient, COrvanTarget)
ORVAN_INTERFACE_PART(CRecordBrowserClient, IID_IRecordBrowser, IRecordBrowser)
ORVAN_INTERFACE_PART(CRecordBrowserClient, IID_IMessageClient, IMessageClient)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRecordBrowserClient, IRecordBrowser)
ORVAN_IMPLEMENT_IUNKNOWN(CRecordBrowserClient, IMessageClient)

#define RECORD_BROWSER_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CRecordBrowserClient, IRecordBrowser, name, parameters, arguments)
IRECORDBROWSER_OPERATIONS(RECORD_BROWSER_CLIENT_FORWARD)
#undef RECORD_BROWSER_CLIENT_FORWARD
GDB_FORWARD_PART(CRecordBrowserClient, IMessageClient, init, (ITarget * target), (target))

namespace {
typedef CInterfacePtr<IPack> tPackRef;
}  // namespace

CRecordBrowserClient::CRecordBrowserClient() : CGDBObject("RecordBrowserClient") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CRecordBrowserClient::~CRecordBrowserClient() { decreaseModuleUsage(__FILE__, __LINE__); }

int CRecordBrowserClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrAlreadyRegistered);
  m_target = target;
  return 1;
}

int CRecordBrowserClient::request(unsigned code, IPack** reply) {
  if (!m_target) return uerNoError(kgdbErrNotBound);
  if (comFailed(m_target->sendAndWait(code, nullptr, nullptr, reply, nullptr, replyTimeout()))) return 0;
  // A send can succeed and still bring no pack, so the pointer is tested too; callers that get 1
  // use the reply without a null check.
  return *reply || uerNoError(kgdbErrNoTable);
}

int CRecordBrowserClient::countRecords(int* count) {
  tPackRef reply;
  // The output is checked only when bound: an unbound proxy called with a null `count` reports the
  // missing target, through request.
  if (m_target && !count) return uerNoError(kgdbErrInvalidArgument);
  return request(kgdbRBCountRecords, &reply) && succeeded(reply->getLong(kgdbRBCountKey, count));
}

int CRecordBrowserClient::getFirstRecord(IRecord** record) { return recordOf(kgdbRBFirstRecord, record); }

int CRecordBrowserClient::getNextRecord(IRecord** record) { return recordOf(kgdbRBNextRecord, record); }

// `*record` is written only after every step has succeeded, so a failed call, the end of the walk
// included, leaves the caller's pointer as it was.
int CRecordBrowserClient::recordOf(unsigned code, IRecord** record) {
  tPackRef reply;
  CInterfacePtr<IRecord> made;
  int id = 0;
  if (m_target && !record) return uerNoError(kgdbErrInvalidArgument);
  if (!request(code, &reply)) return 0;
  if (!succeeded(createRecordInstance(&made))) {
    CXString what("Record");
    return uerNoErrorParam(kgdbErrCannotCreateComponent, &what);
  }
  // The ID leaves the pack before it becomes the record's data, which then
  // holds field items only.
  if (!succeeded(reply->getLong(kgdbRBRecordIDKey, &id)) || !succeeded(reply->deleteItem(kgdbRBRecordIDKey)) ||
      !succeeded(made->mountPack(reply)) || !succeeded(made->setID(id)))
    return 0;
  *record = made.detach();
  return 1;
}
