// CVault_StoreAssetRef: the saved form of a vault item. It holds only
// names, in one record pack of UTF-16 texts, and no version, so that it
// always leads to the newest version of its asset:
//   'Srvr' server name, 'ASvr' alternate server name (when one was set),
//   'User' user name, 'Fold' folder path (the exclusive sub-folder first,
//   then "/" and the folder below it; absent at the vault root), 'EFld'
//   exclusive sub-folder (when the item lies in one), 'Asst' asset name
//   (absent for a folder).
// Saved bytes are exactly that pack in the pack's stream byte order, from
// position 0, the stream cut to its size.
//
// Operations answer 0 or 0x80000008; module error 10 for a record that
// cannot be written or read, 51012 for a display string of an empty
// reference. One thread at a time.

#ifndef VAULT_STORE_VAULT_ASSET_REF_H
#define VAULT_STORE_VAULT_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetRef.h"
#include "IRemoteModule.h"
#include "IVaultStoreAssetRef.h"
#include "intf_IOptions.h"

class IAssetAccess;
class IDataStream;

class CVault_StoreAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CVault_StoreAssetRef();
  ~CVault_StoreAssetRef() override;
  CVault_StoreAssetRef(const CVault_StoreAssetRef&) = delete;
  CVault_StoreAssetRef& operator=(const CVault_StoreAssetRef&) = delete;
  void OnFinalRelease() override;

  // The reference of saved bytes; their load's result.
  tResultCode initialize(IRemoteModule* remoteModule, IOptions* options, IDataStream* stream);
  // The reference of a vault access (its names, not its version or its
  // sub-asset names); a failing query or getter is returned.
  tResultCode initialize(IRemoteModule* remoteModule, IOptions* options, IAssetAccess* access);

  tResultCode isSameAsset(IAssetRef* other, int* same);
  tResultCode saveToStream(IDataStream* stream);
  // Replaces the record only when the new bytes load completely.
  tResultCode loadFromStream(IDataStream* stream);
  tResultCode getDisplayString(unsigned short** storeText, unsigned short** locationText);
  // An access to the newest version of the item, confirmed by the server.
  tResultCode getAccess(IAssetAccess** out);
  tResultCode containsAsset(IAssetRef* other, int* contained);

  // Getters of required items fail without them; the others answer empty.
  tResultCode getServerName(unsigned short** name);
  tResultCode getUserName(unsigned short** name);
  tResultCode getAssetName(unsigned short** name);
  tResultCode getAlternateServerName(unsigned short** name);
  tResultCode getSubDirName(unsigned short** name);
  tResultCode getExclusiveSubDirName(unsigned short** name);
  tResultCode setServerName(unsigned short* name);
  tResultCode setUserName(unsigned short* name);
  tResultCode setAlternateServerName(unsigned short* name);
  // An empty text removes the item.
  tResultCode setAssetName(unsigned short* name);
  tResultCode setSubDirName(unsigned short* name);
  // A folder path that does not begin with the exclusive sub-folder gets
  // it prefixed.
  tResultCode setExclusiveSubDirName(unsigned short* name);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef3, IAssetRef3)
  tResultCode containsAsset(IAssetRef* other, int* contained) override;
  ORVAN_END_INTERFACE_PART(IAssetRef3)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetRef, IVault_StoreAssetRef)
  tResultCode getServerName(unsigned short** name) override;
  tResultCode getUserName(unsigned short** name) override;
  tResultCode getAssetName(unsigned short** name) override;
  tResultCode setServerName(unsigned short* name) override;
  tResultCode setUserName(unsigned short* name) override;
  tResultCode setAssetName(unsigned short* name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetRef2, IVault_StoreAssetRef2)
  tResultCode getAlternateServerName(unsigned short** name) override;
  tResultCode setAlternateServerName(unsigned short* name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetRef2)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetRef3, IVault_StoreAssetRef3)
  tResultCode getSubDirName(unsigned short** name) override;
  tResultCode setSubDirName(unsigned short* name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetRef3)

  ORVAN_BEGIN_INTERFACE_PART(IVault_StoreAssetRef4, IVault_StoreAssetRef4)
  tResultCode getExclusiveSubDirName(unsigned short** name) override;
  tResultCode setExclusiveSubDirName(unsigned short* name) override;
  ORVAN_END_INTERFACE_PART(IVault_StoreAssetRef4)

 private:
  // The item's text; `empty` when absent (true) or a failure (false).
  bool item(u32 key, bool emptyWhenAbsent, CXString* out) const;
  bool hasItem(u32 key) const;
  tResultCode put(u32 key, const CXString& value);
  tResultCode removeOrPut(u32 key, unsigned short* value);
  tResultCode answer(u32 key, bool emptyWhenAbsent, unsigned short** out) const;

  unsigned char** m_record = nullptr;
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IRemoteModule> m_remoteModule;
};

#endif  // VAULT_STORE_VAULT_ASSET_REF_H
