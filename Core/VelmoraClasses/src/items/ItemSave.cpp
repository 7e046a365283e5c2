// Saving the item (CItem.h): what differs from the loaded values goes to
// the table through the collection, and the reverse cross-reference fields
// of linked items follow.

#include "CItem.h"

#include "CAssetXRefFieldValue.h"
#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "items/LinkRecursionScope.h"
#include "items/ReverseLinkBatch.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

// The lock is recursive: the save holds it while it calls methods that take it again for
// themselves, such as writeValue.
typedef CCthLockGuard<CCthRecursiveLock> Guard;

// m_itemID holds this until takeAdded_locked stores the ID the table gave, so it decides between
// adding a record and updating one.
constexpr int32 kUnsavedItemID = -1;

// Compares the entry `id` of both records read with `get`; a NaN is never
// equal to anything.
template <class T, class Get>
int sameValue(IRecord* pending, IRecord* loaded, u32 id, Get get, int* same) {
  // The return value tells whether both reads worked and `same` tells the outcome; after a failed
  // read `same` is left as it was.
  T pendingValue{};
  T loadedValue{};
  if (!succeeded((pending->*get)(id, &pendingValue)) || !succeeded((loaded->*get)(id, &loadedValue))) return 0;
  *same = pendingValue == loadedValue;
  return 1;
}

int sameString(IRecord* pending, IRecord* loaded, u32 id, int* same) {
  CXString pendingValue, loadedValue;
  if (!succeeded(pending->getString(id, &pendingValue)) || !succeeded(loaded->getString(id, &loadedValue))) return 0;
  *same = pendingValue.equals(loadedValue, kStringCompareExact);
  return 1;
}

}  // namespace

int CItem::save() { return save(CXString()); }

int CItem::save(const CXString& assetHandlingSet) { return save(assetHandlingSet, true, nullptr); }

// Without an add guard a new item is added whatever the table already holds.
int CItem::save(const CXString& assetHandlingSet, bool writeMetadata, CItemCollection* linkCollection) {
  return saveItem(assetHandlingSet, writeMetadata, linkCollection, nullptr);
}

// Adds the item unless the collection finds another record through the query. A refusal also
// returns 1, so the caller has to look at `found`: if it is not empty, this item was not written
// and keeps its pending values.
int CItem::saveUnlessFound(const CXString& assetHandlingSet, IQuery* guard, const CStdSet<int>& examined,
                           CStdSet<int>* found) {
  // saveItem and save_locked read a filled set as a refusal, so IDs left from an earlier call must
  // not remain in it.
  found->clear();
  const tAddGuard added{guard, &examined, found};
  return saveItem(assetHandlingSet, true, nullptr, &added);
}

// What a save carries from its start to its end: the item's places and the
// cross-reference values before the write, for the links after it.
struct CItem::tPreparedAdd {
  // Filled by openSave before the item is locked, and held here because prepareAdd and finishAdd
  // are separate calls with the lock released between them.
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CLayout> layout;
  CXString setName;
  // Both sides have to be read before the write: mergeWritten_locked folds the pending values into
  // the loaded record and takeWritten_locked drops the pending one, after which the difference
  // could no longer be told.
  CInterfacePtr<CAssetXRefFieldValue> storedContainers, currentContainers, storedContained, currentContained;
  // Filled by takeWritten_locked with the fields that were sent, then read by saveMetadata_locked.
  CStdSet<_GUID> modifiedFields;
};

