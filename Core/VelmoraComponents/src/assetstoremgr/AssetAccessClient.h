// CAssetAccessClient: the proxy of an asset access served by another host
// (AssetAccessServer.h). It answers the name, extension, dates, Macintosh
// information and data-stream question from the creation pack the server
// sent once, and sends a message for whatever needs the asset itself:
// streams, the container, the host asset, related assets and previews.
// When the transport reports that the server's peer has gone the proxy
// drops its target; the cached answers still work, everything else fails
// with 0x80000008. Its operations may be called from any thread; its
// target changes only at creation and when the peer goes. It counts as a
// live object of the module while it exists.

#ifndef ASSET_STORE_MGR_ASSET_ACCESS_CLIENT_H
#define ASSET_STORE_MGR_ASSET_ACCESS_CLIENT_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IRemoteAssetAccess.h"
#include "ITarget.h"
#include "intf_IOptions.h"
#include "tables/GDBObject.h"

class CAssetAccessClient : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A proxy of the server object behind `target`, answering from its
  // creation pack. Error 1000 when it cannot be made.
  static int newObject(IOptions* options, IPack* creationPack, ITarget* target, IAssetAccess** access);
  // A proxy of the server object that `target` hands out for `code` with
  // `request` (the proxy's own sink offered for calls back). A given
  // `assetReference` becomes the creation pack's 'ARef' unless the server
  // sent one. 0 when the call fails or no object came back.
  static int newObject(ITarget* target, unsigned code, IPack* request, IOptions* options, IPack* assetReference,
                       IAssetAccess** access);

  CAssetAccessClient();
  ~CAssetAccessClient() override;

  // Keeps the three; returns 1.
  int initialize(IOptions* options, IPack* creationPack, ITarget* target);

  // IAssetAccessInAsset only for an asset inside another.
  tResultCode queryInterface(const _GUID& iid, void** out);

  tResultCode getNameInContainer(unsigned short** name);
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFileNameExtension(unsigned short** extension);
  tResultCode getContainer(IAssetAccess** container);
  int hasDataStream();
  tResultCode getStream(int resource, int write, IDataStream** stream);
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified);
  tResultCode findRelatedAssetByName(const _GUID& relation, unsigned short* name, IAssetAccess** related);
  tResultCode getAssetOriginalName(unsigned short** name);
  tResultCode getHostAssetAccess(IAssetAccess** host);
  tResultCode getRemotePreview(const _GUID& previewID, IUnknown** preview);
  tResultCode handleMessage(unsigned code);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** related) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteAssetAccess, IRemoteAssetAccess)
  tResultCode getRemotePreview(const _GUID& previewID, IUnknown** preview) override;
  ORVAN_END_INTERFACE_PART(IRemoteAssetAccess)

 protected:
  void OnFinalRelease() override;

 private:
  // The target, or null once the peer has gone.
  CInterfacePtr<ITarget> target();
  // A new proxy of the server object the target hands out for `code`: 1
  // with the proxy, 1 with none when the server sent none, 0 on failure.
  int relatedProxy(unsigned code, IPack* request, IAssetAccess** related);
  // The creation pack's text under `key` as a new text; 0x80000008 when
  // it has none.
  tResultCode cachedText(u32 key, unsigned short** text);

  std::mutex m_targetMutex;
  CInterfacePtr<ITarget> m_target;
  CInterfacePtr<IPack> m_creationPack;
  CInterfacePtr<IOptions> m_options;
};

#endif  // ASSET_STORE_MGR_ASSET_ACCESS_CLIENT_H
