// CNativeFileAssetRef: the reference of the multi-platform file store. Its
// record pack holds, for one file, the stream form of the POSIX store's
// reference ('Unix', always), optionally those of the Windows ('Win ') and
// the Mac file-reference stores ('Mac ') and the folder structure ('FldS');
// the layout is in AssetStores/PosixFileStore/doc/mac_companions.md. A
// client resolves whichever part it can; here every part leads to a POSIX
// access, which the reference answers wrapped as a multi-platform access.
//
// The platform stores are reached through the asset-store manager by class
// ID, whether or not they are active in the asset-handling set.

#ifndef NATIVE_FILE_ASSET_REF_H
#define NATIVE_FILE_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"

class CNativeFileAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new reference as IAssetRef: built from a multi-platform access (with
  // the Windows and Mac parts when `allPlatforms` is non-zero and they can
  // be made), or loaded from a stream. False when the 'Unix' part or the
  // load fails, and with error 51012 for any other kind of source.
  static bool newObject(IUnknown* source, int allPlatforms, IAssetStoreMgr* manager, IAssetRef** out);
  // A new reference loaded from `stream`; false when it holds no pack.
  static bool newObject(IDataStream* stream, IAssetStoreMgr* manager, IAssetRef** out);
  ~CNativeFileAssetRef() override;
  CNativeFileAssetRef(const CNativeFileAssetRef&) = delete;
  CNativeFileAssetRef& operator=(const CNativeFileAssetRef&) = delete;
  void OnFinalRelease() override;

  // 0x80000008 without a pack.
  tResultCode saveToStream(IDataStream* stream);
  // Replaces the pack on success; the pack stays on failure (0x80000008).
  tResultCode loadFromStream(IDataStream* stream);
  // The texts of the first platform part that gives them, 'Unix' first.
  tResultCode getDisplayString(unsigned short** first, unsigned short** second);
  // The access of the first platform part that resolves, 'Unix' first,
  // with the structure 'FldS' (1 when the pack has none).
  tResultCode getAccess(int mode, IAssetAccess* related, IAssetAccess** out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 private:
  explicit CNativeFileAssetRef(IAssetStoreMgr* manager);
  // Hands `ref` out as IAssetRef when it was `made`, and drops the
  // creator's reference.
  static bool handOut(CNativeFileAssetRef* ref, bool made, IAssetRef** out);

  // The pack of a multi-platform access.
  bool build(INativeFileAssetAccess* access, int allPlatforms);
  // Stores the stream form of `store`'s reference of `fileAccess` in
  // `pack` under the store's part key.
  bool addPlatformPart(const _GUID& store, IAssetAccess* fileAccess, unsigned char** pack);
  // `store`'s reference made from its part of the pack, or null.
  CInterfacePtr<IAssetRef> platformRef(const _GUID& store);
  // `store`'s IAssetStore through the manager, or null.
  CInterfacePtr<IAssetStore> storeOf(const _GUID& store);

  unsigned char** m_pack = nullptr;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // NATIVE_FILE_ASSET_REF_H
