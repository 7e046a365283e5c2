// The wrappers that put a layer over an asset access without changing what
// the asset is. CSingleTypeAsset passes every operation to the access it
// wraps, except that all readers of its data fork share one open stream of
// the wrapped access, each through a sub-stream of its own; the
// asset-store manager wraps a container in it before asset parsers read
// it. Each object counts as a live object of the module.

#ifndef ASSET_STORE_MGR_MULTI_TYPE_ASSET_H
#define ASSET_STORE_MGR_MULTI_TYPE_ASSET_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "assetstoremgr/AssetAccess.h"
#include "tables/GDBObject.h"

class CSingleTypeAsset : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A wrapper over `asset` handed out as IAssetAccess; error 1000 when it
  // cannot be made. `bufferSize` is kept for streams that take a buffering
  // value, whose interface has not been declared yet.
  static int newObject(IAssetAccess* asset, unsigned bufferSize, IAssetAccess** wrapped);

  CSingleTypeAsset();
  ~CSingleTypeAsset() override;

  void initialize(IAssetAccess* asset, unsigned bufferSize);

  // IAssetAccess itself; every other interface is the wrapped access's.
  tResultCode queryInterface(const _GUID& iid, void** out);
  // Mode 0: a new sub-stream over the whole shared stream, opened on first
  // use; any other mode is the wrapped access's own.
  tResultCode getDataStream(int mode, IDataStream** stream);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  ASM_DECLARE_ASSET_ACCESS_PART_OPERATIONS
  ORVAN_END_INTERFACE_PART(IAssetAccess)

 protected:
  void OnFinalRelease() override;

 private:
  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IDataStream> m_sharedStream;
  unsigned m_bufferSize = 0;
};

#endif  // ASSET_STORE_MGR_MULTI_TYPE_ASSET_H
