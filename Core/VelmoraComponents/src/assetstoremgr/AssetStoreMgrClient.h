// CAssetStoreMgrClient: the proxy of an asset-store manager in another
// process, normally a catalog server's, made by class ID
// (CLSID_AssetStoreMgrClient) by the connection manager for the remote
// asset stores (RemoteAssetStores.h) and bound to its target through
// IMessageClient. Through it the local manager and the plug-ins reach the
// modules of the other host.
//
// One target serves two kinds of server object: the module-list messages
// 'cMod', 'gMID', 'gAct' and 'sAct' are answered by the server wrapper of
// a manager (AssetStoreMgrServer.h); 'Test', 'Send', 'OStr', 'gAss',
// 'DSAA', 'FMgr' and the codes passed through sendMessageToRemoteASM by the
// other host's manager itself (AssetStoreMgrMessageSink.cpp). Every
// request waits at most 300000 ms for its reply. An operation of the
// manager contract that has no message gives a fixed answer: 0x80000008,
// or 0x80000001 for what the proxy does not provide; it records no error.
//
// The proxy counts itself closed once close is called, a module-list
// request or 'Test' fails, or hasClosed finds the target disconnected; the
// flag is never cleared, and a proxy marked closed by a failure still
// sends. An interface the proxy does not answer is asked of the local
// filter manager given to initialize.
//
// Requests may come from any thread; the references are taken under a
// lock and each request works on the target it took. While an instance
// exists it counts as a live object of its module.

#ifndef ASSET_STORE_MGR_ASSET_STORE_MGR_CLIENT_H
#define ASSET_STORE_MGR_ASSET_STORE_MGR_CLIENT_H

#include <atomic>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "IRemoteASM.h"
#include "IRemoteModule.h"
#include "ITarget.h"
#include "intf_IOptions.h"
#include "tables/GDBObject.h"

