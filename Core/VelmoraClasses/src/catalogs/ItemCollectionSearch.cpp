// The item collection's searches, item IDs and changes of content and
// order (CItemCollection.h), and the record writes it forwards to the table.
// Item IDs are kept in blocks of 4096 positions until the collection
// changes; every change that passes through here drops them once the
// component has made it.

#include <new>

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPositionBlocks.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "ICollectionClient.h"
#include "IQuery.h"
#include "ITableAddBatch.h"
#include "ITableClient.h"
#include "QueryUtils.h"
#include "uerErrors.h"

namespace {

// Carries out a collection's operations by fetching the component clients through checkConsistency
// and forwarding each request to one of them: membership, order and searches go to the collection
// component, records to the table component. Methods answer 1 or 0, with succeeded turning
// component result codes into that form, and results come back through pointers. Calls wrapped in
// changeContent drop the shared ID blocks after the component has succeeded. getItemIDs fills
// those blocks on demand, and hasItem looks in them before it asks the component. Access to the
// blocks goes through m_lock, which is not held here while a component is called directly.
typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The table count of countItems covers the whole table.
constexpr int kWholeTable = -2;
// The value mode of a formula field.
constexpr tFieldValueMode kFormulaValueMode = 1;

// Answers success with a count of zero. The count is optional, so a null pointer is skipped. Since
// nothing was added, the callers leave the ID blocks alone.
int noItemsAdded(unsigned* added) {
  if (added) *added = 0;
  return 1;
}

// How a block of the collection's IDs is fetched from its component.
auto fetchIDs(ICollectionClient* client) {
  // The lambda keeps the bare client pointer, so it may be used only while the caller's interface
  // pointer still holds the client. It asks for a full block whatever the reader wanted; the last
  // block of a collection can come back shorter.
  return [client](unsigned first, CStdVector<int>* ids) {
    return succeeded(client->getRecordIDs(first, kPositionBlockSize, ids)) ? 1 : 0;
  };
}

}  // namespace

// The call receives the client and returns its result code. The blocks are cleared after the
// component's change, not before: a reader coming in between would otherwise refill them with the
// old order, and that would then stay. When the check or the call fails, the blocks are kept.
template <class Call>
int CItemCollection::changeContent(Call call) {
  CInterfacePtr<ICollectionClient> client;
  if (!checkConsistency(nullptr, nullptr, &client, nullptr) || !succeeded(call(client))) return 0;
  clearIDCache();
  return 1;
}

// clear_locked expects the lock to be held by its caller, hence the guard. Do not call it without
// one, as readers look into the same blocks from other threads.
void CItemCollection::clearIDCache() {
  Guard guard(m_lock);
  m_idBlocks.clear_locked();
}

// ---- Searching

int CItemCollection::find(IQuery* query, tQueryCombine mode) {
  CInterfacePtr<IQuery> held(query);
  // A null query stands for a search that finds nothing, built for this collection's table. It is
  // still combined by the mode, so with kQueryCombineNew it empties the collection, while with
  // kQueryCombineExtend it adds nothing.
  if (!query) {
    CXString table;
    if (!getTableName(&table) || !quCreateFindNothingQuery(table, &held)) return 0;
  }
  return changeContent([&](ICollectionClient* client) -> tResultCode {
    // A mode outside these three counts as success without any search, and changeContent then
    // still drops the ID blocks.
    switch (mode) {
      case kQueryCombineNew:
        return client->queryNew(held);
      case kQueryCombineWithin:
        return client->queryIn(held);
      case kQueryCombineExtend:
        return client->queryExtend(held);
      default:
        return kcomSuccess;
    }
  });
}

int CItemCollection::findAll() {
  return changeContent([](ICollectionClient* client) { return client->findAll(); });
}

// Unlike find, this passes the query on as it is, with no substitute for null.
int CItemCollection::addFilter(const CXString& name, IQuery* query) {
  return changeContent([&](ICollectionClient* client) { return client->addFilter(name, query); });
}

int CItemCollection::removeFilter(const CXString& name) {
  return changeContent([&](ICollectionClient* client) { return client->removeFilter(name); });
}

// ---- Listing

int CItemCollection::countItems(int* count, unsigned* tableCount) {
  CInterfacePtr<ICollectionClient> client;
  CInterfacePtr<ITableClient> table;
  if (!checkConsistency(nullptr, nullptr, &client, &table)) return 0;
  unsigned records = 0;
  // Both results are optional, and a null pointer spares the component call behind it. The
  // multi-catalog collection passes a null count to get the table's number alone.
  if (count) {
    if (!succeeded(client->countRecords(&records))) return 0;
    *count = int(records);
  }
  // By now the collection's count is written, so a failure here returns 0 with count already
  // changed.
  return !tableCount || succeeded(table->countRecords(kWholeTable, tableCount));
}

