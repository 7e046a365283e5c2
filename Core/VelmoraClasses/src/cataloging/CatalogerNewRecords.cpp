// Building the new record of one asset on a cataloging thread
// (CCataloger.h): the copy into the catalog's collection folder, then the
// record filled by the filters, the stores, the categories, the metadata
// side files and the cataloger's own values, in that order.

#include <optional>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IVaultStoreAssetAccess.h"
#include "cataloging/CatalogerPreferences.h"
#include "cataloging/CatalogingTestHooks.h"
#include "cataloging/CatalogingStageTimes.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// A module that does not take part in a step answers "not implemented",
// which is no failure.
int answered(tResultCode result) { return succeeded(result) || result == kcomNotImplemented; }

int isSame(IAssetAccess* access, IAssetAccess* other) {
  int same = 0;
  return access && succeeded(access->isSameAsset(other, &same)) && same;
}

// Whether `access` already lies in `folder`: its container is the folder,
// or, for a vault asset, which lies in a folder of its own, the container's
// container. Errors are silenced: a top-level asset has no container.
int liesInFolder(IAssetAccess* access, IAssetAccess* folder) {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> container;
  if (!succeeded(access->getContainer(&container)) || !container) return 0;
  if (isSame(container, folder)) return 1;
  CInterfacePtr<IUnknown> vault;
  CInterfacePtr<IAssetAccess> outer;
  return succeeded(access->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault))) &&
         succeeded(container->getContainer(&outer)) && isSame(outer, folder);
}

// Deletes every access of `copies`, silently.
void deleteCopies(const CStdPtrVector<IAssetAccess*>& copies) {
  CuerSilentScope silent;
  for (unsigned i = 0; i < copies.size(); ++i) {
    CInterfacePtr<IAssetAccess> copy;
    if (copies.get(i, &copy)) copy->deleteAsset();
  }
}

}  // namespace

// What one new record is being built from, and the copies made for it.
struct CCataloger::CNewRecord {
  CCatalogEntry* entry;
  CItemCollection* collection;
  CInterfacePtr<CItem> item;
  CInterfacePtr<IAssetInformation> tag;
  // The asset as found, and the asset the record describes: the copy in
  // the collection folder when one was made.
  CInterfacePtr<IAssetAccess> original;
  CInterfacePtr<IAssetAccess> read;
  CXString contentID;
  CStdPtrVector<IAssetAccess*> copies;
};

int CCataloger::addAssetToCatalog(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                                  CAssetReference* reference, int virtualItemID, int containerVirtualItemID,
                                  const _GUID& relation, int containerWasCopied, CItem** item,
                                  CStdPtrVector<IAssetAccess*>* copies) {
  *item = nullptr;
  CNewRecord record{entry, collection, {}, {}, CInterfacePtr<IAssetAccess>(access), CInterfacePtr<IAssetAccess>(access),
                    {}, {}};
  int success = placeAsset(&record, reference, virtualItemID, containerVirtualItemID, containerWasCopied) &&
                fillNewRecord(&record) &&
                setXRefContainerAsset(collection, record.item, containerVirtualItemID, relation, CXString());
  if (success && !copies->addAll(record.copies)) success = 0;
  if (success) {
    *item = record.item.detach();
  } else {
    deleteCopies(record.copies);
  }
  if (getAbortCataloging(success, entry->catalog)) setAborted();
  return success;
}

// Steps up to the record's reference: the record and its tag, and the copy
// into the collection folder where one is due.
int CCataloger::placeAsset(CNewRecord* record, CAssetReference* reference, int virtualItemID,
                           int containerVirtualItemID, int containerWasCopied) {
  CCatalogEntry* const entry = record->entry;
  CInterfacePtr<IAssetAccess> folder;
  const int contained = containerVirtualItemID != -1;
  int copying = entry->collectionFolder && (!contained || entry->copySubAssets);
  if (copying && !entry->collectionFolder->checkConsistency(nullptr, &folder)) return 0;
  if (!record->collection->createItem(entry->permissionTemplateName, &record->item) ||
      !CCatalogerAssetTag::newObject(entry->assetHandlingSetName, entry->permissionTemplateName, entry->catalog,
                                     record->item, virtualItemID, kCatalogerAssetTagAdding, this, nullptr,
                                     IID_IAssetInformation, reinterpret_cast<void**>(&record->tag))) {
    return 0;
  }
  if (copying && liesInFolder(record->original, folder)) copying = 0;
  CInterfacePtr<IAssetAccess> copy;
  if (copying && !copyIntoFolder(folder, record->original, contained, &copy)) return 0;
  if (!copy) {
    CInterfacePtr<CAssetReference> made(reference);
    if (!made && !createAssetReferenceFromIAssetAccess(entry, record->original, 1, &made)) return 0;
    // Written to the item itself: the reference is the cataloger's, not any
    // module's, whatever the tag lets modules write.
    return record->item->setAssetReferenceValue(g_fidAssetReference, made) &&
           (!containerWasCopied || entry->deleteSources ||
            readOriginalCatalogingAssetInfo(entry, record->original, record->tag, &record->contentID));
  }
  CInterfacePtr<CAssetReference> copyReference;
  CStdPtrVector<IAssetAccess*> sideCarCopies;
  if (!record->copies.add(copy) || !createAssetReferenceFromIAssetAccess(entry, copy, 1, &copyReference) ||
      !record->item->setAssetReferenceValue(g_fidAssetReference, copyReference)) {
    return 0;
  }
  const int sideCarsCopied = CAssetHelper::copySideCars(entry->appEnv, copy, 0, record->original, &sideCarCopies);
  if (!record->copies.addAll(sideCarCopies) || !sideCarsCopied ||
      (!entry->deleteSources &&
       !readOriginalCatalogingAssetInfo(entry, record->original, record->tag, &record->contentID))) {
    return 0;
  }
  // A copy that is a file stands in for an original that is not one (an
  // asset inside a container, say) also where the original would be read.
  if (isFileAsset(copy) && !isFileAsset(record->original)) record->original = copy;
  record->read = copy;
  return 1;
}

