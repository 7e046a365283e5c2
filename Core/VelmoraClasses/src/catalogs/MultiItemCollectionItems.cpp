// The multi-catalog collection's items, searches, filters and sorting
// (CMultiItemCollection.h). Identifiers are kept in blocks of 4096
// positions (CPositionBlocks.h) until the list changes; every change that passes through here
// empties them once the component has made it.

#include <new>

#include "CActionManager.h"
#include "CCatalogerManager.h"
#include "CCthLockGuard.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CPositionBlocks.h"
#include "CRecordFilterSet.h"
#include "CRecordFilterSets.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "IQuery.h"
#include "QueryUtils.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "updProductInfo.h"

namespace {

// Manages one list of items drawn from several catalogs, each item named by its catalog ID and
// item ID. Work on the list itself goes to the super collection component, and changes wrapped in
// changeContent drop the cached identifier blocks once they succeed. Work on a single catalog goes
// to its CItemCollection in m_catalogs, reached by ID or by walking them with forEachMember.
// Adding a filter needs both paths: the members take the filter first, then the list is narrowed
// by a search. m_lock guards the identifier blocks and the walk over the members.
typedef CCthLockGuard<CCthRecursiveLock> Guard;

// getItemPosition reads the list in windows of this many identifiers.
constexpr unsigned kPositionWindow = 16384;

}  // namespace

// Clears the blocks only after the component has succeeded; clearing first would let a reader
// refill them with the old list. A failed check or call leaves them in place.
template <class Call>
int CMultiItemCollection::changeContent(Call call) {
  CInterfacePtr<ISuperCollectionClient> client;
  if (!checkConsistency(nullptr, &client) || !succeeded(call(client))) return 0;
  clearIDCache();
  return 1;
}

// The call gets each catalog's ID and collection and returns 0 to stop the walk, which then fails
// as a whole; what earlier members did is not undone. Without members it succeeds. m_lock is held
// throughout, so the call must not add or remove catalogs, which would shift the positions being
// walked. Members take their own lock inside this one, so code holding a member's lock must not
// wait for this one.
template <class Call>
int CMultiItemCollection::forEachMember(Call call) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  for (unsigned position = 0; position < m_catalogs.size(); ++position) {
    int id = 0;
    CInterfacePtr<CItemCollection> member;
    if (!m_catalogs.getKeyValue(position, &id, &member) || !call(id, member)) return 0;
  }
  return 1;
}

void CMultiItemCollection::clearIDCache() {
  Guard guard(m_lock);
  m_idBlocks.clear_locked();
}

// ---- Listing

int CMultiItemCollection::countItems(unsigned* count, unsigned* total) {
  CInterfacePtr<ISuperCollectionClient> client;
  unsigned listed = 0;
  if (!checkConsistency(nullptr, &client) || !succeeded(client->countItems(&listed))) return 0;
  if (count) *count = listed;
  // Without total the members are not visited, which keeps the repeated counting in
  // getItemPosition cheap.
  if (!total) return 1;
  // The total is the sum of the members' table counts, but never less than the list. Tables of 100
  // and 40 records give 140; with 150 items listed the answer is 150. The numbers are read one
  // after another, so they need not match each other.
  unsigned records = 0;
  const int counted = forEachMember([&](int, CItemCollection* member) {
    unsigned tableCount = 0;
    if (!member->countItems(nullptr, &tableCount)) return 0;
    records += tableCount;
    return 1;
  });
  if (!counted) return 0;
  *total = records < listed ? listed : records;
  return 1;
}

int CMultiItemCollection::getItemIdentifiers(unsigned start, unsigned count,
                                             CStdVector<tItemIdentifier>* identifiers) {
  CInterfacePtr<ISuperCollectionClient> client;
  // A failed check returns before the output is cleared, so identifiers then keeps its old
  // content.
  if (!checkConsistency(nullptr, &client)) return 0;
  identifiers->clear();
  if (count == 0) return 1;
  // The lambda refers to the local client, which lives until read has returned. It fetches whole
  // blocks, whatever part of one the caller asked for.
  const auto fetch = [&](unsigned first, CStdVector<tItemIdentifier>* block) {
    return succeeded(client->getItemIdentifiers(first, kPositionBlockSize, block));
  };
  return m_idBlocks.read(m_lock, start, count, fetch, identifiers);
}