// Runs the whole save under one hold of the lock: begin, write, end. prepareAdd and finishAdd go
// through the same steps for an add whose write happens elsewhere, so a change to the order here
// concerns them too.
int CItem::saveItem(const CXString& assetHandlingSet, bool writeMetadata, CItemCollection* linkCollection,
                    const tAddGuard* addGuard) {
  tPreparedAdd steps;
  if (!openSave(assetHandlingSet, &steps)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // A new item is added even when no value was ever set, so it needs a record to send. A stored
  // item without a pending record has nothing to save and succeeds on the next line.
  if (m_itemID == kUnsavedItemID && !m_pending && !succeeded(createRecordInstance(&m_pending))) return 0;
  if (!m_pending) return 1;
  if (!beginSave_locked(&steps) || !save_locked(&steps.modifiedFields, addGuard)) return 0;
  // Another record of the asset came first: this item was not written.
  if (addGuard && !addGuard->found->isEmpty()) return 1;
  // The record is written by now; a failure among the links returns 0 but does not take the write
  // back.
  return endSave_locked(&steps, writeMetadata, linkCollection);
}

// First half of an add whose record the caller writes itself. Three outcomes: 0 on failure; 1 with
// a null `record` for an item that is already stored; 1 with both results set, after which
// finishAdd takes the stored record.
int CItem::prepareAdd(const CXString& assetHandlingSet, std::shared_ptr<tPreparedAdd>* prepared, IRecord** record) {
  *record = nullptr;
  prepared->reset();
  std::shared_ptr<tPreparedAdd> steps = std::make_shared<tPreparedAdd>();
  if (!openSave(assetHandlingSet, steps.get())) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // A stored item is saved as it always is.
  if (m_itemID != kUnsavedItemID) return 1;
  // The answer is not used, since a new item is written in any case. The comparison runs for its
  // side effect of taking equal entries out of the pending record.
  int changed = 1;
  if ((!m_pending && !succeeded(createRecordInstance(&m_pending))) || !beginSave_locked(steps.get()) ||
      !compareEntries_locked(&changed)) {
    return 0;
  }
  // The caller gets a reference of its own and has to release it; the item drops its own in
  // takeWritten_locked.
  m_pending->AddRef();
  *record = m_pending;
  *prepared = std::move(steps);
  return 1;
}

// Second half of the add. `listed` says that the collection already has the new ID, so that it is
// not added there again.
int CItem::finishAdd(tPreparedAdd* prepared, IRecord* stored, bool listed) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  // The lock was free since prepareAdd, so the state is checked again: an item that was saved
  // meanwhile has an ID and no pending record, and must not be taken as added twice.
  if (m_itemID != kUnsavedItemID || !m_pending || !stored) return uerNoError(kBadArgument);
  // Has to come before takeWritten_locked, because it merges the pending record that the latter
  // releases.
  if (!takeAdded_locked(prepared->collection, stored, listed)) return 0;
  takeWritten_locked(&prepared->modifiedFields);
  return endSave_locked(prepared, true, nullptr);
}

// Collects what the save needs from outside the item. From here on the set name that getAppEnv
// returns is used for metadata and links, not the one the caller passed.
int CItem::openSave(const CXString& assetHandlingSet, tPreparedAdd* steps) {
  CInterfacePtr<CVelmoraSession> session;
  return checkConsistency(&session, &steps->collection) && steps->collection->getCatalog(&steps->catalog) &&
         steps->collection->getLayout(&steps->layout) &&
         session->getAppEnv(assetHandlingSet, steps->catalog, 1, 0, &steps->setName, nullptr);
}

// Needs a pending record, as the date is put into it. The permission comes first, so that a
// refused save leaves the record unstamped; for an unsaved item it is the permission to create.
int CItem::beginSave_locked(tPreparedAdd* steps) {
  return hasModifyPermission() && stampModificationDate_locked(steps->layout) &&
         getAssetXRefValues_locked(g_fidContainerAssets, &steps->storedContainers, &steps->currentContainers) &&
         getAssetXRefValues_locked(g_fidContainedAssets, &steps->storedContained, &steps->currentContained);
}

int CItem::endSave_locked(tPreparedAdd* steps, bool writeMetadata, CItemCollection* linkCollection) {
  // The result is not looked at: metadata that could not be written does not fail the save.
  if (writeMetadata) saveMetadata_locked(steps->modifiedFields, steps->setName);
  CXString name;
  CInterfacePtr<CItemCollection> links(linkCollection);
  // Each side is passed with its opposite as the reverse field. If item 7 gains item 12 among its
  // contained assets, the first call changes the container field of item 12 to name 7; the second
  // call does the same the other way round.
  return linkName(&name) &&
         updateLinks(steps->setName, steps->catalog, links, g_fidContainedAssets, g_fidContainerAssets,
                     steps->storedContained, steps->currentContained, name) &&
         updateLinks(steps->setName, steps->catalog, links, g_fidContainerAssets, g_fidContainedAssets,
                     steps->storedContainers, steps->currentContainers, name);
}

