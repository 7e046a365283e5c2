#include "CReferencedAssets.h"

tResultCode CReferencedAssets::createAssetAccessCollection(IAssetStoreMgr*, IAssetAccess*, const CXString&,
                                                           IAssetAccessCollection** collection, int (*)(const void*)) {
  if (collection) *collection = nullptr;
  return kcomNotImplemented;
}
