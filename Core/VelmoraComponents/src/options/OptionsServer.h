// COptionsServer: the option values of one catalog, or of the server, that
// server plug-ins read and write through a client; the server root hands
// its message sink out for 'GOPT'. Each request names its option by the
// GUID item 'opID' and carries or gets its value as 'Valu':
//
//   'hVal'  'HVal' Bool: whether the option has a value
//   'gInt'  'Valu' Long; the thumbnail size, unique category names and
//           central asset location usage come from the values read when
//           the options were bound
//   'gStr'  'Valu' string        'gBin'  'Valu' byte array
//   'sInt', 'sStr', 'sBin'  store 'Valu' (no reply); 'sInt' leaves the
//           values read at binding as they were
//
// A request answers 0, or 0x80000008 with the error recorded (42 for an
// unknown code). Before the options are bound and once the peer has gone,
// every message answers 17, so that the transport frees the sink's target.

#ifndef OPTIONS_SERVER_H
#define OPTIONS_SERVER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDatabase.h"
#include "IMessageSink.h"
#include "ISetBaseObject.h"
#include "common/ComponentCalls.h"
#include "intf_IOptions.h"
#include "tables/GDBObject.h"

class COptionsServer : public COrvanTarget, private CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The answer that tells the transport to free the sink's target.
  static constexpr tResultCode kSinkGone = 17;

  // The options of `catalog` (null: of the server) taken from `options`,
  // the application options, which must answer IOptions2 (error 20): they
  // are bound to the catalog, handed to a new server object, and told the
  // binding is done. The object's message sink with one reference: 1, or 0
  // with the error recorded.
  static int newObject(IDatabase* catalog, IOptions* options, IMessageSink** sink);

  COptionsServer();
  ~COptionsServer() override;

  // Takes `object`'s IOptions as the options served and reads the three
  // values kept from binding: 1, or 0 when it has none or a read fails (the
  // options stay taken then).
  int setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  GDB_DECLARE_SET_BASE_OBJECT_PART()

 private:
  // The options with a reference; null before binding and after the peer
  // has gone.
  CInterfacePtr<IOptions> options();
  // One request on `served`; *reply is a new record pack for the getters.
  int answer(IOptions* served, unsigned code, IPack* request, IPack** reply);
  int readValue(IOptions* served, unsigned code, const _GUID& option, IPack** reply);
  int storeValue(IOptions* served, unsigned code, const _GUID& option, IPack* request);
  // The value kept from binding for the three options that have one.
  int getInteger(IOptions* served, const _GUID& option, int* value);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IOptions> m_options;  // under m_lock
  int m_centralAssetLocationUsage = 0;
  int m_thumbnailSize = 256;
  int m_forceUniqueCategoryNames = 0;
};

#endif  // OPTIONS_SERVER_H
