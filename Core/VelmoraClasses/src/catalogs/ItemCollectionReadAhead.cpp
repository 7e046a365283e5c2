// The item collection's read-ahead (CItemCollection.h): a caller that walks
// the items in their order has the records of the next positions read in
// one frame of the collection component, with the wanted fields, and its
// loads take them from the window (RecordWindow.h) instead of asking for
// each record.
//
// A walk is known by its second step: the load of the item at the
// position behind the one loaded before. Its first load, like every load
// out of order, reads its record alone, so that an item whose fields are
// not known yet completes them first and the read-ahead brings them all.
// Positions are only what the ID blocks held when the walk was seen; the
// records are read by ID, so a walk whose positions moved reads records
// still, only not ahead until it is seen again.

#include <algorithm>
#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "CItem.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPositionBlocks.h"
#include "FieldIdentifiers.h"
#include "ICollectionClient.h"
#include "catalogs/RecordWindow.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// In a list of requested fields: the record's categories are left out.
constexpr unsigned kWithoutCategories = 0xFFFFFFF3;

// Errors recorded whatever the caller's mode, for the length of a scope:
// the frame read tells a record gone, and the proxy an older server, by
// the error they meet.
class CRecordingScope {
 public:
  CRecordingScope() : m_previous(uerSetMode(kuerModeRecord)) {}
  ~CRecordingScope() { uerSetMode(m_previous); }
  CRecordingScope(const CRecordingScope&) = delete;
  CRecordingScope& operator=(const CRecordingScope&) = delete;

 private:
  int m_previous;
};

}  // namespace

int CItemCollection::takeFromWindow_locked(int id, const CStdSet<unsigned>& wanted, CRecordCacheEntry** cached,
                                           CStdSet<unsigned>* missing) {
  CRecordCacheEntry* entry = nullptr;
  unsigned position = 0;
  if (!m_window || !m_window->take(id, wanted, &entry, &position)) return 0;
  m_walkNext = position + 1;
  // A record the read found gone is read alone, which fails as it fails
  // for one not read ahead.
  if (!entry) return 0;
  if (*cached) (*cached)->Release();
  *cached = entry;
  missing->clear();
  return 1;
}

int CItemCollection::planReadAhead_locked(int id, const CStdSet<unsigned>& wanted, tReadAhead* plan) {
  plan->due = 0;
  plan->fetchFirst = false;
  if (!m_batch) return 1;
  const unsigned block = m_walkNext / kPositionBlockSize;
  const CPositionBlocks<int>::tBlock ids = m_idBlocks.find_locked(block);
  // A walk under way (a window read for it) fetches the block it goes on
  // in; any other load looks only in the blocks at hand.
  if (!ids && m_window) {
    plan->fetchFirst = true;
    plan->block = block;
    return 1;
  }
  const unsigned at = m_walkNext % kPositionBlockSize;
  int next = 0;
  if (ids && at < ids->size() && ids->get(at, &next) && next == id) {
    // Without wanted fields there is nothing to read ahead yet.
    if (wanted.isEmpty()) {
      ++m_walkNext;
      return 1;
    }
    plan->due = 1;
    plan->first = m_walkNext;
    const unsigned count = std::min(ids->size() - at, m_frameSize);
    return plan->ids.clear() && plan->ids.addAll(*ids, at, count);
  }
  // Not the walk's next item: a walk may go on from this one.
  unsigned position = 0;
  if (m_idBlocks.position_locked(id, &position)) m_walkNext = position + 1;
  return 1;
}

// Planned again, the walk finds its block kept, unless the IDs were
// forgotten meanwhile: then this load reads nothing ahead.
int CItemCollection::planReadAheadInFetchedBlock(ICollectionClient* client, int id, const CStdSet<unsigned>& wanted,
                                                 tReadAhead* plan) {
  CPositionBlocks<int>::tBlock block;
  if (!idBlock(client, plan->block, &block)) return 0;
  Guard guard(m_lock);
  return guard.locked() && planReadAhead_locked(id, wanted, plan);
}

int CItemCollection::readAhead(const tReadAhead& plan, const CStdSet<unsigned>& fields, unsigned drops,
                               unsigned* read) {
  *read = 0;
  CInterfacePtr<ICollectionRecordBatch> batch;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !m_batch) return 0;
    batch = m_batch;
  }
  std::unique_ptr<CRecordWindow> window(new (std::nothrow) CRecordWindow);
  CStdArray<int> ids;
  {
    const CuerPendingErrorScope callersError;
    const CRecordingScope recording;
    if (!window || !plan.ids.toArray(&ids) || !window->read(batch, plan.first, ids.elements, ids.count, fields)) {
      return 0;
    }
  }
  Guard guard(m_lock);
  // A table event during the read may have found some of the records as
  // they were before it: the window would keep them.
  if (!guard.locked() || drops != m_recordCacheDrops) return 0;
  *read = window->end() - plan.first;
  m_window.swap(window);
  return 1;
}

int CItemCollection::shortIDsOf(CLayout* layout, const CStdSet<_GUID>& fields, CStdSet<unsigned>* ids) {
  CStdSet<_GUID>::CIterator it;
  fields.iterator(&it);
  _GUID field = {};
  while (it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    int defined = 0;
    u32 id = 0;
    if (!layout->hasFieldDefinition(field, &defined)) return 0;
    if (!defined) return uerNoError(kFieldMissing);
    if (!layout->getFieldDefinition(field, &definition) || !definition->getShortID(&id) || !ids->add(id)) return 0;
  }
  return 1;
}

int CItemCollection::getRecordsAt(unsigned first, unsigned count, const CStdSet<_GUID>& fields,
                                  CStdPtrVector<IRecord*>* records) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ICollectionRecordBatch> batch;
  CStdSet<unsigned> shortIDs;
  CStdVector<int> ids;
  CStdArray<int> all;
  records->clear();
  // The record's categories come along only when they are asked for.
  if (!checkConsistency(nullptr, &layout, &client, nullptr) || !shortIDsOf(layout, fields, &shortIDs) ||
      (!fields.contains(g_fidCategories) && !shortIDs.add(kWithoutCategories)) ||
      !getItemIDs(int(first), int(count), &ids) || !ids.toArray(&all)) {
    return 0;
  }
  unsigned frameSize = 1;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    batch = m_batch;
    frameSize = m_frameSize;
  }
  std::vector<tBatchRecord> frame(std::min(all.count, frameSize));
  for (unsigned done = 0; done < all.count;) {
    unsigned answered = 1;
    if (batch) {
      const unsigned part = std::min(all.count - done, frameSize);
      if (!succeeded(batch->getRecordsByID(all.elements + done, part, shortIDs, frame.data(), &answered))) return 0;
    } else {
      frame[0].record = nullptr;
      if (!succeeded(client->getRecordByID(all.elements[done], shortIDs, &frame[0].record))) return 0;
    }
    for (unsigned index = 0; index < answered; ++index) {
      if (frame[index].record && !records->add(frame[index].record)) return 0;
      frame[index].record = nullptr;
    }
    done += answered;
  }
  return 1;
}
