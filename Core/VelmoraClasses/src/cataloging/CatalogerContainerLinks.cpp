// The container links of records stored by a run (CCataloger.h): links
// that still name a virtual item ID become links to the stored record, a
// duplicate takes over the links of the record that it replaces, and
// referenced assets get their links to the records that reference them.

#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CCthLockGuard.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "session/ClassLibraryErrors.h"
#include "cataloging/QueuedItem.h"
#include "uerErrors.h"

namespace {

// The record names the link from another record to `containerID` carries:
// that of the container record, or none when it cannot be read.
CXString containerName(CItemCollection* collection, int containerID) {
  CuerSilentScope silent;
  CInterfacePtr<CItem> container;
  CXString name;
  int position = 0, valid = 0;
  if (collection->addItemByID(containerID, &position, &valid) && collection->getItemByID(containerID, &container)) {
    getAssetName(nullptr, container, &name);
  }
  return name;
}

}  // namespace

int CCataloger::setXRefContainerAsset(CItemCollection* collection, CItem* item, int containerID, const _GUID& relation,
                                      const CXString& name) {
  if (containerID == -1) return 1;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CAssetXRefFieldValue> links;
  int has = 0;
  if (!collection->getLayout(&layout) || !layout->hasFieldDefinition(g_fidContainerAssets, &has) || !has ||
      !item->getAssetXRefValue(g_fidContainerAssets, &links)) {
    return 1;
  }
  const CXString linkName = name.isEmpty() && containerID >= 0 ? containerName(collection, containerID) : name;
  if (links->addReference(relation, containerID, linkName)) item->setAssetXRefValue(g_fidContainerAssets, links);
  return 1;
}

bool CCataloger::linksAwaitBatch(const CQueuedItem& queued) {
  CuerSilentScope silent;
  CInterfacePtr<CAssetXRefFieldValue> links;
  CStdSet<int> linked;
  CStdSet<int>::CIterator it;
  // Unread links are resolved after the batch, as they always were.
  if (!queued.item->getAssetXRefValue(g_fidContainerAssets, &links) ||
      !links->getReferences(queued.relation, &linked) || !linked.iterator(&it)) {
    return true;
  }
  int id = 0;
  while (it.next(&id)) {
    int recordID = -1;
    // Below -1: a virtual item ID, which maps to itself until its record
    // is stored; one without a mapping is resolved after the batch.
    if (id < -1 && (!m_axrManager.getMappedItemInfo(id, &recordID, nullptr, nullptr) || recordID < 0)) return true;
  }
  return false;
}

// Replaces the virtual IDs among the record's links under its relation by
// what they stand for now: the stored container (unless the asset was
// copied out of it), nothing for a container never stored, and for one
// whose virtual ID was deleted the record itself counts as ignored.
int CCataloger::resolveContainerLinks(CQueuedItem* queued) {
  CInterfacePtr<CAssetXRefFieldValue> links;
  CStdSet<int> linked;
  if (!queued->item->getAssetXRefValue(g_fidContainerAssets, &links) ||
      !links->getReferences(queued->relation, &linked)) {
    return 0;
  }
  if (linked.isEmpty()) return 1;
  int copied = 0;
  CInterfacePtr<CAssetReference> host;
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!queued->container->wasAssetCopied(&copied) || !linked.iterator(&it)) return 0;
  while (it.next(&id)) {
    if (id >= 0) {
      if (!m_axrManager.removeReferencedItem(id, queued->recordID)) return 0;
      continue;
    }
    if (!links->removeReference(queued->relation, id)) return 0;
    if (id == -1) continue;
    int mapped = 0;
    if (!m_axrManager.hasMapping(id, &mapped)) return 0;
    if (!mapped) {
      queued->method = kAssetProcessingIgnored;
      queued->ignoreReason = ignoreReason(kIgnoredContainerMissing, 0);
      if (!m_axrManager.deleteVirtualItemID(queued->virtualItemID)) return 0;
      continue;
    }
    int containerID = id;
    CXString name;
    CInterfacePtr<CAssetReference> reference;
    if (!m_axrManager.getMappedItemInfo(id, &containerID, &name, &reference) ||
        !m_axrManager.removeReferencedItem(containerID, queued->recordID)) {
      return 0;
    }
    if (!host) host = reference;
    if (!copied && !linked.contains(containerID) && !links->addReference(queued->relation, containerID, name)) return 0;
  }
  if (host && !copied && queued->relation == ID_AssetRelationContains && !rehostAssetReference(queued, host)) return 0;
  if (!queued->item->setAssetXRefValue(g_fidContainerAssets, links)) return 0;
  return queued->method != kAssetProcessingIgnored || queued->item->save(queued->entry.assetHandlingSetName);
}

