// CAsset: one asset (a file, or an entry inside a container) reached
// through its asset store's access. It comes with the asset objects; until
// then each operation declared here fails as not implemented (error
// 0x80000001).

#ifndef C_ASSET_H
#define C_ASSET_H

#include "CObjectHeap.h"

class CVelmoraSession;
class IAssetAccess;

class CAsset : public virtual CObjectHeap {
 public:
  // The members asked for, each optional, with a reference; error 54 for a
  // missing one.
  int checkConsistency(CVelmoraSession** session, IAssetAccess** access);
  // Deletes the asset in its store; error 22 for an asset made without the
  // right to delete it.
  int deleteAsset();

 protected:
  CAsset();
};

#endif  // C_ASSET_H
