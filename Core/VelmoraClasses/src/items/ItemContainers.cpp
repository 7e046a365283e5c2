// Container links of items (CItem.h): the items reached through the
// Contains relation at any depth, the repair of the parts' asset
// references after a container's reference changed, and the stored and
// current asset reference of a field. The contained lists are values that
// clients write, so every walk remembers the items it has met: a cycle
// ends instead of recursing for ever.

#include "CItem.h"

#include <vector>

#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IRecord.h"
#include "uerErrors.h"

namespace {

// No item stands behind this ID in a reference list.
constexpr int kNoItemID = -1;

// The IDs that `item` lists under Contains in `field` (none when the value
// holds no such relation).
int containedIDs(CItem* item, const _GUID& field, CStdSet<int>* ids) {
  CInterfacePtr<CAssetXRefFieldValue> value;
  CStdSet<_GUID> relations;
  ids->clear();
  if (!item->getAssetXRefValue(field, &value) || !value->getRelations(&relations)) return 0;
  return !relations.contains(ID_AssetRelationContains) || value->getReferences(ID_AssetRelationContains, ids);
}

template <class Visit>
int eachID(const CStdSet<int>& ids, Visit visit) {
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!ids.iterator(&it)) return 0;
  while (it.next(&id)) {
    if (id != kNoItemID && !visit(id)) return 0;
  }
  return 1;
}

int hasField(CItemCollection* collection, const _GUID& field, int* known) {
  CInterfacePtr<CLayout> layout;
  return collection->getLayout(&layout) && layout->hasFieldDefinition(field, known);
}

// The bytes of the entry `id` of `record`.
int entryBytes(IRecord* record, u32 id, CStdArray<unsigned char>* bytes) {
  int size = 0;
  if (!succeeded(record->getBinary(id, nullptr, &size)) || !bytes->initialize(u32(size))) return 0;
  return !size || succeeded(record->getBinary(id, bytes->elements, &size));
}

}  // namespace

int CItem::newTableCollection(CItemCollection* collection, int all, CItemCollection** out) {
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  return collection->getCatalog(&catalog) && collection->getTableName(&table) &&
         catalog->newItemCollection(table, all, out);
}

int CItem::getAllContainedItemIDs(const _GUID& field, CStdSet<int>* ids) {
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(nullptr, &collection)) return 0;
  ids->clear();
  int known = 0;
  int has = 0;
  if (!hasField(collection, field, &known)) return 0;
  if (!known) return 1;
  if (!hasValue(field, &has)) return 0;
  if (!has) return 1;
  CInterfacePtr<CItemCollection> all;
  if (!newTableCollection(collection, 1, &all)) return 0;
  const int result = getAllContainedItemIDs(field, all, ids);
  all->close();
  return result;
}

// An item whose record is gone stays listed; its fetch error is silenced.
// The items still to follow wait on a list of the walk's own, so that a
// chain of any length never reaches the thread's stack.
int CItem::getAllContainedItemIDs(const _GUID& field, CItemCollection* collection, CStdSet<int>* ids) {
  int known = 0;
  if (!hasField(collection, field, &known)) return 0;
  if (!known) return 1;
  std::vector<CInterfacePtr<CItem>> toFollow{CInterfacePtr<CItem>(this)};
  while (!toFollow.empty()) {
    const CInterfacePtr<CItem> item = toFollow.back();
    toFollow.pop_back();
    CStdSet<int> contained, fresh;
    if (!containedIDs(item, field, &contained) ||
        !eachID(contained, [&](int id) -> int { return ids->contains(id) || fresh.add(id); }) || !ids->addAll(fresh))
      return 0;
    std::vector<int> order;
    if (!eachID(fresh, [&](int id) -> int {
          order.push_back(id);
          return 1;
        }))
      return 0;
    // Reversed, so that the parts are followed in the order of the set.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      CInterfacePtr<CItem> part;
      CuerSilentScope silent;
      if (collection->getItemByID(*it, &part)) toFollow.push_back(part);
    }
  }
  return 1;
}