// A contained asset's reference was made while its container had no
// record; it now lies inside the container's stored reference.
int CCataloger::rehostAssetReference(CQueuedItem* queued, CAssetReference* host) {
  CInterfacePtr<CAssetReference> own;
  return queued->item->getAssetReferenceValue(g_fidAssetReference, queued->entry.assetHandlingSetName, &own) &&
         own->replaceHostAssetReferenceParts(host) && queued->item->setAssetReferenceValue(g_fidAssetReference, own);
}

// The duplicate that stands for a record not stored gets the containers
// that record was found in, and is saved when it got any.
int CCataloger::giveDuplicateTheLinks(CQueuedItem* queued) {
  if (!queued->hasLinks || !queued->duplicate) return 1;
  CInterfacePtr<CAssetXRefFieldValue> links, theirs;
  CStdSet<int> containers;
  CStdMap<int, CXString> names;
  CStdSet<int>::CIterator it;
  if (!queued->item->getAssetXRefValue(g_fidContainerAssets, &links) ||
      !links->getReferences(ID_AssetRelationContains, &containers) ||
      !links->getReferencedItemNames(containers, &names) ||
      !queued->duplicate->getAssetXRefValue(g_fidContainerAssets, &theirs) || !containers.iterator(&it)) {
    return 0;
  }
  int added = 0, id = 0;
  while (it.next(&id)) {
    int has = 0;
    CXString name;
    if (!theirs->containsReference(ID_AssetRelationContains, id, &has)) return 0;
    if (has) continue;
    names.get(id, &name);
    if (!theirs->addReference(ID_AssetRelationContains, id, name)) return 0;
    added = 1;
  }
  return !added || (queued->duplicate->setAssetXRefValue(g_fidContainerAssets, theirs) &&
                    queued->duplicate->save(queued->entry.assetHandlingSetName));
}

// The assets that filters reported as referenced while this level was
// read: those already cataloged link to the referencing record, the others
// are cataloged at the next level, which links them when it stores them.
int CCataloger::catalogReferencedAssets(unsigned depth, CStdPtrSet<IAssetAccess*>* copied) {
  int aborted = 0;
  CStdVector<CReferencedAssetEntry> batch;
  {
    CCthLockGuard<CCthSimpleLock> guard(m_referencedAssetsLock);
    if (!guard.locked() || !batch.addAll(m_referencedAssets, 0, m_referencedAssets.size()) || !m_referencedAssets.clear()) return 0;
  }
  if (!m_abortState.hasAborted(&aborted)) return 0;
  if (aborted || batch.isEmpty()) return 1;
  for (unsigned i = 0; i < batch.size(); ++i) {
    CReferencedAssetEntry entry;
    if (!batch.get(i, &entry) || !linkReferencedAsset(entry)) return 0;
  }
  return processItems(depth + 1, copied);
}

int CCataloger::linkReferencedAsset(const CReferencedAssetEntry& referenced) {
  CCatalogEntry entry;
  CStdSet<int> found;
  if (!(m_entries.get(referenced.catalogID(), &entry) || uerNoError(kMissingMember)) ||
      !findAssetInCatalog(&entry, entry.collection, referenced.access(), nullptr, &found, nullptr)) {
    return 0;
  }
  if (found.isEmpty()) {
    return m_workManager.addAsset(referenced.access(), referenced.referencingRecordID(), ID_AssetRelationReferences, 0,
                                  referenced.catalogID());
  }
  int referencingID = referenced.referencingRecordID();
  CXString name;
  int mapped = 0;
  if (!m_axrManager.hasMapping(referencingID, &mapped) ||
      (mapped && !m_axrManager.getMappedItemInfo(referencingID, &referencingID, &name, nullptr))) {
    return 0;
  }
  // A referencing record that was never stored has nothing to link to.
  if (referencingID < 0) return 1;
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!found.iterator(&it)) return 0;
  while (it.next(&id)) {
    CInterfacePtr<CItem> record;
    int position = 0, valid = 0;
    if (!entry.collection->addItemByID(id, &position, &valid) || !entry.collection->getItemByID(id, &record) ||
        !setXRefContainerAsset(entry.collection, record, referencingID, ID_AssetRelationReferences, name)) {
      return 0;
    }
    CuerSilentScope silent;
    record->save(entry.assetHandlingSetName);
  }
  return 1;
}
