// The record operations of the engine's collection base
// (CommonCollection.h): adding, removing and moving records by ID, the
// reactions to the record events of the collection's table, and the
// announcements of added records and content changes. Each holds the write
// lock only around the derived collection's _alreadyLocked step and tells
// the listeners once it has released it.

#include "database/CommonCollection.h"

#include "common/EngineStrings.h"
#include "common/ResultFlags.h"
#include "IProgress.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

// ---- Announcements

int CCommonCollection::notifyRecordAdded(int32 recordID, int32 position) {
  // A plain collection has one kind of listener to tell and needs nothing from the database.
  if (!m_isCategoryCollection) {
    m_collectionSource.notifyCollectionItemAdded(this, m_catalogID, recordID, position);
    return 1;
  }
  int parent = 0, original = 0;
  unsigned flags = 0;
  CXString name;
  // The caller knows just the ID, so parent, flags, original and name are read here. If that
  // fails, nobody is told and the result is 0; recordAdded passes this on, while addRecordByID
  // ignores it.
  if (!checkDatabase() || !m_database->getCategoryInfo(recordID, &parent, &flags, &original, &name)) return 0;
  if (flags & CVleDatabaseObject::kRelatedCategory) {
    m_categoriesSource.notifyRelatedCategoryAdded(this, m_catalogID, parent, original, recordID, name);
  } else {
    // The exchange stores the new ID and returns the one before it in a single step. If 12 is
    // announced twice running, the second time sends the placeholder's addition and deletion
    // before 12 itself, so the two additions of 12 do not follow each other directly. Related
    // categories skip the exchange and do not change the remembered ID.
    if (m_lastAddedCategory.exchange(recordID) == recordID) {
      m_categoriesSource.notifyCategoryAdded(this, m_catalogID, parent, kRepeatedCategoryPlaceholder, flags, name);
      m_categoriesSource.notifyCategoryDeleted(this, m_catalogID, kRepeatedCategoryPlaceholder);
    }
    m_categoriesSource.notifyCategoryAdded(this, m_catalogID, parent, recordID, flags, name);
  }
  // Comes in addition to the category event, for clients that also follow the collection's items.
  if (clientSeesCategoryItemEvents()) {
    m_collectionSource.notifyCollectionItemAdded(this, m_catalogID, recordID, position);
  }
  return 1;
}

// Stands for a whole batch of changes. Categories get a tree reset, which needs no count; records
// get the new count. If the count cannot be read, the announcement is left out and the result is
// still 1.
int CCommonCollection::notifyCollectionChanged() {
  int32 count = 0;
  if (m_isCategoryCollection) {
    m_categoriesSource.notifyCategoryTreeReset(this, m_catalogID);
  } else if (getCount(&count)) {
    m_collectionSource.notifyCollectionContentChanged(this, m_catalogID, count);
  }
  return 1;
}

// ---- Adding

int CCommonCollection::addRecordByID(int32 recordID, int32* position, int32* added, IRecord* record, IPack* pack,
                                     int32 notify) {
  if (!checkAccessible() || !writeLock()) return 0;
  int32 wasMember = 1, at = -1, exists = 0;
  // The closed test runs under the same lock as the step it guards. All results go to locals
  // first, so the caller's pointers stay untouched on failure.
  const int done =
      checkNotClosed() && addRecordByID_func_alreadyLocked(recordID, record, &wasMember, &at, &exists, pack);
  if (!writeUnlock() || !done) return 0;
  // The record is in; a failed announcement does not take it out again.
  if (!wasMember && exists && notify) notifyRecordAdded(recordID, at);
  // added reports that the record exists, not that it is new; wasMember does no more than decide
  // on the announcement.
  if (position) *position = at;
  if (added) *added = exists;
  return 1;
}

int CCommonCollection::addRecordsByID(int32* recordIDs, int32 count, int32* added, IProgress* progress) {
  return checkAccessible() && addRecordsByIDProgressUpdate(recordIDs, count, added, progress, 1);
}

int CCommonCollection::addRecordsByIDUpdate(int32* recordIDs, int32 count, int32* added, int32 notify) {
  return checkAccessible() && addRecordsByIDProgressUpdate(recordIDs, count, added, nullptr, notify);
}

int CCommonCollection::addRecordsByIDProgressUpdate(int32* recordIDs, int32 count, int32* added, IProgress* progress,
                                                    int32 notify) {
  if (!checkAccessible()) return 0;
  // A null array is accepted together with count 0.
  if (count < 0 || (count > 0 && !recordIDs)) return uerNoError(kdbeErrBadArgument);
  // A single record takes the direct way, so listeners get an item event with its position in
  // place of the general content change, and progress is not used.
  if (count == 1) {
    int32 exists = 0;
    if (!checkNotClosed() || !addRecordByID(recordIDs[0], nullptr, &exists, nullptr, nullptr, notify)) return 0;
    if (added) *added = exists ? 1 : 0;
    return 1;
  }
  // Small batches and closed collections run without progress.
  IProgress* const steps = count >= kProgressStep && !m_closed ? progress : nullptr;
  if (steps) {
    const CXString text = dbeModuleString(m_isCategoryCollection ? kdbeStrAddingCategories : kdbeStrAddingRecords);
    // If kProgressStep were 100, 250 records would give a maximum of 250 / 100 + 1 = 3, and the
    // loop would step at indexes 49, 149 and 249, where the number of records left is divisible by
    // 100.
    if (!ok(steps->init(text, 0, 1)) || !ok(steps->setMaxValue(unsigned(count / kProgressStep + 1)))) return 0;
  }
  if (!writeLock()) return 0;
  int32 total = 0;
  int done = 1;
  for (int32 index = 0; done && index < count; ++index) {
    int32 wasMember = 0, position = -1, exists = 0;
    done = addRecordByID_func_alreadyLocked(recordIDs[index], nullptr, &wasMember, &position, &exists, nullptr);
    if (done && exists) ++total;
    // A cancelled progress refuses the step.
    if (done && steps && (count - 1 - index) % kProgressStep == 0 && !ok(steps->addValue(1))) {
      done = uerNoError(kdbeErrCanceled);
    }
  }
  // Skipped after a failure or a cancellation; the unlock below runs in either case.
  done = done && preselectRecords(nullptr);
  const int unlocked = writeUnlock();
  // What was added before a failure stays added: listeners hear of it.
  if (total > 0 && notify) notifyCollectionChanged();
  if (!unlocked || !done) return 0;
  if (added) *added = total;
  return 1;
}