int CItem::updateContainedChildsAndParents_locked(CItem* item, int updateContainers, CAssetReference* oldReference,
                                                  CAssetReference* newReference, CItemCollection* collection) {
  // Unlinking from containers compares both references.
  if (updateContainers && (!oldReference || !newReference)) return uerNoError(kBadArgument);
  CInterfacePtr<CItemCollection> parts(collection);
  if (!parts) {
    CInterfacePtr<CItemCollection> parent;
    if (!item->getParent(&parent) || !parent->clone(&parts) || !parts->findAll()) return 0;
  }
  CStdSet<int> visited;
  int itemID = kNoItemID;
  int result = item->getID(nullptr, &itemID) && visited.add(itemID) &&
               rewriteContainedParts(item, oldReference, newReference, parts, &visited);
  if (result && updateContainers) {
    unsigned oldLevels = 0;
    unsigned newLevels = 0;
    result = oldReference->countLevels(&oldLevels) && newReference->countLevels(&newLevels);
    // Only an asset that was inside a container and no longer is leaves its
    // containers.
    if (result && oldLevels > 1 && newLevels <= 1) result = unlinkFromContainers(item, parts);
  }
  if (!collection) parts->close();
  return result;
}

// A part whose reference cannot be read or rewritten keeps it, and its
// parts are still visited; a part that cannot be fetched is skipped with
// its error standing. Depth first, in the order of each contained list,
// with a list of the walk's own in place of the thread's stack.
int CItem::rewriteContainedParts(CItem* item, CAssetReference* oldReference, CAssetReference* newReference,
                                 CItemCollection* collection, CStdSet<int>* visited) {
  std::vector<int> toVisit;
  auto addContained = [&](CItem* container) -> int {
    CStdSet<int> contained;
    std::vector<int> order;
    if (!containedIDs(container, g_fidContainedAssets, &contained) || !eachID(contained, [&](int id) -> int {
          order.push_back(id);
          return 1;
        }))
      return 0;
    toVisit.insert(toVisit.end(), order.rbegin(), order.rend());
    return 1;
  };
  if (!addContained(item)) return 0;
  while (!toVisit.empty()) {
    const int id = toVisit.back();
    toVisit.pop_back();
    CInterfacePtr<CItem> part;
    CInterfacePtr<CAssetReference> reference;
    if (visited->contains(id)) continue;
    if (!visited->add(id)) return 0;
    if (!collection->getItemByID(id, &part)) continue;
    if (part->getAssetReferenceValue(g_fidAssetReference, &reference) &&
        reference->replaceHostAssetReference(oldReference, newReference) &&
        (!part->setAssetReferenceValue(g_fidAssetReference, reference) || !part->save()))
      return 0;
    if (!addContained(part)) return 0;
  }
  return 1;
}

int CItem::unlinkFromContainers(CItem* item, CItemCollection* collection) {
  CStdSet<int> containers;
  int itemID = kNoItemID;
  CInterfacePtr<CAssetXRefFieldValue> own;
  if (!item->getID(nullptr, &itemID) || !containedIDs(item, g_fidContainerAssets, &containers) ||
      !eachID(containers,
              [&](int id) -> int {
                CInterfacePtr<CItem> container;
                CInterfacePtr<CAssetXRefFieldValue> parts;
                if (!collection->getItemByID(id, &container)) return 1;
                return container->getAssetXRefValue(g_fidContainedAssets, &parts) &&
                       parts->removeReference(ID_AssetRelationContains, itemID) &&
                       container->setAssetXRefValue(g_fidContainedAssets, parts) && container->save();
              }) ||
      !item->getAssetXRefValue(g_fidContainerAssets, &own))
    return 0;
  return own->removeAllReferences(ID_AssetRelationContains) && item->setAssetXRefValue(g_fidContainerAssets, own);
}

// Without a pending entry the current reference is the stored one; an
// entry marked undefined is a cleared reference.
int CItem::getAssetReferenceValues_locked(const _GUID& field, const CXString& setName, CAssetReference** stored,
                                          CAssetReference** current) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  int known = 0;
  if (!checkConsistency(&session, &collection) || !collection->getCatalog(&catalog) ||
      !hasField(collection, field, &known))
    return 0;
  if (!known) return 1;
  u32 id = 0;
  int loaded = 0;
  if (!prepareFieldValue_locked(field) || !getFieldShortID_locked(field, &id) ||
      !succeeded(m_loaded->hasFieldEntry(id, &loaded)))
    return 0;
  if (stored) {
    CStdArray<unsigned char> bytes;
    if ((loaded && !entryBytes(m_loaded, id, &bytes)) ||
        !CAssetReference::newObject(session, catalog, bytes, setName, stored))
      return 0;
  }
  if (!current) return 1;
  int state = -1;
  if (m_pending && !entryState(m_pending, id, &state)) return 0;
  CStdArray<unsigned char> bytes;
  IRecord* holder = nullptr;
  if (state > 0) holder = m_pending;
  if (state < 0 && loaded) holder = m_loaded;
  return (!holder || entryBytes(holder, id, &bytes)) &&
         CAssetReference::newObject(session, catalog, bytes, setName, current);
}
