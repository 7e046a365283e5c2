// Items (CItem.h): copying and moving the item's asset, with its side-car
// files, into another container. A copy leaves the item alone; a move
// points it at the new place and saves it. Both hold the item lock through
// the store calls, the refresh and the save.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdPtrVector.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "items/ItemAssetSource.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int kMoveRefusedByExclusiveLocation = 46070;

// Appends an asset of the item for each access, in order.
int appendAssets(CItem* item, CVelmoraSession* session, CStdPtrVector<IAssetAccess*>& accesses,
                 CStdPtrVector<CAsset*>* assets) {
  for (unsigned i = 0; i < accesses.size(); i++) {
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<CAsset> asset;
    if (!accesses.get(i, &access) || !CAsset::newObject(item, session, nullptr, access, 1, &asset) ||
        !assets->add(asset))
      return 0;
  }
  return 1;
}

// The side-cars of an asset inside a container are reached again after the
// move through their texts: the accesses found before may stand for the
// container's old state. The first that cannot be named ends the list.
void nameSideCars(CItem* item, CVelmoraSession* session, CStdPtrVector<IAssetAccess*>& sideCars,
                  CStdVector<CXString>* texts) {
  CuerSilentScope silent;
  for (unsigned i = 0; i < sideCars.size(); i++) {
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<CAsset> asset;
    CXString text;
    if (!sideCars.get(i, &access) || !CAsset::newObject(session, session, item, access, 1, &asset) ||
        !asset->getAsPathOrXMLAssetReference(&text) || !texts->add(text))
      break;
  }
  sideCars.clear();
}

void deleteOldSideCars(CVelmoraSession* session, const CXString& setName, const CStdVector<CXString>& texts,
                       CStdPtrVector<IAssetAccess*>& sideCars) {
  CuerSilentScope silent;
  for (unsigned i = 0; i < texts.size(); i++) {
    CXString text;
    CInterfacePtr<CAsset> asset;
    if (texts.get(i, &text) && CAsset::newObject(session, session, text, setName, 1, &asset)) asset->deleteAsset();
  }
  deleteIAssetAccesses(&sideCars);
}

}  // namespace

int CItem::copyAsset(CAsset* destination, CStdPtrVector<CAsset*>* assets) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection) || !assets->clear()) return 0;
  Guard guard(m_lock);
  tItemAssetSource source;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IAssetAccess> container, copy;
  CInterfacePtr<CAsset> copied;
  CStdPtrVector<IAssetAccess*> sideCarCopies;
  return guard.locked() && resolveItemAsset(this, 1, 1, &source) && mayTransferItemAsset(this, source.access) &&
         collection->getCatalog(&catalog) && session->getAppEnv(CXString(), catalog, 0, 0, nullptr, &env) &&
         destination->checkConsistency(nullptr, &container) &&
         CAssetHelper::copyIAssetAccess(session, container, 1, source.access, &copy) &&
         CAsset::newObject(this, session, nullptr, copy, 1, &copied) && assets->add(copied) &&
         CAssetHelper::copySideCars(env, copy, 0, source.access, &sideCarCopies) &&
         appendAssets(this, session, sideCarCopies, assets);
}

int CItem::moveAsset(CAsset* destination, CStdPtrVector<CAsset*>* assets) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection) || !assets->clear()) return 0;
  Guard guard(m_lock);
  tItemAssetSource source;
  unsigned levels = 0;
  if (!guard.locked() || !resolveItemAsset(this, 0, 0, &source) || !mayTransferItemAsset(this, source.access) ||
      !source.reference->countLevels(&levels) || !hasModifyPermission() || !hasModifyAssetReferencePermission())
    return 0;
  CInterfacePtr<CCatalog> catalog;
  unsigned mode = 0;
  if (!collection->getCatalog(&catalog) || !catalog->getCentralAssetLocation(CXString(), &mode, nullptr)) return 0;
  if (mode == kCentralAssetLocationExclusive) return uerNoError(kMoveRefusedByExclusiveLocation);
  CXString setName;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IAssetAccess> container, moved;
  CStdPtrVector<IAssetAccess*> sideCars, sideCarCopies;
  CStdVector<CXString> sideCarTexts;
  if (!session->getAppEnv(CXString(), catalog, 0, 0, &setName, &env) ||
      !destination->checkConsistency(nullptr, &container) ||
      !CAssetHelper::getAllSideCars(env, source.access, &sideCars))
    return 0;
  if (sideCars.size() && levels > 1) nameSideCars(this, session, sideCars, &sideCarTexts);
  if (!CAssetHelper::createContainedAsset(session, container, source.access, 0, &moved)) return 0;
  // The move deletes the new asset when it fails; before it, nothing has.
  const int copiedSideCars = CAssetHelper::copySideCars(env, moved, 0, source.access, &sideCarCopies);
  if (!copiedSideCars) {
    CuerSilentScope silent;
    moved->deleteAsset();
  }
  if (!copiedSideCars || !CAssetHelper::moveIAssetAccess(session, moved, 0, source.access, nullptr)) {
    deleteIAssetAccesses(&sideCarCopies);
    return 0;
  }
  deleteOldSideCars(session, setName, sideCarTexts, sideCars);
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<CAssetReference> reference;
  if (!CAsset::newObject(this, session, this, moved, 1, &asset) || !assets->add(asset) ||
      !asset->newAssetReference(setName, &reference) || !setAssetReferenceValue(g_fidAssetReference, reference) ||
      !updateAssetReference() || !save(setName) || !appendAssets(this, session, sideCarCopies, assets))
    return 0;
  CuerSilentScope silent;
  logUsage(kAssetUsageMoved, nullptr);
  return 1;
}
