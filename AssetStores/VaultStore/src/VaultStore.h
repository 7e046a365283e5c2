// CVault_Store: the vault's plug-in component, serving both halves. In
// every process it hands out vault accesses and references that reach the
// server through the remote module of its host (the asset-store manager),
// and fills the vault fields of an asset's record. In the server process
// the manager hands it the requests that clients send to its class ID
// (IRemoteHandler, IRemoteHandler2), which its embedded vault server
// answers from the vault folder.
//
// It holds no lock of its own: the server half serialises requests with
// its read-write lock, and each access or reference owns its client state.

#ifndef VAULT_STORE_VAULT_STORE_H
#define VAULT_STORE_VAULT_STORE_H

#include "CBaseAssetStore.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IAssetStore4.h"
#include "IRemoteHandler.h"
#include "IRemoteModule.h"
#include "VaultServer.h"

class CVault_Store final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CVault_Store)

 public:
  CVault_Store();
  void OnFinalRelease() override;

  // ---- IPlugInModule
  // Keeps the options and the host's remote module (a host without one
  // fails with the query's result), and readies the server half.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;

  // ---- IAssetStore
  tResultCode countSupportedRelations(unsigned* count) override;
  // The vault fields of a vault access's record, as far as they can be
  // had; always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // An empty vault access (kind IID_IVault_StoreAssetAccess only, else
  // 0x80000004) that the caller names.
  tResultCode createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** access) override;
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess** access) override;
  using CBaseAssetStore::browseForAsset;
  tResultCode canBrowseForAsset(unsigned flags) override;
  using CBaseAssetStore::canBrowseForAsset;
  using CBaseAssetStore::createAssetRef;
  // A null answer pointer fails; any object is answered "no".
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;

  // ---- IAssetStore4
  tResultCode validateExclusiveAssetReference(unsigned short* catalog, IDataStream* reference, int* valid,
                                              int* exclusive);

  // ---- The server half
  tResultCode handleMessage(IDataStream* request, IDataStream* answer);
  tResultCode handleOpenDataStream(const _GUID& module, unsigned short* address, IDataStream* request, int mode,
                                   IDataStream** stream);

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore4, IAssetStore4)
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, unsigned short* startName,
                             IAssetAccess** access) override;
  tResultCode validateExclusiveAssetReference(unsigned short* catalog, IDataStream* reference, int* valid,
                                              int* exclusive) override;
  ORVAN_END_INTERFACE_PART(IAssetStore4)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                            IDataStream* answer) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler2, IRemoteHandler2)
  tResultCode handleOpenDataStream(_GUID moduleClassID, unsigned short* address, IDataStream* request, int write,
                                   IDataStream** stream) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler2)

 private:
  CInterfacePtr<IRemoteModule> m_remoteModule;
  CVaultServer m_server;
};

#endif  // VAULT_STORE_VAULT_STORE_H
