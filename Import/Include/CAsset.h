// CAsset: one asset of an asset store, as the class library hands it out,
// wrapping the store's access to it. It comes with the assets; until then
// each operation declared here fails as not implemented (error 0x80000001).

#ifndef C_ASSET_H
#define C_ASSET_H

#include "CObjectHeap.h"

class CVelmoraSession;
class IAssetAccess;

class CAsset : public virtual CObjectHeap {
 public:
  // Hands out each requested member with a reference; either out-parameter
  // may be null; a missing requested member gives error 54.
  int checkConsistency(CVelmoraSession** session, IAssetAccess** access);
  // Deletes the asset in its store; error 22 for an asset made without the
  // right to delete it.
  int deleteAsset();

 protected:
  CAsset();
};

#endif  // C_ASSET_H
