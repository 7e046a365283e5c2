// Deleting items (CItem.h): the record goes through the collection's table,
// optionally after the asset and its side-car files, otherwise after the
// record's reference in the asset's metadata; then the items that listed the
// deleted one as part or container drop it from their lists.

#include "CItem.h"

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kUnsavedItemID = -1;

}  // namespace

int CItem::deleteItem() { return deleteItem(0); }

// The item object keeps its ID and values after the record is gone.
int CItem::deleteItem(int deleteAsset) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  int32 itemID = kUnsavedItemID;
  {
    Guard guard(m_lock);
    itemID = m_itemID;
  }
  if (itemID == kUnsavedItemID) return uerNoError(kItemNotSaved);
  CXString setName;
  CInterfacePtr<CAssetXRefFieldValue> containers, contained;
  {
    Guard guard(m_lock);
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<CAppEnv> appEnv;
    if (!guard.locked() || !hasDeletePermission() || !collection->getCatalog(&catalog) ||
        !session->getAppEnv(CXString(), catalog, 0, 0, &setName, &appEnv) ||
        (deleteAsset && !deleteAsset_locked(appEnv)) ||
        !getAssetXRefValues_locked(g_fidContainerAssets, &containers, nullptr) ||
        !getAssetXRefValues_locked(g_fidContainedAssets, &contained, nullptr) ||
        (!deleteAsset && !removeMetadata_locked()))
      return 0;
  }
  return collection->deleteItem(itemID) && unlinkDeletedItem(setName, collection, itemID, containers, contained);
}

// An item without an asset reference has no asset to delete; side-car
// files deleted before a failure stay deleted.
int CItem::deleteAsset_locked(CAppEnv* appEnv) {
  int has = 0;
  if (!hasValue(g_fidAssetReference, &has)) return 0;
  if (!has) return 1;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> access;
  return hasDeleteAssetPermission() && getAssetReferenceValue(g_fidAssetReference, &reference) &&
         reference->getAsset(0, 0, 0, &asset) && asset->checkConsistency(nullptr, &access) &&
         CAssetHelper::deleteSideCars(appEnv, access) && asset->deleteAsset();
}

int CItem::unlinkDeletedItem(const CXString& setName, CItemCollection* collection, int itemID,
                             CAssetXRefFieldValue* containers, CAssetXRefFieldValue* contained) {
  int linksContainers = 0;
  int linksParts = 0;
  if (!containers->hasValue(&linksContainers) || !contained->hasValue(&linksParts)) return 0;
  if (!linksContainers && !linksParts) return 1;
  CInterfacePtr<CAssetXRefFieldValue> none;
  CInterfacePtr<CItemCollection> links;
  CStdSet<_GUID> wanted;
  if (!CAssetXRefFieldValue::newObject(&none) || !newTableCollection(collection, 0, &links) ||
      !wanted.add(g_fidContainerAssets) || !wanted.add(g_fidContainedAssets) || !links->updateWantedFields(wanted))
    return 0;
  const int result =
      updateAssetXRefs(setName, links, itemID, CXString(), contained, none, g_fidContainerAssets) &&
      updateAssetXRefs(setName, links, itemID, CXString(), containers, none, g_fidContainedAssets);
  links->close();
  return result;
}

// Single deletions run silently and their failures are not reported; an ID
// without an item ends the run.
int CItem::deleteItems(const CStdSet<int>& ids) {
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(nullptr, &collection)) return 0;
  if (ids.isEmpty()) return 1;
  CInterfacePtr<CItemCollection> all;
  if (!newTableCollection(collection, 1, &all)) return 0;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  int result = 1;
  while (result && it.next(&id)) {
    CInterfacePtr<CItem> item;
    result = all->getItemByID(id, &item);
    if (!result) break;
    CuerSilentScope silent;
    item->deleteItem();
  }
  all->close();
  return result;
}
