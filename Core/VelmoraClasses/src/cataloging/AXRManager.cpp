// Virtual item IDs and the contained-asset links of a cataloging run
// (AXRManager.h).

#include "AXRManager.h"

#include <new>

#include "CAssetXRefFieldValue.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The item's text in `field` when it holds one; empty otherwise.
int textIfSet(CItem* item, const _GUID& field, CXString* text) {
  int has = 0;
  if (!item->hasValue(field, &has)) return 0;
  return !has || item->getStringValue(field, text);
}

int hasContainedAssetsField(CItemCollection* collection, int* has) {
  CInterfacePtr<CLayout> layout;
  return collection->getLayout(&layout) && layout->hasFieldDefinition(g_fidContainedAssets, has);
}

}  // namespace

CAXRManager::~CAXRManager() {
  CStdMap<int, CStdSet<int>*>::CIterator it;
  int containerID = 0;
  CStdSet<int>* records = nullptr;
  if (m_referencedItems.iterator(&it))
    while (it.next(&containerID, &records)) delete records;
}

void CAXRManager::forget_locked(int containerID) {
  CStdSet<int>* records = nullptr;
  if (m_referencedItems.remove(containerID, &records)) delete records;
}

int CAXRManager::createVirtualItemID(int* id) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CMapValue value;
  value.recordID = m_nextVirtualItemID;
  if (!m_mappedItems.put(value.recordID, value)) return 0;
  *id = m_nextVirtualItemID--;
  return 1;
}

int CAXRManager::deleteVirtualItemID(int id) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_mappedItems.remove(id, nullptr);
  return 1;
}

int CAXRManager::hasMapping(int id, int* has) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *has = m_mappedItems.contains(id);
  return 1;
}

int CAXRManager::getMappedItemInfo(int id, int* recordID, CXString* name, CAssetReference** reference) {
  if (reference) *reference = nullptr;
  CMapValue value;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !m_mappedItems.get(id, &value)) return 0;
  }
  if (recordID) *recordID = value.recordID;
  if (name) *name = value.name;
  if (!reference || !value.referenceLevels) return 1;
  return CAssetReference::newObject(value.session, value.referenceLevels, CXString(), reference);
}

int CAXRManager::setHostsNoAssets(int id) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CMapValue value;
  if (!m_mappedItems.get(id, &value)) return 1;
  value.hostsAssets = false;
  value.referenceLevels = nullptr;
  value.session = nullptr;
  return m_mappedItems.put(id, value);
}

int CAXRManager::setMappedItem(int id, CItem* item) {
  CMapValue value;
  {
    Guard guard(m_lock);
    CMapValue before;
    if (!guard.locked()) return 0;
    if (m_mappedItems.get(id, &before)) value.hostsAssets = before.hostsAssets;
  }
  if (!item->getID(nullptr, &value.recordID) || !textIfSet(item, g_fidAssetName, &value.name)) return 0;
  if (value.name.isEmpty() && !textIfSet(item, g_fidRecordName, &value.name)) return 0;
  int has = 0;
  if (value.hostsAssets && !item->hasValue(g_fidAssetReference, &has)) return 0;
  if (has) {
    CInterfacePtr<CAssetReference> reference;
    int holdsValue = 0;
    if (!item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference->hasValue(&holdsValue) ||
        (holdsValue &&
         (!reference->getVelmoraSession(&value.session) || !reference->getAsPack(&value.referenceLevels)))) {
      return 0;
    }
  }
  Guard guard(m_lock);
  return guard.locked() && m_mappedItems.put(id, value);
}

int CAXRManager::buildReferencedItemList(CItem* container) {
  CInterfacePtr<CItemCollection> collection;
  int hasField = 0;
  if (!container->getParent(&collection) || !hasContainedAssetsField(collection, &hasField)) return 0;
  if (!hasField) return 1;
  CInterfacePtr<CAssetXRefFieldValue> contained;
  CStdSet<int> records;
  int containerID = -1;
  if (!container->getAssetXRefValue(g_fidContainedAssets, &contained) ||
      !contained->getReferences(ID_AssetRelationContains, &records) || !container->getID(nullptr, &containerID)) {
    return 0;
  }
  if (records.isEmpty()) return 1;
  CStdSet<int>* const remembered = new (std::nothrow) CStdSet<int>(records);
  if (!remembered) return uerNoError(kOutOfMemory);
  Guard guard(m_lock);
  if (!guard.locked()) {
    delete remembered;
    return 0;
  }
  forget_locked(containerID);
  if (m_referencedItems.put(containerID, remembered)) return 1;
  delete remembered;
  return 0;
}

int CAXRManager::removeReferencedItem(int containerID, int itemID) {
  if (itemID == -1) return 1;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdSet<int>* records = nullptr;
  if (!m_referencedItems.get(containerID, &records) || !records->remove(itemID)) return 1;
  if (records->isEmpty()) forget_locked(containerID);
  return 1;
}

int CAXRManager::unlinkRecords(CItemCollection* collection, int containerID, const CStdSet<int>& records,
                               const CXString& assetHandlingSet) {
  int position = 0;
  int valid = 0;
  if (!collection->addItemByID(containerID, &position, &valid)) return 0;
  if (!valid) return 1;
  CInterfacePtr<CItem> container;
  CInterfacePtr<CAssetXRefFieldValue> contained;
  int has = 0;
  if (!collection->getItemByID(containerID, &container) ||
      !container->getAssetXRefValue(g_fidContainedAssets, &contained) || !contained->hasValue(&has)) {
    return 0;
  }
  if (!has) return 1;
  CStdSet<int>::CIterator it;
  int record = 0;
  if (!records.iterator(&it)) return 0;
  while (it.next(&record))
    if (!contained->removeReference(ID_AssetRelationContains, record)) return 0;
  return container->setAssetXRefValue(g_fidContainedAssets, contained) && container->save(assetHandlingSet);
}

int CAXRManager::removeNoLongerContainedItems(CItemCollection* collection, const CXString& assetHandlingSet) {
  int hasField = 0;
  if (!hasContainedAssetsField(collection, &hasField)) return 0;
  if (!hasField) return 1;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  CStdMap<int, CStdSet<int>*>::CIterator it;
  int containerID = 0;
  CStdSet<int>* records = nullptr;
  if (!m_referencedItems.iterator(&it)) return 0;
  while (it.next(&containerID, &records))
    if (!unlinkRecords(collection, containerID, *records, assetHandlingSet)) return 0;
  return 1;
}