// ---- Removing and moving

int CCommonCollection::removeRecordsByID(int32* recordIDs, int32 count, int32* removed) {
  if (!checkAccessible()) return 0;
  if (count < 0 || (count > 0 && !recordIDs)) return uerNoError(kdbeErrBadArgument);
  int32 total = 0;
  // Records are removed one by one, each with its own lock and announcement. A failure ends the
  // loop with 0: earlier removals stand, and removed is not written.
  for (int32 index = 0; index < count; ++index) {
    int32 one = 0;
    if (!removeOneRecord(recordIDs[index], &one, 0, nullptr, nullptr)) return 0;
    total += one ? 1 : 0;
  }
  if (removed) *removed = total;
  return 1;
}

int CCommonCollection::removeOneRecord(int32 recordID, int32* removed, int32 fromTable, IRecord* record, IPack* pack) {
  // fromTable tells a removal by hand from a deletion in the table. By hand, m_holdsAll is
  // cleared, after which recordAdded and categoryAdded stop taking in new entries.
  if (!checkAccessible() || !writeLock()) return 0;
  // A record taken out by hand makes the set a part of the table.
  if (!fromTable) m_holdsAll = 0;
  int32 wasRemoved = 0, position = -1;
  const int done = removeOneRecord_func_alreadyLocked(recordID, &wasRemoved, &position, record, pack);
  if (!writeUnlock() || !done) return 0;
  if (wasRemoved) {
    // Category listeners hear of the loss first; the item event follows for plain collections and
    // for clients that see both. A record that was not in the collection causes no event.
    if (m_isCategoryCollection) m_categoriesSource.notifyCategoryDeleted(this, m_catalogID, recordID);
    if (!m_isCategoryCollection || clientSeesCategoryItemEvents()) {
      m_collectionSource.notifyCollectionItemDeleted(this, m_catalogID, recordID, position);
    }
  }
  if (removed) *removed = wasRemoved;
  return 1;
}

int CCommonCollection::moveRecord(int32 from, int32 to) {
  if (!checkAccessible() || !writeLock()) return 0;
  // A position chosen by hand makes sense just in free order, sort mode 2, so any other mode is
  // switched before the move.
  const bool switchesOrder = m_sortMode != 2;
  const int done = (!switchesOrder || setFreesorted()) && moveRecord_func_alreadyLocked(from, to);
  if (!writeUnlock() || !done) return 0;
  // The sorting change is told before the move, so listeners know the order is free when the
  // positions arrive. The move itself carries -1 in place of a record ID, and a 1 where
  // recordUpdated sends 0.
  if (switchesOrder) {
    m_collectionSource.notifyCollectionSortingChanged(this, m_catalogID, 2, 0, CStdVector<tSortFieldDescriptor>());
  }
  m_collectionSource.notifyCollectionItemUpdated(this, m_catalogID, -1, from, to, 1, CStdSet<_GUID>());
  return 1;
}

// ---- Record events of the table

int CCommonCollection::recordAdded(int32 recordID, IRecord* record, IPack* pack) {
  if (!writeLock()) return 0;
  // wasMember starts as 1 so that a skipped addition, in a closed, category or partial collection,
  // ends below as success without an announcement.
  int32 wasMember = 1, position = -1, exists = 0;
  // A category joins through categoryAdded, which knows its parent.
  const int done = m_closed || m_isCategoryCollection || !m_holdsAll ||
                   addRecordByID_func_alreadyLocked(recordID, record, &wasMember, &position, &exists, pack);
  if (!writeUnlock() || !done) return 0;
  return wasMember || !exists || notifyRecordAdded(recordID, position);
}

int CCommonCollection::recordUpdated(int32 recordID, IRecord* previous, IRecord* updated, IPack* pack,
                                     const CStdSet<_GUID>& changedFields) {
  if (!writeLock()) return 0;
  int32 member = 0, oldPosition = -1, newPosition = -1;
  // A closed collection leaves member at 0, so the event succeeds silently. Old and new position
  // are both reported, since an update can move a record in the sorting.
  const int done = m_closed || recordUpdated_func_alreadyLocked(recordID, previous, updated, &member, &oldPosition,
                                                                &newPosition, pack, changedFields);
  if (!writeUnlock() || !done) return 0;
  if (member && (!m_isCategoryCollection || clientSeesCategoryItemEvents())) {
    m_collectionSource.notifyCollectionItemUpdated(this, m_catalogID, recordID, oldPosition, newPosition, 0,
                                                   changedFields);
  }
  return 1;
}

int CCommonCollection::recordDeleted(int32 recordID, IRecord* record, IPack* pack) {
  int32 removed = 0;
  // Passing 1 for fromTable keeps m_holdsAll: a record deleted in the table does not make the
  // collection a partial one. Once closed, the event is accepted without effect.
  return m_closed || removeOneRecord(recordID, &removed, 1, record, pack);
}