// Puts the current time into the pending record unless a date is there already, so a date set by
// the caller wins, and a save repeated after a refused write keeps its first stamp. The entry
// bypasses m_modifiedFields, so the stamp alone does not make save_locked write a stored item. A
// layout without the field is no error.
int CItem::stampModificationDate_locked(CLayout* layout) {
  int known = 0;
  int has = 0;
  CInterfacePtr<CFieldDefinition> definition;
  u32 id = 0;
  if (!layout->hasFieldDefinition(g_fidRecordModificationDate, &known)) return 0;
  if (!known) return 1;
  if (!layout->getFieldDefinition(g_fidRecordModificationDate, &definition) || !definition->getShortID(&id) ||
      !succeeded(m_pending->hasFieldEntry(id, &has)))
    return 0;
  return has || succeeded(m_pending->putDate(id, oiuCurrentTime()));
}

// The record name goes before the asset name, and the first that has a value is taken. With
// neither, the name is empty and the links are still updated.
int CItem::linkName(CXString* name) {
  for (const _GUID* field : {&g_fidRecordName, &g_fidAssetName}) {
    int has = 0;
    if (!hasValue(*field, &has)) return 0;
    if (has) return getStringValue(*field, name);
  }
  *name = CXString();
  return 1;
}

// A collection made here starts empty and is reused for the other side;
// a batch open on the thread takes the changes for later instead.
int CItem::updateLinks(const CXString& setName, CCatalog* catalog, CInterfacePtr<CItemCollection>& links,
                       const _GUID& field, const _GUID& reverse, CAssetXRefFieldValue* stored,
                       CAssetXRefFieldValue* current, const CXString& name) {
  // Ends the mutual update of two linked items. While the contained side is processed, the scope
  // below names the container field, so a nested save of a linked item returns here for that field
  // instead of coming back to this item.
  const _GUID* const guard = linkRecursion();
  if (guard && *guard == field) return 1;
  int equal = 0;
  if (!stored->isEqualCoreValue(current, &equal)) return 0;
  // Equal values leave before any collection is made, so a save that touched no links costs only
  // the comparison.
  if (equal) return 1;
  if (CReverseLinkBatch* later = CReverseLinkBatch::current()) {
    CInterfacePtr<CItemCollection> own;
    CXString table;
    // The batch works after this call, so it is given the table's name and not the collection.
    if (!checkConsistency(nullptr, &own) || !own->getTableName(&table)) return 0;
    return eachReverseLinkChange(m_itemID, name, stored, current, [&](int other, const tReverseLinkChange& change) {
      later->keep(catalog, table, setName, reverse, other, change);
      return 1;
    });
  }
  if (!links) {
    CInterfacePtr<CItemCollection> collection;
    CXString table;
    if (!checkConsistency(nullptr, &collection) || !collection->getTableName(&table) ||
        !catalog->newItemCollection(table, 0, &links))
      return 0;
  }
  // Must be open before the linked items are touched, and closes when the function returns.
  CLinkRecursionScope scope(&reverse);
  return updateAssetXRefs(setName, links, m_itemID, name, stored, current, reverse);
}

int CItem::save_locked(CStdSet<_GUID>* modifiedFields) { return save_locked(modifiedFields, nullptr); }

