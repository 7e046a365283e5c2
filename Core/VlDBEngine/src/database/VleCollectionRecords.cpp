// The records of the engine's collection (VleCollection.h): the set and its
// display order, records by ID and by position, and adding, removing and
// moving records.

#include <algorithm>
#include <vector>

#include "common/EngineStrings.h"
#include "IIDListExtension.h"
#include "IProgress.h"
#include "IRecord.h"
#include "tables/RecordBrowser.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

// ---- The display order

int CVleCollection::countRecordIDs(int32* count) {
  // The count goes through a local, so *count stays untouched when the collection has no ID list
  // or the list can't be counted.
  int n = 0;
  if (!m_recordIDs || !ok(m_recordIDs->countIDs(&n))) return 0;
  *count = n;
  return 1;
}

// Reads IDs by display position whatever the sort mode. *got is zeroed first, so a caller that
// gets success with *got at 0 knows that the range held nothing.
int CVleCollection::getIDsHelper(int32 start, int32 count, int32* buffer, int32* got) {
  int32 n = 0;
  *got = 0;
  if (!countRecordIDs(&n)) return 0;
  // A start at or past the end is no error: the call succeeds with no IDs, which the scan in
  // getRecordPosition_alreadyLocked and the position check in recordAtPosition rely on.
  if (start >= n || count <= 0) return 1;
  const int reversed = isReversed();
  // The lists are stored in one direction, so a reversed range is mapped to its mirror image. With
  // n = 10, start = 2 and count = 3, stored positions 5 to 7 are read and then turned round,
  // giving 7, 6, 5. The count must be cut first: start = 8 and count = 5 become 2 IDs from stored
  // position 0, where an uncut count would give a negative start.
  if (reversed) {
    count = std::max(0, std::min(count, n - start));
    start = n - start - count;
  }
  int fetched = 0;
  int done = 0;
  if (m_sortMode == 1 && m_singleFieldSorting) {
    CCollectionSorting* sorting = nullptr;
    // A missing sorting for the active field ends the chain before the pointer is used. The
    // reference that get hands out is given back below whether or not the read worked.
    done = (m_fieldSortings.get(m_activeFieldID, &sorting) || uerNoError(kdbeErrNotFound)) &&
           sorting->getIDs(start, count, buffer, &fetched);
    if (sorting) sorting->Release();
  } else if (m_sortMode == 1 || m_sortMode == 2) {
    done = (m_orderList || uerNoError(kdbeErrNotFound)) && ok(m_orderList->getIDs(start, count, buffer, &fetched));
  } else {
    done = ok(m_recordIDs->getIDs(start, count, buffer, &fetched));
  }
  if (!done) return 0;
  // Turns round just the IDs that were fetched, as the rest of the buffer may hold nothing useful.
  if (reversed) std::reverse(buffer, buffer + fetched);
  *got = fetched;
  return 1;
}

int CVleCollection::getIDs(int32 start, int32 count, IUnsortedIDList** ids) {
  if (!checkAccessible() || !readLock()) return 0;
  const int done = getIDs_alreadyLocked(start, count, ids);
  // The unlock stands first in the expression, so the lock is given back even when the read
  // failed. The other locking readers here follow the same order.
  return readUnlock() && done;
}

// Takes no lock itself: the caller must hold one across the count and the read, or the set could
// change between them.
int CVleCollection::getIDs_alreadyLocked(int32 start, int32 count, IUnsortedIDList** ids) {
  if (start < 0 || count < 0) return uerNoError(kdbeErrOutOfRange);
  int32 n = 0;
  if (!checkNotClosed() || !countRecordIDs(&n)) return 0;
  // The buffer is limited by the size of the set, so a caller may pass a huge count to mean
  // everything from start on without a huge allocation.
  std::vector<int32> buffer(size_t(std::min(count, n)));
  int32 got = 0;
  CInterfacePtr<IUnsortedIDList> list;
  // An empty buffer skips the read, and the caller then gets an empty list rather than a null one.
  if ((!buffer.empty() && !getIDsHelper(start, int32(buffer.size()), buffer.data(), &got)) ||
      !ok(createUnsortedMemIDListInstance(&list)) || (got > 0 && !ok(list->appendIDs(buffer.data(), got)))) {
    return 0;
  }
  *ids = list.detach();
  return 1;
}

// ---- Records by ID

