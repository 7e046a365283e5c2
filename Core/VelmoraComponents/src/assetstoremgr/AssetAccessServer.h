// CAssetAccessServer: the server half of an asset access used by another
// host, a message sink over the real access of the asset's store. Its
// creation pack carries the answers that the proxy on the other side
// (AssetAccessClient.h) gives without asking again; its messages hand out
// streams, the container, the host asset, related assets and previews,
// each container, host or related asset as a new server object of its own.
// An access this process may not hand out (the restricted asset folders,
// Asset.h) is refused. Its calls arrive on the transport's dispatch
// threads and work on the wrapped access only. It counts as a live object
// of the module while it exists.

#ifndef ASSET_STORE_MGR_ASSET_ACCESS_SERVER_H
#define ASSET_STORE_MGR_ASSET_ACCESS_SERVER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "tables/GDBObject.h"

class CAssetAccessServer : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new server over `access`, handed out as IMessageSink in *sink with
  // its creation pack; with `deleteWhenReleased` the asset is deleted when
  // the server goes. `manager` is the manager the server serves for. Error
  // 1000 when it cannot be made; 0 when it cannot be initialised.
  static int createInstance(IAssetAccess* access, int deleteWhenReleased, IUnknown* manager, IPack** creationPack,
                            IUnknown** sink);
  static int createInstance(IAssetAccess* access, IUnknown* manager, IPack** creationPack, IUnknown** sink);

  CAssetAccessServer();
  ~CAssetAccessServer() override;

  // Keeps the three and builds the creation pack: 0 when the manager is
  // no filter manager or the access cannot name itself in its container.
  int initialize(IAssetAccess* access, int deleteWhenReleased, IUnknown* manager, IPack** creationPack);

  // The message table: 0, or 0x80000008 with the error recorded; an
  // unknown code is served as nothing to do.
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** newObject);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 protected:
  void OnFinalRelease() override;

 private:
  int buildCreationPack(IPack** creationPack);
  // The reference-list pack of an asset object set to the access.
  int assetReferencePack(IPack** list);
  // `related` handed out as a new server, when this process may.
  int handOut(IAssetAccess* related, IPack** reply, IUnknown** newObject);
  int openStream(IPack* request, ITarget* caller, IPack** reply, IUnknown** newObject);
  int serveContainer(IPack** reply, IUnknown** newObject);
  int serveHost(IPack** reply, IUnknown** newObject);
  int serveRelated(IPack* request, IPack** reply, IUnknown** newObject);
  int servePreview(IPack* request, ITarget* caller, IPack** reply, IUnknown** newObject);

  CInterfacePtr<IAssetAccess> m_access;
  CInterfacePtr<IFilterMgr> m_manager;
  int m_deleteWhenReleased = 0;
};

#endif  // ASSET_STORE_MGR_ASSET_ACCESS_SERVER_H