// Writes the pending values when something differs from the loaded ones. It returns 1 for written,
// for nothing to write and for refused by the guard; `modifiedFields` is filled only in the first
// case.
int CItem::save_locked(CStdSet<_GUID>* modifiedFields, const tAddGuard* guard) {
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(nullptr, &collection)) return 0;
  // A new item counts as changed from the start, so it is added even if the comparison finds no
  // difference.
  int changed = m_itemID == kUnsavedItemID;
  if (m_itemID == kUnsavedItemID && !m_pending && !succeeded(createRecordInstance(&m_pending))) return 0;
  // Cleared ahead of the early returns, so that a save that writes nothing hands back an empty
  // set.
  if (modifiedFields && !modifiedFields->clear()) return 0;
  if (!m_pending) return 1;
  // Goes before the write because it deletes equal entries from the pending record, which is then
  // sent as it stands.
  if (!compareEntries_locked(&changed)) return 0;
  if (!changed) return 1;
  if (!writePending_locked(collection, guard)) return 0;
  // Not written: the pending values stay for a save that is not refused.
  if (guard && !guard->found->isEmpty()) return 1;
  takeWritten_locked(modifiedFields);
  return 1;
}

// Compares each modified field and takes the settled ones out of the map. It goes on after the
// first difference, since the remaining equal entries still have to leave the pending record.
// `changed` is only ever raised to 1; the caller gives it its start value.
int CItem::compareEntries_locked(int* changed) {
  // IDs are collected and removed after the loop, so that the map does not change under its
  // iterator.
  CStdSet<unsigned> dropped;
  CStdMap<unsigned, _GUID>::CIterator it;
  unsigned id = 0;
  _GUID field = {};
  if (!m_modifiedFields.iterator(&it)) return 0;
  while (it.next(&id, &field)) {
    int keep = 1;
    if (!compareEntry_locked(id, field, changed, &keep) || (!keep && !dropped.add(id))) return 0;
  }
  return m_modifiedFields.removeAll(dropped);
}

// Marks the pending values as written. Call it only after mergeWritten_locked: the pending record
// is released here, and its values live on only in the loaded one.
void CItem::takeWritten_locked(CStdSet<_GUID>* modifiedFields) {
  CStdMap<unsigned, _GUID>::CIterator written;
  unsigned id = 0;
  _GUID field = {};
  // The fields are copied out before the map is cleared; a null set means the caller does not need
  // them.
  if (modifiedFields && m_modifiedFields.iterator(&written)) {
    while (written.next(&id, &field)) modifiedFields->add(field);
  }
  m_modifiedFields.clear();
  m_pending = nullptr;
}

// Decides for one entry whether it calls for a write (`changed`) and whether its ID stays in
// m_modifiedFields (`keep`). The caller presets `keep` to 1.
int CItem::compareEntry_locked(u32 id, const _GUID& field, int* changed, int* keep) {
  int inPending = 0;
  int inLoaded = 0;
  if (!succeeded(m_pending->hasFieldEntry(id, &inPending)) || !succeeded(m_loaded->hasFieldEntry(id, &inLoaded)))
    return 0;
  // Present in just one of the records means a value was added or is missing on one side, a change
  // whatever its content. The assignment also serves as the success result.
  if (inPending != inLoaded) return *changed = 1;
  if (!inPending) {
    *keep = 0;
    return 1;
  }
  // Categories, binary values and selections that are equal leave the map
  // too; the other kinds keep their entry.
  int differs = 0;
  if (id == kRecordEntryCategories) {
    if (!compareCategories_locked(&differs)) return 0;
    if (differs) return *changed = 1;
    *keep = 0;
    return 1;
  }
  CInterfacePtr<CFieldDefinition> definition;
  u32 type = 0;
  int same = 0;
  if (!getFieldDefinition_locked(field, &definition) || !definition->getFieldType(&type)) return 0;
  switch (type) {
    case kFieldTypeString:
      if (!sameString(m_pending, m_loaded, id, &same)) return 0;
      break;
    case kFieldTypeBoolean:
      if (!sameValue<int>(m_pending, m_loaded, id, &IRecord::getBool, &same)) return 0;
      break;
    case kFieldTypeInt32:
      if (!sameValue<int>(m_pending, m_loaded, id, &IRecord::getInteger, &same)) return 0;
      break;
    case kFieldTypeDate:
      if (!sameValue<unsigned>(m_pending, m_loaded, id, &IRecord::getDate, &same)) return 0;
      break;
    case kFieldTypeReal:
      if (!sameValue<double>(m_pending, m_loaded, id, &IRecord::getReal, &same)) return 0;
      break;
    case kFieldTypeInt64:
      if (!sameValue<unsigned long long>(m_pending, m_loaded, id, &IRecord::getLongInteger, &same)) return 0;
      break;
    case kFieldTypeBinary:
    case kFieldTypePicture:
    case kFieldTypeAudio:
    case kFieldTypeStringEnum:
      if (type == kFieldTypeStringEnum ? !checkForModificationStringEnumFieldValues_locked(definition, id, &differs)
                                       : !checkForModificationBinaryFieldValues_locked(id, &differs))
        return 0;
      if (differs) return *changed = 1;
      *keep = 0;
      return 1;
    default:
      // A type without a case above counts neither as changed nor as equal: its entry stays
      // pending and is sent only when something else makes the save write.
      return 1;
  }
  // With 640 loaded, a pending 641 raises `changed` and stays in the record; a pending 640 is
  // deleted below, so it is not sent, and `changed` keeps what other fields gave it.
  if (!same) return *changed = 1;
  return succeeded(m_pending->deleteEntry(id));
}

