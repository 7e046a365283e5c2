// The cataloger's record building, storing and updating (CCataloger.h),
// which come with their own units: until then each fails as not
// implemented, and the check-in of working copies finds nothing to check
// in.

#include "CCataloger.h"

#include "uerErrors.h"

int CCataloger::addAssetToCatalog(CCatalogEntry*, CItemCollection*, IAssetAccess*, CAssetReference*, int, int,
                                  const _GUID&, int, CItem** item, CStdPtrVector<IAssetAccess*>*) {
  *item = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

int CCataloger::startItemProcessing(unsigned) { return uerNoError(int(kcomNotImplemented)); }

int CCataloger::setXRefContainerAsset(CItemCollection*, CItem*, int, const _GUID&, const CXString&) {
  return uerNoError(int(kcomNotImplemented));
}

int CCataloger::tryToCheckInAsset(CCatalogEntry*, CItemCollection*, IAssetAccess*, int* checkedIn) {
  *checkedIn = 0;
  return 1;
}

int CCataloger::updateAssetInCatalog(CCatalogEntry*, CItemCollection*, CItem*, IAssetAccess*, IAssetAccess*,
                                     CAssetReference*, bool, const CXString&, int*, int) {
  return uerNoError(int(kcomNotImplemented));
}

int CCataloger::updateSingleQueueAsset(CItemCollection*, IAssetAccess*, IAssetAccess*, CItem*) {
  return uerNoError(int(kcomNotImplemented));
}
