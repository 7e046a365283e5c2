// CAssetStoreMgrServer: the server object through which one client reads
// and changes the module list of the catalog server's asset-store manager
// (the client side is CAssetStoreMgrClient, AssetStoreMgrClient.h). The
// server root makes one by class ID for each 'GASM', binds it to the
// server's manager through ISetBaseObject and hands its message sink out
// as a new target.
//
// Messages (record packs; 'MTyp' left out means an asset store, 1):
//   'cMod' {}                            -> {'nMod' Long}
//   'gMID' {'xMod' Long}                 -> {'ASID' GUID}
//   'gAct' {'ASID' GUID, 'MTyp'?}        -> {'mAct' Bool}
//   'sAct' {'ASID', 'mAct' Bool, 'MTyp'?} -> no reply
// 'sAct' switches a module for every user of the server, so it is served
// only to a caller logged in as administrator (error 27 otherwise); the
// reading messages are open to every client. A failing message answers
// 0x80000008 with no reply pack; an unknown code is error 6. After the
// peer has gone the sink holds no manager and answers 17 to everything,
// so that the transport frees its target.
//
// While an instance exists it counts as a live object of its module.

#ifndef ASSET_STORE_MGR_ASSET_STORE_MGR_SERVER_H
#define ASSET_STORE_MGR_ASSET_STORE_MGR_SERVER_H

#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "FourCharCode.h"
#include "IAssetStoreMgr.h"
#include "IMessageSink.h"
#include "ISetBaseObject.h"
#include "assetstoremgr/ServedObject.h"
#include "common/ComponentCalls.h"
#include "tables/GDBObject.h"

// {8F579071-66EF-11D5-A0CF-0080AD783050}
inline constexpr _GUID CLSID_AssetStoreMgrServer = {
    0x8F579071, 0x66EF, 0x11D5, {0xA0, 0xCF, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

// The items of the module-list messages, which its client sends.
inline constexpr u32 kasmModuleCountKey = "nMod"_4cc;
inline constexpr u32 kasmModuleIndexKey = "xMod"_4cc;
inline constexpr u32 kasmModuleKey = "ASID"_4cc;
inline constexpr u32 kasmModuleTypeKey = "MTyp"_4cc;
inline constexpr u32 kasmModuleActiveKey = "mAct"_4cc;

class CAssetStoreMgrServer : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CAssetStoreMgrServer)
 public:
  CAssetStoreMgrServer();
  ~CAssetStoreMgrServer() override;

  // Serves `object`'s IAssetStoreMgr from now on; the query's result.
  tResultCode setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply);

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
  static int countModules(IAssetStoreMgr* manager, IPack** reply);
  static int getIndModuleClassID(IAssetStoreMgr* manager, IPack* request, IPack** reply);
  static int isModuleActive(IAssetStoreMgr* manager, IPack* request, IPack** reply);
  static int setModuleActive(IAssetStoreMgr* manager, IPack* request);

  CServedObject<IAssetStoreMgr> m_manager;
};

#endif  // ASSET_STORE_MGR_ASSET_STORE_MGR_SERVER_H
