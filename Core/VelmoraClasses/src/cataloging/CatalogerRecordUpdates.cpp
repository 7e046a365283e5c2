// Refreshing one cataloged record from its asset (CCataloger.h), on a
// cataloging thread: whether the record is still up to date, the clearing
// of its linked fields and the reads through a new updating tag by the
// run's own fields, the filters, the stores and the metadata bridges.

#include "CAppEnv.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCataloger.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CUserContext.h"
#include "CAssetXRefFieldValue.h"
#include "FieldIdentifiers.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPack.h"
#include "ItemQueue.h"
#include "cataloging/CatalogingStageTimes.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Whether the record has a value in `field`, which its layout defines.
int hasDefinedValue(CLayout* layout, CItem* record, const _GUID& field, int* has) {
  int defined = 0;
  *has = 0;
  return layout->hasFieldDefinition(field, &defined) && (!defined || record->hasValue(field, has));
}

// An unreadable name cannot prove a rename, so it leaves the record as it
// is.
bool nameUnchanged(CLayout* layout, CItem* record, IAssetAccess* access) {
  CuerSilentScope silent;
  int has = 0;
  CXString stored, current;
  if (!hasDefinedValue(layout, record, g_fidAssetName, &has) || !has ||
      !record->getStringValue(g_fidAssetName, &stored) || !getAssetName(access, nullptr, &current)) {
    return true;
  }
  return stored.compareTo(current, kStringCompareExact) == 0;
}

// The references a filter reported go with the refresh; the links to
// containers and contained assets are the run's own and stay.
int clearLinkedValue(CItem* record, const _GUID& field) {
  if (field != g_fidContainedAssets && field != g_fidContainerAssets) return record->clearValue(field);
  CInterfacePtr<CAssetXRefFieldValue> links;
  return record->getAssetXRefValue(field, &links) && links->removeAllReferences(ID_AssetRelationReferences) &&
         record->setAssetXRefValue(field, links);
}

int readThroughFilters(CAppEnv* appEnv, IAssetAccess* access, IAssetAccess* secondAccess, IAssetInformation* tag) {
  CCatalogingStageScope stage(kCatalogingStageFilterRead);
  if (!appEnv->filterMgr) return uerNoError(kMissingMember);
  CInterfacePtr<IFilterMgr4> withSecond;
  if (secondAccess &&
      !comFailed(appEnv->filterMgr->QueryInterface(IID_IFilterMgr4, reinterpret_cast<void**>(&withSecond))) &&
      withSecond) {
    return !comFailed(withSecond->readAssetInformation(secondAccess, access, tag));
  }
  return !comFailed(appEnv->filterMgr->readAssetInformation(access, tag));
}

// The bridges are told the record by its catalog's reference, in stream
// byte order, and its ID.
int readThroughStores(CCatalogEntry* entry, IAssetAccess* access, CItem* record, IAssetInformation* tag) {
  CCatalogingStageScope stage(kCatalogingStageStoreReads);
  IAssetStoreMgr* const stores = entry->appEnv->assetStoreMgr;
  CInterfacePtr<IPack> catalogReference;
  int recordID = -1;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (!stores) return uerNoError(kMissingMember);
  if (comFailed(stores->readAssetInformation(access, tag)) || !record->getID(nullptr, &recordID) ||
      !entry->catalog->getCatalogReference(&catalogReference) || !succeeded(catalogReference->swap(1)) ||
      !succeeded(catalogReference->getSize(&size)) || !succeeded(catalogReference->getPtr(&bytes))) {
    return 0;
  }
  const int read = !comFailed(stores->readAssetInformationFromMetadata(access, const_cast<unsigned char*>(bytes), size,
                                                                       recordID, tag));
  catalogReference->releasePtr();
  return read;
}

}  // namespace

int CCataloger::updateSingleQueueAsset(CItemCollection* collection, IAssetAccess* access, IAssetAccess* secondAccess,
                                       CItem* record) {
  CCatalogEntry entry;
  CAssetBaseInfo info;
  if (!getCatalogEntryFromCollection(collection, &entry) ||
      (!(m_flags & kCatalogingForce) && !getAssetBaseInfo(&entry, access, &info))) {
    return 0;
  }
  const bool subAssets = (m_flags & kCatalogingIncludeContained) != 0;
  int containerID = -1;
  if (updateAssetInCatalog(&entry, collection, record, access, secondAccess, nullptr, subAssets, info.modificationID,
                           nullptr, -1)) {
    CInterfacePtr<CItemContainer> container;
    if (!m_axrManager.createVirtualItemID(&containerID) ||
        !CItemContainer::newObject(record, containerID, ID_AssetRelationContains, kAssetProcessingUpdated, access,
                                   CStdPtrVector<IAssetAccess*>(), &container) ||
        !m_itemQueue.addItem(container)) {
      return 0;
    }
  } else if (!record->getID(nullptr, &containerID)) {
    return 0;
  }
  return !subAssets || addSubAssetsToWorkQueue(entry.appEnv, access, containerID, 0, entry.catalogID, collection);
}