int CVleCollection::getCount(int32* count) {
  if (!checkAccessible() || !readLock()) return 0;
  const int done = getCount_alreadyLocked(count);
  return readUnlock() && done;
}

int CVleCollection::getCount_alreadyLocked(int32* count) { return checkNotClosed() && countRecordIDs(count); }

int CVleCollection::hasRecord(int32 recordID, int32* has) {
  if (!checkAccessible() || !readLock()) return 0;
  int present = 0, position = 0;
  const int done = checkNotClosed() && ok(m_recordIDs->hasID(recordID, &present, &position));
  // *has is written on success alone, so a failed lookup can't be taken for "not a member".
  if (done) *has = present;
  return readUnlock() && done;
}

int CVleCollection::getRecordByID(int32 recordID, IIDList* fields, IRecord** record) {
  if (!checkAccessible() || !readLock()) return 0;
  int present = 0, position = 0;
  // Membership is checked before the table is asked: a record that exists in the table but not in
  // this collection is reported as not found.
  const int done = checkNotClosed() && ok(m_recordIDs->hasID(recordID, &present, &position)) &&
                   (present || uerNoError(kdbeErrNotFound)) && (m_table || uerNoError(kdbeErrTableClosed)) &&
                   ok(m_table->getRecord(recordID, fields, record));
  return readUnlock() && done;
}

int CVleCollection::getRecordsByID(const int32* recordIDs, int32 count, IIDList* fields, IRecord** records) {
  if (count < 0 || (count > 0 && (!recordIDs || !records))) return uerNoError(kdbeErrBadArgument);
  // The results are cleared before any step that can fail under the lock, so after such a failure
  // the caller finds nulls and has nothing to release.
  std::fill(records, records + count, nullptr);
  if (!checkAccessible() || !readLock()) return 0;
  // Only the collection's own records are read: the others stay null.
  std::vector<int32> members;
  // Runs parallel to members and holds each member's index in the caller's array. For IDs 7, 9, 4
  // where 9 is no member, members is 7, 4 and places is 0, 2, so records[1] stays null.
  std::vector<size_t> places;
  int done = checkNotClosed() && (m_table || uerNoError(kdbeErrTableClosed));
  for (int32 i = 0; done && i < count; ++i) {
    int present = 0, position = 0;
    done = ok(m_recordIDs->hasID(recordIDs[i], &present, &position));
    if (done && present) {
      members.push_back(recordIDs[i]);
      places.push_back(size_t(i));
    }
  }
  std::vector<IRecord*> read(members.size(), nullptr);
  done = done && (members.empty() || ok(m_table->getRecords(members.data(), int(members.size()), fields, read.data())));
  // A failed batch may have delivered some records already. They are released here because they
  // haven't been handed to the caller yet.
  if (!readUnlock() || !done) {
    for (IRecord* record : read) {
      if (record) record->Release();
    }
    return 0;
  }
  // The references move to the caller's array without a further AddRef, so from here on the caller
  // owns them.
  for (size_t k = 0; k < read.size(); ++k) records[places[k]] = read[k];
  return 1;
}

// Takes no collection lock and reads through the table's already-locked entry point, for callers
// that hold the table lock. It keeps the same membership check as getRecordByID.
int CVleCollection::getRecordByID_tableAlreadyLocked(int32 recordID, IIDList* fields, IRecord** record) {
  int present = 0, position = 0;
  CInterfacePtr<ITableBrowsingPrivate> browsing;
  return checkNotClosed() && ok(m_recordIDs->hasID(recordID, &present, &position)) &&
         (present || uerNoError(kdbeErrNotFound)) && tableBrowsingPrivate(&browsing) &&
         ok(browsing->getRecord_alreadyLocked(recordID, fields, record, 0));
}

int CVleCollection::getRecords(IIDList* recordIDs, IIDList* fields, IRecordBrowser** browser) {
  if (!checkAccessible()) return 0;
  if (!recordIDs) return uerNoError(kdbeErrBadArgument);
  if (!readLock()) return 0;
  // The intersection is done on a copy, so the caller's own ID list isn't shortened.
  CInterfacePtr<IIDList> members;
  // Only the collection's own records: the IDs are the caller's, the
  // restrictions are the collection's.
  const int done = checkNotClosed() && (m_table || uerNoError(kdbeErrTableClosed)) &&
                   ok(createMemIDListInstance(&members)) && ok(members->copyFrom(recordIDs)) &&
                   ok(members->intersect(m_recordIDs)) && CRecordBrowser::newBrowser(members, m_table, fields, browser);
  return readUnlock() && done;
}

