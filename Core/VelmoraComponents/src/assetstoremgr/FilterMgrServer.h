// CFilterMgrServer: the server object through which a client reads and
// changes the format list of the catalog server's filter manager. The
// server root makes one by class ID for each 'GFTM' and binds it to the
// server's filter manager through ISetBaseObject; each format entry a
// client asks for is served by a CFormatEntryServer (FormatEntryServer.h).
// No client proxy of it exists: clients send its messages themselves.
//
// Messages (record packs):
//   'cFoE' {}                       -> {'nFoE' Long}
//   'gFoE' {'xFoE' Long}            -> a new format entry server
//   'Move' {'from' Long, 'tooo' Long}
//   'lFoL', 'sFoL', 'Updt' {}
// 'Updt' rebuilds the list for every user of the server, so it is served
// only to a caller logged in as administrator (error 27 otherwise). A
// failing message answers 0x80000008; an unknown code is error 6. After
// the peer has gone the sink holds no manager and answers 17 to
// everything.
//
// Its class registers the threading model "Both" in the registry file of
// the installation: the transport calls it on any of its dispatch
// threads. While an instance exists it counts as a
// live object of its module.

#ifndef ASSET_STORE_MGR_FILTER_MGR_SERVER_H
#define ASSET_STORE_MGR_FILTER_MGR_SERVER_H

#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "ISetBaseObject.h"
#include "assetstoremgr/ServedObject.h"
#include "common/ComponentCalls.h"
#include "tables/GDBObject.h"

// {A61EBAF1-6721-11D5-A0D1-0080AD783050}
inline constexpr _GUID CLSID_FilterMgrServer = {
    0xA61EBAF1, 0x6721, 0x11D5, {0xA0, 0xD1, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class CFilterMgrServer : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The class's factory: registers the class with its threading model.
  class CFilterMgrServerFactory final : public COrvanObjectFactory {
   public:
    CFilterMgrServerFactory();
    int UpdateRegistry(int doRegister) override;
  };
  static COrvanTarget* CreateObject();

  CFilterMgrServer();
  ~CFilterMgrServer() override;

  // Serves `object`'s IFilterMgr from now on; the query's result.
  tResultCode setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply, IUnknown** newObject);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(ISetBaseObject, ISetBaseObject)
  tResultCode setSingleObject(IUnknown* object) override;
  ORVAN_END_INTERFACE_PART(ISetBaseObject)

 private:
  // Each handler: 1, or 0 with the error recorded.
  static int countFormatEntries(IFilterMgr* manager, IPack** reply);
  // The entry served by a new format entry server.
  static int getIndFormatEntry(IFilterMgr* manager, IPack* request, IUnknown** newObject);
  static int moveFormatEntry(IFilterMgr* manager, IPack* request);

  CServedObject<IFilterMgr> m_manager;
};

#endif  // ASSET_STORE_MGR_FILTER_MGR_SERVER_H
