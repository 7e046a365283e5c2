// Asset cross-references of items (CItem.h): the lists of a cross-reference
// field as loaded and as pending, and the upkeep that keeps the reverse
// field of every linked item in line.

#include "CItem.h"

#include "CAssetXRefFieldValue.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "session/ComponentResult.h"
#include "IRecord.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The list that the entry `id` of `record` holds.
int listOf(IRecord* record, u32 id, CAssetXRefFieldValue** list) {
  // Read in two calls: the first, without a buffer, yields only the size, the second fills the
  // array. An entry of size 0 skips the second call and makes its list from an empty array.
  int size = 0;
  CStdArray<unsigned char> bytes;
  if (!succeeded(record->getBinary(id, nullptr, &size)) || !bytes.initialize(u32(size)) ||
      (size && !succeeded(record->getBinary(id, bytes.elements, &size))))
    return 0;
  return CAssetXRefFieldValue::newObject(bytes, list);
}

// Hands out `made`, or an empty list when nothing was made.
int handOut(CAssetXRefFieldValue* made, CAssetXRefFieldValue** out) {
  if (!out) return 1;
  // A caller that asked for a list gets an object on success, never null. For an existing one,
  // AddRef gives the caller a reference of its own beside the one `made` is held by.
  if (!made) return CAssetXRefFieldValue::newObject(out);
  (*out = made)->AddRef();
  return 1;
}

// Walks every (relation, item ID) of `list` that `other` lacks.
template <class Visit>
int eachReferenceMissingFrom(CAssetXRefFieldValue* list, CAssetXRefFieldValue* other, Visit visit) {
  // With 1 and 2 under a relation in `list` and 2 and 3 in `other`, only 1 is visited. A visit
  // that returns 0 ends the walk and fails it.
  CStdSet<_GUID> relations;
  CStdSet<_GUID>::CIterator relationIt;
  _GUID relation = {};
  if (!list->getRelations(&relations) || !relations.iterator(&relationIt)) return 0;
  while (relationIt.next(&relation)) {
    CStdSet<int> ids;
    CStdSet<int>::CIterator idIt;
    int id = 0;
    if (!list->getReferences(relation, &ids) || !ids.iterator(&idIt)) return 0;
    while (idIt.next(&id)) {
      int contained = 0;
      if (!other->containsReference(relation, id, &contained)) return 0;
      if (!contained && !visit(relation, id)) return 0;
    }
  }
  return 1;
}

}  // namespace

int CItem::getAssetXRefValue(const _GUID& field, CAssetXRefFieldValue** value) {
  CStdArray<unsigned char> bytes;
  int has = 0;
  // A field without a value is no failure: the array stays empty and the list is made from that.
  if (!hasValue(field, &has) || (has && !getBinaryValue(field, &bytes))) return 0;
  return CAssetXRefFieldValue::newObject(bytes, value);
}

int CItem::setAssetXRefValue(const _GUID& field, CAssetXRefFieldValue* value) {
  int has = 0;
  CStdArray<unsigned char> bytes;
  if (!value->getCoreValue(&has, &bytes)) return 0;
  // A list that reports no core value clears the field instead of storing an empty binary.
  return has ? setBinaryValue(field, bytes.elements, bytes.count) : clearValue(field);
}

// `stored` comes from the loaded record, `current` from the pending one where that has an entry.
// Either may be null when not wanted. Takes no lock itself.
int CItem::getAssetXRefValues_locked(const _GUID& field, CAssetXRefFieldValue** stored,
                                     CAssetXRefFieldValue** current) {
  if (stored) *stored = nullptr;
  if (current) *current = nullptr;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  int known = 0;
  // A field the layout lacks is not an error: `known` stays 0 and both sides come out as empty
  // lists.
  if (!checkConsistency(nullptr, &collection) || !collection->getLayout(&layout) ||
      !layout->hasFieldDefinition(field, &known))
    return 0;
  CInterfacePtr<CAssetXRefFieldValue> storedList, currentList;
  if (known) {
    u32 id = 0;
    int loaded = 0;
    int pending = 0;
    int undefined = 0;
    // The field is prepared before the records are asked for its entry. Without a pending record,
    // `pending` and `undefined` stay 0, so the current side falls back to the loaded entry.
    if (!prepareFieldValue_locked(field) || !getFieldShortID_locked(field, &id) ||
        !succeeded(m_loaded->hasFieldEntry(id, &loaded)) ||
        (m_pending && (!succeeded(m_pending->hasFieldEntry(id, &pending)) ||
                       !succeeded(m_pending->isEntryUndefined(id, &undefined)))))
      return 0;
    if (stored && loaded && !listOf(m_loaded, id, &storedList)) return 0;
    // An entry marked undefined in the pending record hides the loaded one: `stored` then still
    // shows the old links while `current` is empty.
    if (current && !undefined && (pending || loaded) && !listOf(pending ? m_pending : m_loaded, id, &currentList))
      return 0;
  }
  // On failure the stored side may already be handed out; the caller
  // releases what it received.
  return handOut(storedList, stored) && handOut(currentList, current);
}

int CItem::relinkReverse(const CXString& setName, CItemCollection* collection, int other, const _GUID& reverse,
                         const CStdVector<tReverseLinkChange>& changes) {
  int valid = 0;
  CInterfacePtr<CItem> item;
  CInterfacePtr<CAssetXRefFieldValue> list;
  if (!collection->addItemByID(other, nullptr, &valid)) return 0;
  // An ID that is not valid counts as done, so one such link does not fail the whole update.
  if (!valid) return 1;
  if (!collection->getItemByID(other, &item) || !item->getAssetXRefValue(reverse, &list)) return 0;
  CStdVector<tReverseLinkChange>::CIterator it;
  tReverseLinkChange change;
  if (!changes.iterator(&it)) return 0;
  while (it.next(&change)) {
    // The changes gather in `list` and reach the item only below, so a failure here leaves its
    // reverse field as it was.
    if (!(change.add ? list->addReference(change.relation, change.itemID, change.name)
                     : list->removeReference(change.relation, change.itemID)))
      return 0;
  }
  return item->setAssetXRefValue(reverse, list) && item->save(setName, true, collection);
}

int CItem::eachReverseLinkChange(int itemID, const CXString& name, CAssetXRefFieldValue* old,
                                 CAssetXRefFieldValue* current,
                                 const std::function<int(int other, const tReverseLinkChange&)>& visit) {
  // `add` is captured by value because the inner function outlives the call that made it; the rest
  // refers to this method's own parameters.
  const auto change = [&](bool add) {
    return [&, add](const _GUID& relation, int other) { return visit(other, {relation, itemID, name, add}); };
  };
  // Removals come before additions, and links in both lists are left alone: from 5 and 7 to 7 and
  // 9 under one relation, 5 is visited with `add` false, then 9 with true.
  return eachReferenceMissingFrom(old, current, change(false)) && eachReferenceMissingFrom(current, old, change(true));
}

int CItem::updateAssetXRefs(const CXString& setName, CItemCollection* collection, int itemID, const CXString& name,
                            CAssetXRefFieldValue* old, CAssetXRefFieldValue* current, const _GUID& reverse) {
  // Each change is relinked and saved by itself, so an item linked through two changed relations
  // is saved twice. A failure stops the walk, but the items saved before it keep their new links.
  return eachReverseLinkChange(itemID, name, old, current, [&](int other, const tReverseLinkChange& change) {
    CStdVector<tReverseLinkChange> one;
    return one.add(change) && relinkReverse(setName, collection, other, reverse, one);
  });
}