// The count is read again after each window, so that a list that shrinks
// meanwhile ends the search.
int CMultiItemCollection::getItemPosition(const tItemIdentifier& item, int* position) {
  *position = -1;
  // An item that is not listed gives 1 with position -1; 0 means that the list could not be read.
  unsigned count = 0;
  if (!countItems(&count, nullptr)) return 0;
  // The window is four blocks of 4096, so windows start on block boundaries and no block is split
  // between two of them. An item at position 20000 is missed in the first window, then found in
  // the one starting at 16384 with index 3616, and the sum is 20000.
  for (unsigned window = 0; window < count; window += kPositionWindow) {
    CStdVector<tItemIdentifier> identifiers;
    int index = -1;
    if (!getItemIdentifiers(window, kPositionWindow, &identifiers) || !identifiers.indexOf(item, &index)) return 0;
    if (index >= 0) {
      *position = int(window) + index;
      return 1;
    }
    if (!countItems(&count, nullptr)) return 0;
  }
  return 1;
}

int CMultiItemCollection::hasItem(int catalogID, int itemID, int* has) {
  *has = 0;
  const tItemIdentifier wanted = {catalogID, itemID};
  CInterfacePtr<CItemCollection> member;
  {
    Guard guard(m_lock);
    unsigned position = 0;
    if (!guard.locked()) return 0;
    // A hit in the blocks answers at once. A miss proves nothing, since they hold only the parts
    // of the list read so far.
    if (m_idBlocks.position_locked(wanted, &position)) {
      *has = 1;
      return 1;
    }
    // A catalog that is not a member is an ordinary no: the call succeeds with has at 0.
    if (!m_catalogs.get(catalogID, &member)) return 1;
  }
  // The member is asked after the guard's scope has ended, so its component calls do not hold up
  // this collection; the interface pointer keeps it alive until then.
  return member->hasItem(itemID, has);
}

// The list is not consulted: the catalog's own collection loads the item, through its record
// cache, whether or not the item is listed here.
int CMultiItemCollection::getItemByID(int catalogID, int itemID, CItem** item) {
  CInterfacePtr<CItemCollection> member;
  return getItemCollection(catalogID, &member) && member->getItemByID(itemID, item);
}

// ---- Changing the list

int CMultiItemCollection::moveItem(unsigned from, unsigned to) {
  return changeContent([&](ISuperCollectionClient* client) { return client->moveItem(from, to); });
}

int CMultiItemCollection::addItem(int catalogID, int itemID, unsigned* position) {
  return changeContent([&](ISuperCollectionClient* client) { return client->addItem(catalogID, itemID, position); });
}

// The items go to the component by non-const reference, so callers should not count on finding
// them unchanged.
int CMultiItemCollection::addItems(CStdVector<tItemIdentifier>& items, IProgress* progress) {
  return changeContent([&](ISuperCollectionClient* client) { return client->addItems(items, progress); });
}

int CMultiItemCollection::removeItem(int catalogID, int itemID, int* position) {
  return changeContent(
      [&](ISuperCollectionClient* client) { return client->removeItem(catalogID, itemID, position); });
}

int CMultiItemCollection::removeItems(const CStdVector<tItemIdentifier>& items) {
  return changeContent([&](ISuperCollectionClient* client) { return client->removeItems(items); });
}

// The emptying is a search with kQueryCombineNew that replaces the list. It runs through find and
// so drops the identifier blocks too.
int CMultiItemCollection::removeAllItems() {
  CStdPtrMap<int, IQuery*> queries;
  return quMultiQueryFromString(CXString(), CXString(), this, 0, &queries) && find(queries, kQueryCombineNew);
}

int CMultiItemCollection::getItemFieldValues(CStdVector<tItemIdentifier>* items, const CStdSet<_GUID>& fields,
                                             IPack** values) {
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getItemFieldValues(items, fields, values));
}

int CMultiItemCollection::getDailyStatistics(const _GUID& field, unsigned start, unsigned* counts,
                                             unsigned dayCount) {
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(nullptr, &client) &&
         succeeded(client->getDailyStatistics(field, start, counts, dayCount));
}