// The answer is in has; the return value only tells whether it could be determined. An absent item
// therefore gives 1 with has at 0.
int CItemCollection::hasItem(int id, int* has) {
  *has = 0;
  {
    Guard guard(m_lock);
    unsigned position = 0;
    if (!guard.locked()) return 0;
    // Only a hit settles the question. The blocks cover just the positions read so far, so an ID
    // that is missing from them may still be in the collection.
    if (m_idBlocks.position_locked(id, &position)) {
      *has = 1;
      return 1;
    }
  }
  // The guard's scope has ended, so the component calls below run without the lock taken here. An
  // empty collection is answered from its count, has staying 0, and hasRecord is not called.
  int count = 0;
  CInterfacePtr<ICollectionClient> client;
  if (!countItems(&count, nullptr)) return 0;
  return count == 0 || (checkConsistency(nullptr, nullptr, &client, nullptr) && succeeded(client->hasRecord(id, has)));
}

int CItemCollection::idBlock(ICollectionClient* client, unsigned number, CPositionBlocks<int>::tBlock* ids) {
  return m_idBlocks.block(m_lock, number, fetchIDs(client), ids);
}

// Positions are unsigned: the first and the count are taken as such.
int CItemCollection::getItemIDs(int start, int count, CStdVector<int>* ids) {
  // The output is emptied before the checks, so it holds no old IDs even when the call fails.
  ids->clear();
  // A count of 0 succeeds without looking for the component. A count of -1 passes this test and
  // becomes 4294967295 in the cast below.
  if (count == 0) return 1;
  CInterfacePtr<ICollectionClient> client;
  return checkConsistency(nullptr, nullptr, &client, nullptr) &&
         m_idBlocks.read(m_lock, unsigned(start), unsigned(count), fetchIDs(client), ids);
}

// Asks the component rather than the ID blocks, which need not hold the item's position.
int CItemCollection::getItemPosition(int id, int* position) {
  CInterfacePtr<ICollectionClient> client;
  return checkConsistency(nullptr, nullptr, &client, nullptr) && succeeded(client->getRecordPosition(id, position));
}

// ---- Changing the collection

int CItemCollection::addItemByID(int id, int* position, int* valid) {
  // The blocks are dropped whenever the call succeeds, whatever position and valid report.
  return changeContent([&](ICollectionClient* client) { return client->addRecordByID(id, position, valid); });
}

// Adding nothing is answered without asking the collection component.
int CItemCollection::addItemsByID(const CStdVector<int>& ids, unsigned* added, IProgress* progress) {
  CStdArray<int> array;
  if (ids.isEmpty()) return noItemsAdded(added);
  return ids.toArray(&array) &&
         changeContent([&](ICollectionClient* client) { return client->addRecordsByID(array, added, progress); });
}

int CItemCollection::addItemsByID(const CStdSet<int>& ids, unsigned* added, IProgress* progress) {
  CStdArray<int> array;
  if (ids.isEmpty()) return noItemsAdded(added);
  return ids.toArray(&array) &&
         changeContent([&](ICollectionClient* client) { return client->addRecordsByID(array, added, progress); });
}

// There is no shortcut for an empty list as there is when adding: it goes to the component, and
// success drops the blocks.
int CItemCollection::removeItemsByID(const CStdVector<int>& ids, unsigned* removed) {
  CStdArray<int> array;
  return ids.toArray(&array) &&
         changeContent([&](ICollectionClient* client) { return client->removeRecordsByID(array, removed); });
}

int CItemCollection::removeItemsByID(const CStdSet<int>& ids, unsigned* removed) {
  CStdArray<int> array;
  return ids.toArray(&array) &&
         changeContent([&](ICollectionClient* client) { return client->removeRecordsByID(array, removed); });
}

// A move leaves membership as it was but shifts positions, and the blocks are indexed by position,
// so they have to go as well.
int CItemCollection::moveItem(unsigned from, unsigned to) {
  return changeContent([&](ICollectionClient* client) { return client->moveRecord(from, to); });
}

int CItemCollection::moveItemByID(int id, unsigned to, int* oldPosition) {
  return changeContent([&](ICollectionClient* client) { return client->moveRecordByID(id, to, oldPosition); });
}

int CItemCollection::setSorting(const _GUID& field) {
  return changeContent([&](ICollectionClient* client) { return client->setSorting(field); });
}

int CItemCollection::setSortDirection(int direction) {
  return changeContent([&](ICollectionClient* client) { return client->setSortDirection(direction); });
}

int CItemCollection::setFreesorted() {
  return changeContent([](ICollectionClient* client) { return client->setFreesorted(); });
}

int CItemCollection::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) {
  CInterfacePtr<ICollectionClient> client;
  return checkConsistency(nullptr, nullptr, &client, nullptr) && succeeded(client->setSorting(fields, progress));
}

int CItemCollection::getSorting(int* kind, _GUID* field, int* direction) {
  CInterfacePtr<ICollectionClient> client;
  return checkConsistency(nullptr, nullptr, &client, nullptr) && succeeded(client->getSorting(kind, field, direction));
}

