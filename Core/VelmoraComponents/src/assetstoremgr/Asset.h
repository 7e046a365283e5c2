// CAssetObj: the system's asset object (IAsset.h), levels of asset
// references that the active asset stores of its manager make from an
// access (setAccess) and resolve back to one (getAccess). It saves and
// loads itself as a reference-list pack, as a stream holding that pack and
// as the pack's DOM form; the manager makes it for its callers
// (IAssetStoreMgr::createAsset), and the manager's message sink and the
// asset-access server make it to move assets between hosts.
//
// The cached access and the cached pack are caches of the levels: adding a
// reference drops both, setting an access drops the pack, loading sets the
// pack and drops the access, every save rebuilds the pack. An object is
// used by one thread at a time and takes no locks. It counts as a live
// object of the module while it exists.

#ifndef ASSET_STORE_MGR_ASSET_H
#define ASSET_STORE_MGR_ASSET_H

#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "COrvanTarget.h"
#include "IAsset.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "intf_IOptions.h"
#include "tables/GDBObject.h"

class CAssetObj : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new object over `manager` and `options` (may be null) handed out as
  // IAsset: error 22 and 0x80000008 when it cannot be made.
  static tResultCode createInstance(IAssetStoreMgr* manager, IOptions* options, IAsset** asset);

  CAssetObj();
  ~CAssetObj() override;

  void initialize(IAssetStoreMgr* manager, IOptions* options);

  // Whether this process may hand out `access` (1) or not (0). Only a
  // server product with "RestrictAssetFolders" set checks: a POSIX file
  // (the native file behind `access` where it has one) is allowed when it
  // lies in one of the restricted asset folders, both compared in
  // canonical form ("." and ".." resolved, symbolic links followed, for a
  // path that does not exist its nearest existing parent); error 27 with
  // the path when it does not, or when the list is empty. Everything else
  // is allowed.
  static int checkRestrictedAssetFolders(IAssetAccess* access);

  // Whether the store that made `ref` is active as an asset store.
  int refModuleIsActive(IAssetRef* ref);
  // The levels of the reference-list pack `list`: levels 0, 1, ... up to
  // the first number no record names; a record whose store is not loaded
  // is passed over. Becomes the cached pack. 0 on a record that cannot be
  // read or a reference that cannot be made.
  int loadFromRefListPack(IPack* list);
  // A new reference-list pack of the levels, in which a later reference
  // of a store replaces an earlier one of that store on the same level.
  int assetRefsToRefListPack(IPack** list);
  // Appends the record of `ref` at `level` to `list`.
  static int appendAssetRefToListPack(IAssetRef* ref, int level, IPack* list);
  // Appends the references of the last level to `list` as the level after
  // the highest one in it (0 for an empty list); 0 without levels.
  int appendLastRefLevelToList(IPack* list);

  tResultCode saveToStream(IDataStream* stream);
  tResultCode loadFromStream(IDataStream* stream);
  tResultCode isSameAsset(IAsset* other, tAssetResolvingMode mode, int* same);
  tResultCode getAccess(int flags, IAssetAccess** access);
  tResultCode setAccess(IAssetAccess* access, int flag);
  tResultCode addAssetRef(IAssetRef* ref);
  tResultCode countAssetRefLevels(unsigned* count);
  tResultCode countAssetRefs(unsigned level, unsigned* count);
  tResultCode getIndAssetRef(unsigned level, unsigned index, IAssetRef** ref);
  tResultCode saveToNewDOMNode(IDOMDocument* document, IDOMNode** node);
  tResultCode saveIndAssetRefToNewDOMNode(unsigned level, unsigned index, IDOMDocument* document, IDOMNode** node);
  tResultCode loadFromDOMNode(IDOMNode* node);
  tResultCode loadIndAssetRefFromDOMNode(unsigned level, unsigned index, IDOMNode* node);
  tResultCode saveToStream(IAsset* container, IDataStream* stream);

  ORVAN_BEGIN_INTERFACE_PART(IAsset, IAsset)
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode isSameAsset(IAsset* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAccess(int flags, IAssetAccess** access) override;
  tResultCode setAccess(IAssetAccess* access) override;
  tResultCode addAssetRef(IAssetRef* ref) override;
  tResultCode countAssetRefLevels(unsigned* count) override;
  tResultCode countAssetRefs(unsigned level, unsigned* count) override;
  tResultCode getIndAssetRef(unsigned level, unsigned index, IAssetRef** ref) override;
  ORVAN_END_INTERFACE_PART(IAsset)

  ORVAN_BEGIN_INTERFACE_PART(IAsset2, IAsset2)
  tResultCode saveToNewDOMNode(IDOMDocument* document, IDOMNode** node) override;
  tResultCode saveIndAssetRefToNewDOMNode(unsigned level, unsigned index, IDOMDocument* document,
                                          IDOMNode** node) override;
  tResultCode loadFromDOMNode(IDOMNode* node) override;
  tResultCode loadIndAssetRefFromDOMNode(unsigned level, unsigned index, IDOMNode* node) override;
  ORVAN_END_INTERFACE_PART(IAsset2)

  ORVAN_BEGIN_INTERFACE_PART(IAsset3, IAsset3)
  tResultCode setAccess(IAssetAccess* access, int flag) override;
  ORVAN_END_INTERFACE_PART(IAsset3)

  ORVAN_BEGIN_INTERFACE_PART(IAsset4, IAsset4)
  tResultCode saveToStream(IAsset* container, IDataStream* stream) override;
  tResultCode saveToStream(IAssetTag* tag, IDataStream* stream) override;
  ORVAN_END_INTERFACE_PART(IAsset4)

  ORVAN_BEGIN_INTERFACE_PART(IAsset5, IAsset5)
  tResultCode loadFromAssetTag(IAssetTag* tag) override;
  ORVAN_END_INTERFACE_PART(IAsset5)

 protected:
  void OnFinalRelease() override;

 private:
  // One pass of setAccess: the references that the active stores make of
  // `current`, and the host access an in-asset store gave (null when
  // none did). 0 when the modules cannot be walked.
  int buildLevel(IAssetAccess* current, int flag, CInterfaceList* level, IAssetAccess** host);
  // The access of `level` inside `container` (null for level 0); on
  // failure the level's error is recorded.
  int resolveLevel(const CInterfaceList& level, IAssetAccess* container, int flags, IAssetAccess** out);
  int resolveLocally(int flags, IAssetAccess** out);
  // The server's access through the manager's remote module access.
  int resolveRemotely(IAssetAccess** out);
  // Rebuilds the cached pack from the levels.
  int rebuildPack();
  void clearLevels();

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IOptions> m_options;
  CListOf<CInterfaceList> m_levels;
  CInterfacePtr<IPack> m_refListPack;
  CInterfacePtr<IAssetAccess> m_access;
};

#endif  // ASSET_STORE_MGR_ASSET_H