// ---- Positions

int CVleCollection::getRecordPosition(int32 recordID, int32* position, int32* found) {
  if (!checkAccessible() || !readLock()) return 0;
  const int done = getRecordPosition_alreadyLocked(recordID, position, found);
  return readUnlock() && done;
}

// Answers with the display position, the counterpart of getIDsHelper. The caller must hold the
// lock, since several reads have to agree with each other.
int CVleCollection::getRecordPosition_alreadyLocked(int32 recordID, int32* position, int32* found) {
  int present = 0, at = 0;
  if (!checkNotClosed() || !ok(m_recordIDs->hasID(recordID, &present, &at))) return 0;
  *found = present;
  // A record outside the set is a successful answer with *found at 0, and *position is left as it
  // was.
  if (!present) return 1;
  // For field sorting the position is found by scanning the display order chunk by chunk, so the
  // cost grows with the position. getIDsHelper has already applied a reversed order, so a hit at
  // index 3 of the second chunk is simply kScanChunk + 3, with no mirroring.
  if (m_sortMode == 1) {
    int32 chunk[kScanChunk];
    for (int32 start = 0;; start += kScanChunk) {
      int32 got = 0;
      if (!getIDsHelper(start, kScanChunk, chunk, &got)) return 0;
      // An empty chunk marks the end of the order. Without this stop, a member that the sorting
      // doesn't list would keep the loop running.
      if (got == 0) return uerNoError(kdbeErrNotFound);
      const int32* const hit = std::find(chunk, chunk + got, recordID);
      if (hit != chunk + got) {
        *position = start + int32(hit - chunk);
        return 1;
      }
    }
  }
  if (m_sortMode == 2) {
    int count = 0;
    // In free order the position comes from the order list, so at is overwritten here: the index
    // in m_recordIDs says nothing about where the record is shown. Mirroring uses this list's own
    // count, so stored position 1 of 5 shows as 3 when reversed.
    if (!ok(m_orderList->hasID(recordID, &present, &at)) || !(present || uerNoError(kdbeErrNotFound)) ||
        !ok(m_orderList->countIDs(&count))) {
      return 0;
    }
    *position = isReversed() ? count - at - 1 : at;
    return 1;
  }
  int32 n = 0;
  if (!countRecordIDs(&n)) return 0;
  *position = isReversed() ? n - at - 1 : at;
  return 1;
}

// Shared by the two readers by position, which differ just in how they load the record. The load
// step runs only after the position has yielded an ID.
template <class Load>
int CVleCollection::recordAtPosition(int32 position, IIDList* fields, IRecord** record, Load load) {
  if (!checkNotClosed()) return 0;
  if (position < 0) return uerNoError(kdbeErrNotFound);
  int32 id = 0, got = 0;
  if (!getIDsHelper(position, 1, &id, &got)) return 0;
  // A position past the end gives got = 0 without an error from the helper, so it is turned into
  // "not found" here.
  return (got == 1 || uerNoError(kdbeErrNotFound)) && load(id, fields, record);
}

int CVleCollection::getIndRecord_alreadyLocked(int32 position, IIDList* fields, IRecord** record) {
  return recordAtPosition(position, fields, record, [this](int32 id, IIDList* wanted, IRecord** out) {
    return (m_table || uerNoError(kdbeErrTableClosed)) && ok(m_table->getRecord(id, wanted, out));
  });
}

int CVleCollection::getIndRecord_tableAlreadyLocked(int32 position, IIDList* fields, IRecord** record) {
  return recordAtPosition(position, fields, record, [this](int32 id, IIDList* wanted, IRecord** out) {
    CInterfacePtr<ITableBrowsingPrivate> browsing;
    return tableBrowsingPrivate(&browsing) && ok(browsing->getRecord_alreadyLocked(id, wanted, out, 0));
  });
}

// ---- Adding

