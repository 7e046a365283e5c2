// Steps of the cataloging pipeline, the building and the storing of records
// that the update of records calls while they are built in parallel; each
// fails as not implemented (error 0x80000001) until its own unit lands.

#include "CCataloger.h"

#include "uerErrors.h"

namespace {

int notImplemented() { return uerNoError(int(kcomNotImplemented)); }

}  // namespace

int CCataloger::readAssetInformation(CCatalogEntry*, IAssetAccess*, IAssetInformation*, CItem*) {
  return notImplemented();
}

int CCataloger::postProcessAssetInformation(CCatalogEntry*, CItemCollection*, IAssetInformation*, CItem*, int,
                                            IAssetAccess*, const CXString&) {
  return notImplemented();
}

int CCataloger::createAssetReferenceFromIAssetAccess(CCatalogEntry*, IAssetAccess*, int, CAssetReference** reference) {
  *reference = nullptr;
  return notImplemented();
}

int CCataloger::startItemProcessing(unsigned) { return notImplemented(); }

int CCataloger::setXRefContainerAsset(CItemCollection*, CItem*, int, const _GUID&, const CXString&) {
  return notImplemented();
}

int CCataloger::addReferencedAsset(IAssetAccess*, int, int) { return notImplemented(); }

int CCataloger::countAssetsToBeCataloged(CAppEnv*, CAssetCollection*) { return notImplemented(); }

int CCataloger::addSubAssetsToWorkQueue(CAppEnv*, IAssetAccess*, int, int, int) { return notImplemented(); }
