// CAssetHandlingSets: the list of a user's asset-handling sets (list 'AHST'
// of the preferences), each a CAssetHandlingSet. It comes with the
// preferences; until then each operation declared here fails as not
// implemented (error 0x80000001).

#ifndef C_ASSET_HANDLING_SETS_H
#define C_ASSET_HANDLING_SETS_H

#include "CAssetHandlingSet.h"

class CAssetHandlingSets : public virtual CObjectHeap {
 public:
  // The set of that name, with one reference: 1, or 0.
  int getSet(const CXString& name, CAssetHandlingSet** set);

 protected:
  CAssetHandlingSets();
};

#endif  // C_ASSET_HANDLING_SETS_H