int CVleCollection::addRecordByID_func_alreadyLocked(int32 recordID, IRecord* record, int32* wasMember, int32* position,
                                                     int32* exists, IPack* pack) {
  // Without a table the call succeeds and writes none of its outputs, so the caller must set them
  // beforehand.
  if (!m_table) return 1;
  CInterfacePtr<IIDListPrivate> tableIDs;
  int present = 0, at = 0;
  if (!ok(m_table->QueryInterface(IID_IIDListPrivate, reinterpret_cast<void**>(&tableIDs))) || !tableIDs) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!ok(tableIDs->hasID_alreadyLocked(recordID, &present, &at))) return 0;
  if (present) {
    // Being in the table isn't enough: the record must also pass the live query, view permission
    // and user filters, tested here with a set of one. *exists therefore means "may be in this
    // collection".
    CStdSet<int> candidates, valid;
    if (!candidates.add(recordID) || !getValidItemIDs(candidates, &valid)) return 0;
    present = valid.contains(recordID);
  }
  *exists = present;
  if (present) {
    int member = 0, stored = 0;
    if (!ok(m_recordIDs->addID(recordID, &member, &stored))) return 0;
    *wasMember = member;
    *position = stored;
    // A record that was already a member is in the sorting too, so it is left alone there. For a
    // new one the sorting step receives position and can replace the index in m_recordIDs stored
    // just above.
    if (!member && !addRecordToSorting(recordID, pack, position, record)) return 0;
  }
  return 1;
}

int CVleCollection::startProgress(IProgress* progress, int32 count) {
  if (!progress || m_closed) return 1;
  const CXString text = dbeModuleString(m_isCategoryCollection ? kdbeStrAddingCategories : kdbeStrAddingRecords);
  // The maximum is never below the number of updates bulkAdd sends. If the step were 100, 250
  // records would give a maximum of 3 and three updates.
  return ok(progress->init(text, 0, 1)) && ok(progress->setMaxValue(unsigned(count / kProgressStep + 1)));
}

int CVleCollection::addRecordsByIDProgressUpdate(int32* recordIDs, int32 count, int32* added, IProgress* progress,
                                                 int32 notify) {
  int32 n = 0;
  if (!checkAccessible()) return 0;
  if (count < 0 || (count > 0 && !recordIDs)) return uerNoError(kdbeErrBadArgument);
  if (!getCount(&n)) return 0;
  // An empty, unrestricted collection that gets few records takes the base class's path. With any
  // filter present the records must go through bulkAdd, which ends by restricting the set.
  if (n == 0 && count < kSimpleAddLimit && !m_liveQuery && !m_viewPermissionQuery && m_userFilters.isEmpty()) {
    return CCommonCollection::addRecordsByIDProgressUpdate(recordIDs, count, added, progress, notify);
  }
  int32 total = 0;
  if (!startProgress(progress, count) || !writeLock()) return 0;
  const int done = bulkAdd(recordIDs, count, &total, progress);
  if (!writeUnlock() || !done) return 0;
  // Sent after the write lock is given back, so listeners can read the collection.
  if (notify && total > 0) notifyCollectionChanged();
  if (added) *added = total;
  return 1;
}

// The last argument is ignored and no change event is sent, so announcing the change is left to
// the caller.
int CVleCollection::addRecordsByIDProgressUpdate_alreadyLocked(int32* recordIDs, int32 count, int32* added,
                                                               IProgress* progress, int32) {
  if (count < 0 || (count > 0 && !recordIDs)) return uerNoError(kdbeErrBadArgument);
  if (!startProgress(progress, count) || !writeLock()) return 0;
  int32 total = 0;
  const int done = bulkAdd(recordIDs, count, &total, progress);
  if (!writeUnlock() || !done) return 0;
  if (added) *added = total;
  return 1;
}