int CCataloger::updateAssetInCatalog(CCatalogEntry* entry, CItemCollection* collection, CItem* record,
                                     IAssetAccess* access, IAssetAccess* secondAccess, CAssetReference* reference,
                                     bool subAssetsWanted, const CXString& modificationID, int* upToDate,
                                     int containerVirtualID) {
  int current = 0;
  if (!checkAssetIsUpToDate(record, access, modificationID, &current)) return 0;
  const int categorized = applyUserAssignedCategories(record);
  int done = 0;
  if (current) {
    done = categorized && setXRefContainerAsset(collection, record, containerVirtualID, ID_AssetRelationContains,
                                                CXString());
  } else {
    clearLinkedFields(collection, record);
    done = categorized && (!subAssetsWanted || m_axrManager.buildReferencedItemList(record)) &&
           rereadRecord(entry, collection, record, access, secondAccess, reference) &&
           setXRefContainerAsset(collection, record, containerVirtualID, ID_AssetRelationContains, CXString());
    int canceled = 0;
    if (!done && hasUserCanceled(&canceled) && !canceled) {
      CXString name;
      {
        CuerSilentScope silent;
        getAssetName(access, record, &name);
      }
      uerCollectLastError(&name);
    }
  }
  if (done && upToDate) *upToDate = current;
  if (getAbortCataloging(done, entry->catalog)) setAborted();
  return done;
}

int CCataloger::checkAssetIsUpToDate(CItem* record, IAssetAccess* access, const CXString& modificationID,
                                     int* upToDate) {
  *upToDate = 0;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  int has = 0;
  if (!record->getParent(&collection) || !collection->getLayout(&layout) ||
      !hasDefinedValue(layout, record, g_fidAssetModificationID, &has)) {
    return 0;
  }
  if ((m_flags & kCatalogingForce) || !has) return 1;
  CXString stored;
  if (!record->getStringValue(g_fidAssetModificationID, &stored)) return 0;
  if (stored.compareTo(modificationID, kStringCompareExact) != 0) return 1;
  *upToDate = nameUnchanged(layout, record, access) ? 1 : 0;
  return 1;
}

// Clearing is best effort: a field that refuses keeps its value and the
// reads that follow still refresh what they write.
int CCataloger::clearLinkedFields(CItemCollection* collection, CItem* record) {
  CuerSilentScope silent;
  CInterfacePtr<CLayout> layout;
  CStdSet<_GUID> fields;
  if (!collection->getLayout(&layout) || !layout->getFieldUIDs(0, &fields)) return 0;
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  fields.iterator(&it);
  while (it.next(&field)) {
    if (!m_fieldsToUpdate.isEmpty() && !m_fieldsToUpdate.contains(field)) continue;
    CInterfacePtr<CFieldDefinition> definition;
    int linked = 0;
    if (!layout->getFieldDefinition(field, &definition) ||
        !definition->getFieldLinkingModeForUpdating(&linked, nullptr, nullptr)) {
      return 0;
    }
    if (linked && !clearLinkedValue(record, field)) return 0;
  }
  return 1;
}

int CCataloger::rereadRecord(CCatalogEntry* entry, CItemCollection* collection, CItem* record, IAssetAccess* access,
                             IAssetAccess* secondAccess, CAssetReference* reference) {
  CInterfacePtr<IAssetInformation> tag;
  CInterfacePtr<CAssetReference> made;
  if (!entry->appEnv) return uerNoError(kMissingMember);
  if (!CCatalogerAssetTag::newObject(entry->assetHandlingSetName, entry->permissionTemplateName, entry->catalog,
                                     record, -1, kCatalogerAssetTagUpdating, this,
                                     m_fieldsToUpdate.isEmpty() ? nullptr : &m_fieldsToUpdate, IID_IAssetInformation,
                                     reinterpret_cast<void**>(&tag))) {
    return 0;
  }
  if (!reference) {
    if (!createAssetReferenceFromIAssetAccess(entry, access, 1, &made)) return 0;
    reference = made;
  }
  // Without the right to move a record to another asset, the record keeps
  // the reference it has; its metadata is still refreshed.
  if (CUserContext::hasPermission(record, CXString("$ModifyItemAssetReference"), kHasPermissionSilent, __FILE__,
                                  __LINE__) &&
      !record->setAssetReferenceValue(g_fidAssetReference, reference)) {
    return 0;
  }
  return readAssetInformation(entry, access, tag, record) &&
         ((m_flags & kCatalogingSkipFilters) || readThroughFilters(entry->appEnv, access, secondAccess, tag)) &&
         readThroughStores(entry, access, record, tag) &&
         postProcessAssetInformation(entry, collection, tag, record, 0, access, CXString());
}