// A new asset in `folder` made after `access`, filled from it; none in
// `copy` when a contained asset cannot be copied, which is then cataloged
// where it lies, without an error. A failed copy is deleted again.
int CCataloger::copyIntoFolder(IAssetAccess* folder, IAssetAccess* access, int contained, IAssetAccess** copy) {
  std::optional<CuerSilentScope> silent;
  if (contained) silent.emplace();
  CInterfacePtr<IAssetAccess> made;
  if (!CAssetHelper::createContainedAsset(m_session, folder, access, 0, &made)) return contained;
  const tResultCode result = made->copyFrom(access);
  if (!succeeded(result)) {
    made->deleteAsset();
    return contained || uerNoError(int(result));
  }
  *copy = made.detach();
  return 1;
}

// Steps after the record's reference: the filters, the stores, the
// original's categories, the caller's categories, the metadata side files
// and the cataloger's own values.
int CCataloger::fillNewRecord(CNewRecord* record) {
  CCatalogEntry* const entry = record->entry;
  IAssetStoreMgr* const stores = entry->appEnv ? static_cast<IAssetStoreMgr*>(entry->appEnv->assetStoreMgr) : nullptr;
  if (!stores) return uerNoError(kMissingMember);
  passCatalogingTestHook(kCatalogingReadHook, record->original);
  if (!readAssetInformation(entry, record->read, record->tag, nullptr)) return 0;
  if (!(m_flags & kCatalogingSkipFilters) && entry->appEnv->filterMgr) {
    CCatalogingStageScope stage(kCatalogingStageFilterRead);
    CInterfacePtr<IFilterMgr4> filters;
    if (succeeded(entry->appEnv->filterMgr->QueryInterface(IID_IFilterMgr4, reinterpret_cast<void**>(&filters))) &&
        !answered(filters->readAssetInformation(record->original, record->read, record->tag))) {
      return 0;
    }
  }
  {
    CCatalogingStageScope stage(kCatalogingStageStoreReads);
    if (!answered(stores->readAssetInformation(record->read, record->tag))) return 0;
  }
  if (record->read != record->original && catalogerPreferenceOn("AssignSourceCategoriesFromOriginal") &&
      !readOriginalCategories(record)) {
    return 0;
  }
  return applyUserAssignedCategories(record->item) && readMetadataSideFiles(record) &&
         postProcessAssetInformation(entry, record->collection, record->tag, record->item, 1, record->read,
                                     record->contentID);
}

// The categories of the original's location, read by the stores through a
// tag that takes nothing else.
int CCataloger::readOriginalCategories(CNewRecord* record) {
  CCatalogingStageScope stage(kCatalogingStageStoreReads);
  CCatalogEntry* const entry = record->entry;
  CStdSet<_GUID> categoriesOnly;
  CInterfacePtr<IAssetInformation> restricted;
  return categoriesOnly.add(g_fidCategories) &&
         CCatalogerAssetTag::newObject(entry->assetHandlingSetName, entry->permissionTemplateName, entry->catalog,
                                       record->item, -1, kCatalogerAssetTagAdding, this, &categoriesOnly,
                                       IID_IAssetInformation, reinterpret_cast<void**>(&restricted)) &&
         answered(entry->appEnv->assetStoreMgr->readAssetInformation(record->original, restricted));
}

// The metadata bridges read the side files of the asset; they know the
// catalog by its reference pack in stream byte order.
int CCataloger::readMetadataSideFiles(CNewRecord* record) {
  CCatalogingStageScope stage(kCatalogingStageStoreReads);
  CInterfacePtr<IPack> catalogReference;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  int recordID = -1;
  if (!record->entry->catalog->getCatalogReference(&catalogReference) || !succeeded(catalogReference->swap(1)) ||
      !succeeded(catalogReference->getSize(&size)) || !record->item->getID(nullptr, &recordID) ||
      !succeeded(catalogReference->getPtr(&bytes))) {
    return 0;
  }
  const tResultCode result = record->entry->appEnv->assetStoreMgr->readAssetInformationFromMetadata(
      record->read, const_cast<unsigned char*>(bytes), size, recordID, record->tag);
  catalogReference->releasePtr();
  return answered(result);
}