// ---- Searching and filters

int CMultiItemCollection::find(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine) {
  return changeContent([&](ISuperCollectionClient* client) { return client->find(queries, combine); });
}

int CMultiItemCollection::findAll() {
  return changeContent([](ISuperCollectionClient* client) { return client->findAll(); });
}

int CMultiItemCollection::find(const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,
                               const CXString& recordFilterName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CRecordFilterSets> sets;
  CInterfacePtr<CRecordFilterSet> set;
  int usesQuery = 0;
  CXString text;
  CStdPtrMap<int, IQuery*> queries;
  // The steps build on each other: the session gives the filter sets, the name picks one, and its
  // query text is parsed only if usesQuery is set. Otherwise queries stays empty and the component
  // gets just the filter's name. Nothing in the list has changed if any step fails.
  if (!checkConsistency(&session, nullptr) || !CRecordFilterSets::createRecordFilterSets(session, 0, &sets) ||
      !sets->getSet(recordFilterName, &set) || !set->getQueryString(&usesQuery, &text) ||
      (usesQuery && !quMultiQueryFromString(text, uiuGetCurrentLocale(), this, 0, &queries)))
    return 0;
  return changeContent([&](ISuperCollectionClient* client) {
    return client->find(sourceTable, sourceItems, recordFilterName, queries);
  });
}

// Every member catalog needs its query; the first that lacks one or
// refuses the filter ends the walk, the filters added so far staying.
int CMultiItemCollection::addFilter(const CXString& name, const CStdPtrMap<int, IQuery*>& queries) {
  const int added = forEachMember([&](int id, CItemCollection* member) {
    CInterfacePtr<IQuery> query;
    return queries.get(id, &query) && member->addFilter(name, query);
  });
  // The list is narrowed only once every member has the filter. If this search fails, the call
  // returns 0 although the filters remain on the members.
  return added && find(queries, kQueryCombineWithin);
}

// Works on the members alone; the list is not searched again here. The first member that refuses
// ends the walk, and filters already removed stay removed.
int CMultiItemCollection::removeFilter(const CXString& name) {
  return forEachMember([&](int, CItemCollection* member) { return member->removeFilter(name); });
}

// Each call is one ageing step in every member. A field used now is set to 50 and lowered to 49 in
// the same call; if it is not used again, the 49th call after that removes it.
int CMultiItemCollection::updateWantedFields(const CStdSet<_GUID>& fields) {
  return forEachMember([&](int, CItemCollection* member) { return member->updateWantedFields(fields); });
}

// ---- Sorting

int CMultiItemCollection::setSortDirection(int direction) {
  return changeContent([&](ISuperCollectionClient* client) { return client->setSortDirection(direction); });
}

int CMultiItemCollection::setSorting(const _GUID& field, IProgress* progress) {
  return changeContent([&](ISuperCollectionClient* client) { return client->setSorting(field, progress); });
}

int CMultiItemCollection::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) {
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->setSorting(fields, progress));
}

int CMultiItemCollection::setFreesorted() {
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->setFreesorted());
}

int CMultiItemCollection::getSorting(int* mode, _GUID* field, int* direction) {
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getSorting(mode, field, direction));
}

int CMultiItemCollection::getSorting(int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
  CInterfacePtr<ISuperCollectionClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getSorting(mode, direction, fields));
}

// ---- Asset actions

// In this process the action manager of the asset actions runs them; it
// comes with them.
int CMultiItemCollection::doAssetAction(const CXString& action, CAsset* asset, CAssetCollection** result) {
  CInterfacePtr<CVelmoraSession> session;
  int remote = 0;
  if (!checkConsistency(&session, nullptr) || !session->isRemoteSession(&remote)) return 0;
  // The remote query comes first, so its failure ends the call in either case. The action runs in
  // this process if the session is not remote or the product test is true; only a remote session
  // without that goes to the cataloger manager.
  if (updProductIsVelmoraTool() || !remote) return CActionManager::doAssetAction(this, action, asset, result);
  return CVelmora::g_catalogerManager.doAssetAction(this, action, asset, result);
}
