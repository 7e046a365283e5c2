// CRecordBrowserClient: a record browser of a served catalog, the client
// proxy of a CRecordBrowserServer (RecordBrowserProtocol.h). Each call is
// one request that waits for its answer; a record arrives whole and leaves
// the proxy holding only its field items, its ID set from the reply. The
// end of the walk is the server's failure of the next record, passed on.
// It is created by class ID for the target the catalog server returned
// and bound to it with IMessageClient::init.

#ifndef RECORD_BROWSER_CLIENT_H
#define RECORD_BROWSER_CLIENT_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IMessageSink.h"
#include "IRecordBrowser.h"
#include "ITarget.h"
#include "common/ComponentCalls.h"
#include "tables/GDBObject.h"

class CRecordBrowserClient : public COrvanTarget, private virtual CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CRecordBrowserClient)
 public:
  // {BE4103E0-512B-11D2-ABA6-008048E82F96}
  static constexpr _GUID guid = {0xBE4103E0, 0x512B, 0x11D2, {0xAB, 0xA6, 0x00, 0x80, 0x48, 0xE8, 0x2F, 0x96}};

  CRecordBrowserClient();
  ~CRecordBrowserClient() override;

  // ---- IRecordBrowser: 1, or 0 with the error recorded (14 unbound, 6
  // without an output, 8 without a reply pack).
  IRECORDBROWSER_OPERATIONS(GDB_DECLARE_OPERATION)
  // Error 75 without a target.
  int init(ITarget* target);

  ORVAN_BEGIN_INTERFACE_PART(IRecordBrowser, IRecordBrowser)
  IRECORDBROWSER_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IRecordBrowser)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

 private:
  // Sends `code` and waits for its reply pack.
  int request(unsigned code, IPack** reply);
  int recordOf(unsigned code, IRecord** record);

  CInterfacePtr<ITarget> m_target;
};

#endif  // RECORD_BROWSER_CLIENT_H
