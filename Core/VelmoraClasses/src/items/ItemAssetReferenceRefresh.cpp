// Refreshing an item after its asset reference changed (CItem.h): the
// asset moved, was renamed or was copied into the catalog's own asset
// location. The item lock is held throughout; the nested saves take it
// again.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The field's text, empty without a value.
int textOf(CItem* item, const _GUID& field, int has, CXString* text) {
  *text = CXString();
  return !has || item->getStringValue(field, text);
}

// A record name the user never changed follows the asset's name: one
// equal to the asset name, or none where there is no asset name either.
// Silent, and never fails the refresh.
void followAssetName(CItem* item, IAssetAccess* access) {
  CuerSilentScope silent;
  int hasAssetName = 0, hasRecordName = 0;
  CXString assetName, recordName, newName;
  if (item->hasValue(g_fidAssetName, &hasAssetName) && item->hasValue(g_fidRecordName, &hasRecordName) &&
      hasAssetName == hasRecordName && textOf(item, g_fidAssetName, hasAssetName, &assetName) &&
      textOf(item, g_fidRecordName, hasRecordName, &recordName) && assetName == recordName &&
      CAssetHelper::getIAssetAccessName(access, &newName))
    item->setStringValue(g_fidRecordName, newName);
}

}  // namespace

int CItem::updateAssetReference(const CXString& setName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  Guard guard(m_lock);
  CInterfacePtr<CAssetReference> stored, current;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetInformation> tag;
  CXString resolved;
  int hasCurrent = 0;
  if (!guard.locked() || !hasModifyAssetReferencePermission() ||
      !getAssetReferenceValues_locked(g_fidAssetReference, setName, &stored, &current) ||
      (current && !current->hasValue(&hasCurrent)))
    return 0;
  if (!hasCurrent) current = stored;
  if (!current) return uerNoError(kMissingMember);
  if (!collection->getLayout(&layout) || !collection->getCatalog(&catalog) ||
      !session->getAppEnv(setName, catalog, 0, 0, &resolved, &env) ||
      !current->getAsset(1, updGetProductHasUI(), &asset) || !asset->checkConsistency(nullptr, &access))
    return 0;
  followAssetName(this, access);
  int contains = 0, containedIn = 0;
  if (!CCatalogerAssetTag::newObject(setName, CXString(), catalog, this, -1,
                                     kCatalogerAssetTagUpdatingAssetReference, nullptr, nullptr, IID_IAssetInformation,
                                     reinterpret_cast<void**>(&tag)) ||
      !succeeded(env->assetStoreMgr->readAssetInformation(access, tag)) || !save(setName) ||
      !layout->hasFieldDefinition(g_fidContainedAssets, &contains) ||
      !layout->hasFieldDefinition(g_fidContainerAssets, &containedIn) ||
      (contains && containedIn &&
       (!updateContainedChildsAndParents_locked(this, 1, stored, current, nullptr) || !save(setName))))
    return 0;
  logUsage(kAssetUsageAssetReferenceUpdated, nullptr);
  return 1;
}

int CItem::updateAssetReference() {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CXString setName;
  return checkConsistency(&session, &collection) && collection->getCatalog(&catalog) &&
         session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) && updateAssetReference(setName);
}