int CVleCollection::bulkAdd(int32* recordIDs, int32 count, int32* added, IProgress* progress) {
  resetMasterCategory();
  CInterfacePtr<IIDList> tableIDs, snapshot;
  if (!m_table) return uerNoError(kdbeErrTableClosed);
  if (!ok(m_table->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&tableIDs))) || !tableIDs) {
    return uerNoError(kdbeErrNoInterface);
  }
  // Membership in the table is tested against a memory copy, so the loop works on one fixed state
  // of the table's IDs.
  if (!ok(createMemIDListInstance(&snapshot)) || !ok(snapshot->copyFrom(tableIDs))) return 0;
  // Sorting is done on a copy, which leaves the caller's array in its order.
  std::vector<int32> sorted(recordIDs, recordIDs + count);
  std::sort(sorted.begin(), sorted.end());
  int32 total = 0;
  for (size_t index = 0; index < sorted.size(); ++index) {
    int present = 0, at = 0;
    if (!ok(snapshot->hasID(sorted[index], &present, &at))) return 0;
    if (present) {
      int member = 0, position = 0;
      if (!ok(m_recordIDs->addID(sorted[index], &member, &position)) ||
          (!member && !addRecordToSorting(sorted[index], nullptr, &position, nullptr))) {
        return 0;
      }
      // Counts the IDs the table knows, including repeats and records that were members before.
      // For 5, 5, 8 with 8 unknown to the table, the total is 2.
      ++total;
    }
    // Counting down from the end makes the last record hit remainder 0, so even a short list sends
    // one update. A failing update is treated as the user's cancel, and the records added so far
    // are not taken out here.
    if (progress && (sorted.size() - 1 - index) % kProgressStep == 0 && !ok(progress->addValue(1))) {
      return uerNoError(kdbeErrCanceled);
    }
  }
  *added = total;
  // The restrictions are applied once to the whole set, not per record as in
  // addRecordByID_func_alreadyLocked.
  return preselectRecords(nullptr);
}

// ---- Removing and moving

int CVleCollection::removeOneRecord_func_alreadyLocked(int32 recordID, int32* removed, int32* position, IRecord* record,
                                                       IPack* pack) {
  int present = 0, at = -1;
  if (!checkNotClosed() || !ok(m_recordIDs->removeID(recordID, &present, &at))) return 0;
  *removed = present;
  *position = at;
  // The sorting is touched only if the record was really in the set. Removing a non-member
  // succeeds with *removed at 0.
  return !present || removeRecordFromSorting(recordID, pack, position, record);
}

int CVleCollection::removeRecords(int32 start, int32 count, int32* removed) {
  if (!checkAccessible()) return 0;
  int32 total = 0;
  // Goes from the last position down, because a removal shifts the records behind it: for start 2
  // and count 3 it takes 4, 3, 2, and the positions still to come keep their records.
  for (int32 position = start + count - 1; position >= start; --position) {
    int32 id = 0, got = 0, one = 0;
    if (!readLock()) return 0;
    const int read = getIDsHelper(position, 1, &id, &got);
    // The read lock is given back before removeOneRecord, which changes the set.
    if (!readUnlock() || !read) return 0;
    if (got == 0) break;
    if (!removeOneRecord(id, &one, 0, nullptr, nullptr)) return 0;
    total += one ? 1 : 0;
  }
  if (removed) *removed = total;
  return 1;
}

int CVleCollection::moveRecordByID(int32 recordID, int32 to, int32* from) {
  // The old position is for callers that want it, as the other counts are.
  if (from) *from = -1;
  if (!checkAccessible() || !writeLock()) return 0;
  // Noted before setFreesorted changes the mode, as the event at the end depends on the mode at
  // entry.
  const bool switchesOrder = m_sortMode != 2;
  int present = 0, position = 0, count = 0;
  // The switch sends its own sorting event.
  int done = !switchesOrder || setFreesorted();
  done = done && ok(m_orderList->hasID(recordID, &present, &position)) && (present || uerNoError(kdbeErrNotFound)) &&
         ok(m_orderList->countIDs(&count));
  // The order list gives a stored position, while from and to are display positions, so a reversed
  // collection needs the mirror image.
  if (done && isReversed()) position = count - position - 1;
  done = done && moveRecord(position, to);
  if (done && from) *from = position;
  if (!writeUnlock() || !done) return 0;
  if (switchesOrder) notifyFreeOrder();
  return 1;
}

void CVleCollection::notifyFreeOrder() {
  m_collectionSource.notifyCollectionSortingChanged(this, m_catalogID, 2, 0, CStdVector<tSortFieldDescriptor>());
}

int CVleCollection::moveRecord_func_alreadyLocked(int32 from, int32 to) {
  int count = 0;
  if (!ensureOrderList() || !ok(m_orderList->countIDs(&count))) return 0;
  // Both ends must name existing records. A target equal to count, meaning "after the last", is
  // refused as well.
  if (from < 0 || to < 0 || from >= count || to >= count) return uerNoError(kdbeErrNotFound);
  // Display positions are mirrored back to stored ones. With 5 records in reversed order, a move
  // from 0 to 3 becomes a move from 4 to 1 in the list.
  return isReversed() ? ok(m_orderList->moveID(count - from - 1, count - to - 1)) : ok(m_orderList->moveID(from, to));
}