int CItemCollection::getSorting(int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  CInterfacePtr<ICollectionClient> client;
  return checkConsistency(nullptr, nullptr, &client, nullptr) &&
         succeeded(client->getSorting(kind, direction, fields));
}

// ---- Records

int CItemCollection::createItem(IRecord* record, IRecord** stored) {
  CInterfacePtr<ITableClient> table;
  return checkConsistency(nullptr, nullptr, nullptr, &table) && succeeded(table->addRecord(record, stored));
}

int CItemCollection::createItemUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined,
                                           IRecord** stored, CStdSet<int>* found) {
  CInterfacePtr<ITableClient> table;
  return checkConsistency(nullptr, nullptr, nullptr, &table) &&
         succeeded(table->addRecordUnlessFound(record, guard, examined, stored, found));
}

int CItemCollection::getAddBatch(ITableAddBatch** batch) {
  // The silent scope spans the whole query for the interface. On success the caller owns the
  // reference that QueryInterface hands out and must release it. A success code with a null batch
  // still counts as failure.
  CuerSilentScope silent;
  CInterfacePtr<ITableClient> table;
  return checkConsistency(nullptr, nullptr, nullptr, &table) &&
         succeeded(table->QueryInterface(IID_ITableAddBatch, reinterpret_cast<void**>(batch))) && *batch;
}

int CItemCollection::saveItem(IRecord* record, IRecord** stored) {
  CInterfacePtr<ITableClient> table;
  return checkConsistency(nullptr, nullptr, nullptr, &table) && succeeded(table->updateRecord(record, stored));
}

// Only a record of this collection: an ID from elsewhere in the table
// answers as one that does not exist.
int CItemCollection::deleteItem(int id) {
  CInterfacePtr<ITableClient> table;
  int member = 0;
  // The order matters: a failed lookup ends the chain with its own error, a non-member ends it
  // through uerNoError, which yields 0, and deleteRecord is reached only with member set.
  return checkConsistency(nullptr, nullptr, nullptr, &table) && hasItem(id, &member) &&
         (member || uerNoError(kItemNotInCollection)) && succeeded(table->deleteRecord(id));
}

int CItemCollection::updateFormulaFields(int id, const CStdSet<_GUID>& fields, int updateModificationDate) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<ITableClient> table;
  if (!checkConsistency(nullptr, &layout, nullptr, &table)) return 0;
  CStdSet<_GUID> candidates(fields);
  // An empty set from the caller means all fields the layout lists, not none.
  if (candidates.isEmpty() && !layout->getFieldUIDs(0, &candidates)) return 0;
  CStdSet<unsigned> formulas;
  CStdSet<_GUID>::CIterator it;
  candidates.iterator(&it);
  _GUID field = {};
  while (it.next(&field)) {
    int defined = 0;
    CInterfacePtr<CFieldDefinition> definition;
    tFieldValueMode mode = 0;
    u32 shortID = 0;
    if (!layout->hasFieldDefinition(field, &defined)) return 0;
    // Fields the layout does not define are passed over, while a failed lookup ends the call.
    // Given a formula field, a plain field and an undefined one, only the formula field's short ID
    // reaches the table.
    if (!defined) continue;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getValueMode(&mode) ||
        !definition->getShortID(&shortID))
      return 0;
    if (mode == kFormulaValueMode && !formulas.add(shortID)) return 0;
  }
  // Without any formula field there is nothing to compute, and the call succeeds without asking
  // the table.
  return formulas.isEmpty() || succeeded(table->updateFormulaFields(id, formulas, updateModificationDate));
}

namespace {

// Whether the layout keeps a record of usage of the kind.
bool logsUsage(CLayout* layout, tAssetUsage usage) {
  // A last usage date field is enough for every kind of usage. Without it, the history field must
  // exist and have logging enabled for this kind. Lookups that fail count as no.
  int has = 0;
  if (layout->hasFieldDefinition(g_fidAssetLastUsageDate, &has) && has) return true;
  CInterfacePtr<CFieldDefinition> history;
  int enabled = 0;
  return layout->hasFieldDefinition(g_fidAssetUsageHistory, &has) && has &&
         layout->getFieldDefinition(g_fidAssetUsageHistory, &history) &&
         history->isAssetUsageLoggingEnabled(usage, &enabled) && enabled;
}

}  // namespace

// Logging is a side effect that must not stop the caller: the answer is 1 even if the check fails,
// the layout logs nothing or the component refuses, and the component's result is not looked at.
int CItemCollection::logUsage(int id, tAssetUsage usage, const CXString* text) {
  CuerSilentScope silent;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<ICollectionClient> client;
  if (checkConsistency(nullptr, &layout, &client, nullptr) && logsUsage(layout, usage))
    client->logUsage(id, usage, text);
  return 1;
}