// Compares the two ID lists through value objects, so equality is the one that
// CCategoriesFieldValue defines. `changed` is untouched when they are equal, so it has to be 0 on
// entry.
int CItem::compareCategories_locked(int* changed) {
  CStdArray<int> pendingIDs, loadedIDs;
  CInterfacePtr<CCategoriesFieldValue> pending, loaded;
  int equal = 0;
  if (!readCategoryEntry(m_pending, &pendingIDs) || !readCategoryEntry(m_loaded, &loadedIDs) ||
      !CCategoriesFieldValue::newObject(nullptr, pendingIDs, &pending) ||
      !CCategoriesFieldValue::newObject(nullptr, loadedIDs, &loaded) || !pending->isEqualCoreValue(loaded, &equal))
    return 0;
  if (!equal) return *changed = 1;
  return succeeded(m_pending->deleteEntry(kRecordEntryCategories));
}

// A refused add or update keeps the pending record, so that its values stay
// readable and the next save sends them again.
int CItem::writePending_locked(CItemCollection* collection, const tAddGuard* guard) {
  CInterfacePtr<IRecord> returned;
  if (m_itemID == kUnsavedItemID) {
    const int added =
        guard ? collection->createItemUnlessFound(m_pending, guard->query, *guard->examined, &returned, guard->found)
              : collection->createItem(m_pending, &returned);
    if (!added) return 0;
    // Refused by the guard: nothing is merged and the item stays unsaved. The caller sees this
    // from the filled set.
    if (guard && !guard->found->isEmpty()) return 1;
    return takeAdded_locked(collection, returned, false);
  }
  // The update goes by the ID in the record, so the pending record is given the item's own before
  // it is sent.
  if (!succeeded(m_pending->setID(m_itemID)) || !collection->saveItem(m_pending, &returned)) return 0;
  return mergeWritten_locked(returned);
}

int CItem::takeAdded_locked(CItemCollection* collection, IRecord* stored, bool listed) {
  int itemID = kUnsavedItemID;
  if (!succeeded(stored->getID(&itemID))) return 0;
  // From here the item counts as stored, even if a later step of this function fails.
  m_itemID = itemID;
  return succeeded(m_loaded->setID(itemID)) && (listed || collection->addItemByID(itemID, nullptr, nullptr)) &&
         mergeWritten_locked(stored);
}

// The order matters: values sent come first, then those the table returned, which thereby win.
// Entries marked undefined are cleared last, once the merge has put the mark over the old value.
int CItem::mergeWritten_locked(IRecord* returned) {
  return succeeded(m_loaded->merge(m_pending)) && succeeded(m_loaded->merge(returned)) &&
         succeeded(m_loaded->clearUndefinedEntries());
}
