// CAssetAction: one asset action, a named set of the list 'AASt'
// (CAssetActions.h). It comes with the asset actions; until then its
// factory makes no object and fails as not implemented (error 0x80000001).

#ifndef C_ASSET_ACTION_H
#define C_ASSET_ACTION_H

#include "CPrefsSet.h"

class CAssetAction : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0.
  static int createAssetAction(CVelmoraSession* session, int childReference, IPack* set, CAssetAction** out);
};

#endif  // C_ASSET_ACTION_H