class CAssetStoreMgrClient : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CAssetStoreMgrClient)
 public:
  // The wait for every reply.
  static constexpr unsigned kReplyTimeoutMs = 300000;

  CAssetStoreMgrClient();
  ~CAssetStoreMgrClient() override;

  // The object's interfaces, then those of the filter manager given to
  // initialize.
  tResultCode queryInterface(const _GUID& iid, void** out);

  // Binds the proxy to `target`; 0x80000008 for null.
  tResultCode init(ITarget* target);
  // Keeps the filter manager and the options.
  tResultCode initialize(IFilterMgr* filterMgr, IOptions* options);
  // Drops the target and counts the proxy closed; nothing is sent.
  tResultCode close();
  tResultCode hasClosed(int* closed);

  // The module list of the other host (each 1, or 0 and the proxy closed).
  int countModules(unsigned* count);
  int getIndModuleClassID(unsigned index, _GUID* classID);
  int isModuleActive(const _GUID& classID, tASMModuleType type, int* active);
  // Sends 'sAct' without asking for a reply.
  int setModuleActive(const _GUID& classID, tASMModuleType type, int active);
  int checkRemoteModule(const _GUID& classID, int* accessible);
  // The module made here by class ID and initialised with this proxy.
  int getModule(const _GUID& classID, IPlugInModule** module);

  // The other host's manager (each 1, or 0; the closed flag is left).
  int sendMessage(const _GUID& classID, IPack* message, IPack** reply);
  int openDataStream(const _GUID& classID, IPack* message, int write, IDataStream** stream);
  int getRemoteAssetAccess(IPack* message, IAssetAccess** access);
  int sendMessageToRemoteASM(unsigned code, IPack* pack, IPack** reply);
  // Publishes `asset` for the other host to read back, and runs the
  // action there.
  int doServerAssetAction(IAssetAccess* asset, const _GUID& action, IPack* parameters, IPack** reply,
                          ITarget** newTarget);
  // Only previews of IID_IPixmap are served.
  int getRemotePreview(IPack* assetReference, const _GUID& iid, IUnknown** preview);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreMgr, IAssetStoreMgr)
  tResultCode initialize(IFilterMgr* filterMgr, IOptions* options, IConnectionManager* connections,
                         IUserInfo* user) override;
  tResultCode countModules(unsigned int* count) override;
  tResultCode getIndModuleClassID(unsigned int index, _GUID* classID) override;
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override;
  tResultCode getActiveModule(const _GUID& classID, tASMModuleType type, IPlugInModule** module) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                      IAssetAccessCollection** assets) override;
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) override;
  tResultCode createAsset(IAsset** asset) override;
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override;
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& kind, IAssetAccess** copy) override;
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                            unsigned short** macType, unsigned short** macCreator,
                                            unsigned short** extension, unsigned int* created, unsigned int* modified,
                                            IAssetAccess** access) override;
  tResultCode close() override;
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  tResultCode isModuleActive(const _GUID& classID, tASMModuleType type, int* active) override;
  tResultCode setModuleActive(const _GUID& classID, tASMModuleType type, int active) override;
  tResultCode moduleSupportsVersioning(const _GUID& classID, int* first, int* second) override;
  tResultCode readAssetInformationFromMetadata(IAssetAccess* access, void* data, unsigned int size, int kind,
                                               IAssetInformation* info) override;
  tResultCode readCategoryInformationFromMetadata(void* data, unsigned int size, int kind,
                                                  ICategoryInformation* info) override;
  tResultCode writeAssetInformationToMetadata(void* data, unsigned int size, int kind, IAssetInformation* info,
                                              IAssetAccess* access) override;
  tResultCode writeCategoryInformationToMetadata(void* data, unsigned int size, int kind,
                                                 ICategoryInformation* info) override;
  tResultCode removeRecordReference(void* data, unsigned int size, int kind, IAssetInformation* info,
                                    IAssetAccess* access) override;
  tResultCode removeCategoryReference(void* data, unsigned int size, int kind, ICategoryInformation* info) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) override;
  tResultCode convertAsset(IAssetAccess* access, int kind, IAssetAccess** converted) override;
  tResultCode doIdle() override;
  tResultCode hasAssetParser(IAssetAccess* access, int* has) override;
  tResultCode openAssetParser(IAssetAccess* access, IAssetParser** parser) override;
  tResultCode setPreferredServer(const CXString& name, const CXString& alternateName) override;
  tResultCode getRemoteAssetStoreListPack(IPack** list) override;
  tResultCode setRemoteAssetStoreListPack(IPack* list) override;
  tResultCode getUserInfo(IUserInfo** user) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, int* argument,
                             IAssetAccess** access) override;
  tResultCode createTempContainerAssetAccess(unsigned short** name, unsigned int* created, unsigned int* modified,
                                             IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreMgr)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteASM, IRemoteASM)
  tResultCode hasClosed(int* closed) override;
  tResultCode checkRemoteModule(_GUID moduleClassID, int* exists) override;
  tResultCode sendMessage(_GUID moduleClassID, IPack* message, IPack** reply) override;
  ORVAN_END_INTERFACE_PART(IRemoteASM)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteASM2, IRemoteASM2)
  tResultCode openDataStream(unsigned short* server, _GUID moduleClassID, IPack* request, int write,
                             IDataStream** stream) override;
  ORVAN_END_INTERFACE_PART(IRemoteASM2)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteASM3, IRemoteASM3)
  tResultCode getRemoteAssetAccess(IPack* asset, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IRemoteASM3)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteASM4, IRemoteASM4)
  tResultCode sendMessageToRemoteASM(unsigned int code, IPack* pack, IPack** reply) override;
  ORVAN_END_INTERFACE_PART(IRemoteASM4)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteASM5, IRemoteASM5)
  tResultCode doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID, IPack* parameters, IPack** reply,
                                  ITarget** target) override;
  ORVAN_END_INTERFACE_PART(IRemoteASM5)

  // A remote manager offers no remote modules of its own: every operation
  // answers 0x80000008.
  ORVAN_BEGIN_INTERFACE_PART(IRemoteModule, IRemoteModule)
  tResultCode selectRemoteModule(_GUID moduleClassID, unsigned short** address, unsigned short** second,
                                 unsigned short** third) override;
  tResultCode sendMessage(unsigned short* server, _GUID moduleClassID, IDataStream* request,
                          IDataStream** reply) override;
  tResultCode isRemoteModuleAccessible(unsigned short* server, _GUID moduleClassID, int* accessible) override;
  tResultCode getNextRemoteModule(_GUID moduleClassID, unsigned short* after, unsigned short** server) override;
  ORVAN_END_INTERFACE_PART(IRemoteModule)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteFilterMgr, IRemoteFilterMgr)
  tResultCode getRemotePreview(IPack* assetReference, _GUID previewID, IUnknown** preview) override;
  ORVAN_END_INTERFACE_PART(IRemoteFilterMgr)

 protected:
  void OnFinalRelease() override;

 private:
  CInterfacePtr<ITarget> target();
  CInterfacePtr<IFilterMgr> filterMgr();
  CInterfacePtr<IOptions> options();
  // Sends `code` with `request` to the target and waits for the reply
  // (`sink`, `reply` and `newTarget` may be null): 1, or 0 without a
  // target or when the send fails.
  int send(unsigned code, IPack* request, IMessageSink* sink, IPack** reply, ITarget** newTarget);
  // A module-list request: `build` puts the request items, `read` takes
  // the reply's (null for a message that asks for no reply). Any failure
  // counts the proxy closed.
  template <class Build, class Read>
  int askModuleList(unsigned code, Build build, Read read);

  CCthSimpleLock m_lock;
  CInterfacePtr<ITarget> m_target;        // under m_lock
  CInterfacePtr<IFilterMgr> m_filterMgr;  // under m_lock
  CInterfacePtr<IOptions> m_options;      // under m_lock
  std::atomic<int> m_closed{0};
};

#endif  // ASSET_STORE_MGR_ASSET_STORE_MGR_CLIENT_H
