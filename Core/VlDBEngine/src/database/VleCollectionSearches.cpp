// The searches and restrictions of the engine's collection
// (VleCollection.h): the four searches with their post-processing, and the
// restriction of the whole set, or of records that join one by one, by the
// master category, the live filter, the view permission and the user
// filters.
//
// A view-permission query alone would admit the records of whatever key it
// names: the collection also keeps to the keys of the calling user (his
// unique ID and his roles), so no caller sees records only another user may
// view.

#include "database/VleCollection.h"

#include <vector>

#include "common/ResultFlags.h"
#include "CPrefs.h"
#include "CStdArray.h"
#include "IIDListExtension.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "tables/SingleCondition.h"
#include "StatisticsManager.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

// A query that finds every record of its table.
int findsAll(IQuery* query) {
  // A null query counts as not finding all, so callers may pass the query of any search kind
  // unchecked.
  tQueryType special{};
  return query && ok(query->getSpecial(&special)) && special == kQueryFindAll;
}

// Runs `query` into `work` (with `extend`, adding to it); with `keys`, only
// the found records that `keys` finds as well count.
int searchInto(ITable* table, IQuery* query, IQuery* keys, IIDList* work, int extend) {
  // With keys, both searches run into lists of their own and only their intersection reaches work.
  // When extending, what work held before is thus not cut by the keys: work 1, found 2 and 3,
  // allowed 3 and 4 gives 1 and 3.
  if (!keys) return ok(extend ? table->searchExtend(query, work) : table->search(query, work));
  CInterfacePtr<IIDList> found, allowed;
  return ok(createMemIDListInstance(&found)) && ok(createMemIDListInstance(&allowed)) &&
         ok(table->search(query, found)) && ok(table->search(keys, allowed)) && ok(found->intersect(allowed)) &&
         ok(extend ? work->merge(found) : work->copyFrom(found));
}

// The IDs of `list`.
int idsOf(IIDList* list, std::vector<int>* ids) {
  int count = 0, got = 0;
  if (!ok(list->countIDs(&count))) return 0;
  ids->assign(size_t(count), 0);
  // Getting fewer IDs than were counted is a failure, so a caller never works with the zeros that
  // fill the rest.
  return count == 0 || (ok(list->getIDs(0, count, ids->data(), &got)) && got == count);
}

}  // namespace

// Narrows ids to those that first or second finds; the two are alternatives, not joint conditions.
// secondKeys limits the matches of second alone. work is scratch space and loses its contents.
int getValidItemIDsForQuery(IQuery* first, IQuery* second, ITable* table, IIDList* work, CStdSet<int>* ids,
                            IQuery* secondKeys) {
  if (!ok(work->removeAllIDs())) return 0;
  // No query means no restriction, so ids stays as it is. This differs from a query that finds
  // nothing, which empties ids.
  if (!table || (!first && !second) || ids->isEmpty()) return 1;
  IQuery* firstKeys = nullptr;
  // A lone second query moves into first place and takes its keys along. Without that it would run
  // as first, unlimited by the keys.
  if (!first) {
    first = second;
    firstKeys = secondKeys;
    second = nullptr;
  }
  if (!searchInto(table, first, firstKeys, work, 0) || (second && !searchInto(table, second, secondKeys, work, 1))) {
    return 0;
  }
  // The survivors are gathered in a set of their own, so ids isn't changed while the iterator
  // walks over it, and it keeps its old contents if a lookup fails.
  CStdSet<int> kept;
  CStdSet<int>::CIterator walk;
  int id = 0;
  walk.initialize(*ids);
  while (walk.next(&id)) {
    int present = 0, position = 0;
    if (!ok(work->hasID(id, &present, &position)) || (present && !kept.add(id))) return 0;
  }
  *ids = kept;
  return 1;
}

// ---- The caller's own view-permission keys

int CVleCollection::ownViewPermissionKeys(IQuery** keys) {
  *keys = nullptr;
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user) || !user) return 1;
  // The query is built in a local and handed over at the very end, so a failure on the way leaves
  // *keys null.
  CInterfacePtr<IQuery> made;
  if (!ok(createQueryInstance(&made)) || !ok(made->setTable(m_tableName))) return 0;
  CInterfacePtr<IUserContext> context;
  if (!ok(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context))) || !context) {
    // Without a user context the caller has no key: the view permission
    // then admits nothing.
    if (!ok(made->setSpecial(kQueryFindNone))) return 0;
  } else {
    CXString uid, key;
    CStdSet<CXString> ownKeys;
    if (!ok(context->getUniqueUserID(&uid)) || !ok(context->getRoleUIDs(&ownKeys))) {
      return uerNoError(kdbeErrInternal);
    }
    // The user's own ID joins the role IDs in one set, so a key that appears in both gives a
    // single condition.
    if (!ownKeys.add(uid)) return 0;
    CStdSet<CXString>::CIterator walk;
    walk.initialize(ownKeys);
    while (walk.next(&key)) {
      // The conditions are joined with OR: a record is admitted if its view-permission field
      // equals any one of the keys.
      if (!ok(made->appendCondition(kQueryOr, CSingleCondition::kViewPermissionField, nullptr, kQueryFindEqual,
                                    key))) {
        return 0;
      }
    }
  }
  *keys = made.detach();
  return 1;
}

// ---- Single records

int CVleCollection::getValidItemIDs(const CStdSet<int>& candidates, CStdSet<int>* valid) {
  // The work is done on a copy of the candidates, and *valid is filled only when every step
  // succeeded. After a failure it is empty, so no unchecked record passes.
  CStdSet<int> ids = candidates;
  CInterfacePtr<IIDList> work;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IQuery> keys;
  valid->clear();
  if (!ok(m_tempFile->createIDListFile(&work)) || (m_viewPermissionQuery && !ownViewPermissionKeys(&keys))) return 0;
  // Without a table the pointer stays null, and getValidItemIDsForQuery then leaves the candidates
  // unfiltered.
  if (m_table && !getITable(&table)) return 0;
  // Live query and view permission widen each other, while each user filter below narrows the
  // result. For candidates 1, 2, 3 with 1 found by the live query, 2 by the permission and 2 and 3
  // by a filter, only 2 remains.
  if (!getValidItemIDsForQuery(m_liveQuery, m_viewPermissionQuery, table, work, &ids, keys)) return 0;
  CStdPtrMap<CXString, IQuery*>::CIterator filters;
  int done = 1;
  filters.initialize(m_userFilters);
  CXString name;
  CInterfacePtr<IQuery> filter;
  while (done && filters.next(&name, &filter)) done = getValidItemIDsForQuery(filter, nullptr, table, work, &ids);
  if (done) *valid = ids;
  return done;
}

// ---- Restricting the whole set

int CVleCollection::emptyAfterFailedRestriction(IQuery* query) {
  CInterfacePtr<ITable> table;
  // The step's own error gives way to the one callers of a restriction
  // are told.
  uerIgnoreError();
  if (!isClosed()) {
    // Errors from the clean-up are kept quiet, so that the one set at the end is what the caller
    // sees.
    const CuerSilentScope silent;
    // The query stays changed: a restriction that failed once admits no
    // record from then on, so no later search can show too much.
    if (ok(query->reset()) && ok(query->setSpecial(kQueryFindNone)) && getITable(&table)) {
      // searchIn keeps the members that the query finds. The query now finds none, so the set ends
      // up empty.
      table->searchIn(query, m_recordIDs);
    }
  }
  // The result is 0 even if the emptying worked, so the "done || ..." of the callers still reports
  // failure.
  return uerNoError(kdbeErrSearchNotCompleted);
}

int CVleCollection::addSubCategories(IIDList* work) {
  // The IDs are read out first because the merge at the end changes the very list they come from.
  std::vector<int> ids;
  CStdSet<int> kids;
  if (!idsOf(work, &ids)) return 0;
  for (const int id : ids)
    if (!m_database->addAllKids(id, 3, &kids)) return 0;
  // The merge is told that the buffer is sorted, so the array taken from the set must be in
  // ascending order.
  CStdArray<int> added;
  CInterfacePtr<IIDListExtension> extension;
  return kids.isEmpty() ||
         (kids.toArray(&added) &&
          ok(work->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension))) && extension &&
          ok(extension->mergeBuffer(added.elements, int(kids.size()), kIDBufferSorted)));
}

int CVleCollection::restrictCategories(IQuery* query, int32 subCategories, IIDList* work) {
  // The categories shown above the found ones never widen what the view
  // permission admits, whoever installed the filter by that name.
  if (query != m_viewPermissionQuery && m_userFilters.contains(CXString(kCategoryTreeFilterName))) {
    CInterfacePtr<IUnsortedIDList> shown;
    CInterfacePtr<IIDList> tree;
    // Dropped before the new tree is fetched, so a failure or an empty answer doesn't leave the
    // tree of an earlier search behind.
    m_categoryTreeList = nullptr;
    if (!ok(createUnsortedMemIDListInstance(&shown)) || !ok(shown->copyFrom(work)) ||
        !m_database->getCategoryTreePack(shown, m_masterCategoryID, nullptr, &tree)) {
      return 0;
    }
    m_categoryTreeList = tree;
    if (tree && !ok(work->merge(tree))) return 0;
  }
  // Counted after the tree was merged but before subcategories are added, so the children of a
  // single category don't hide that it stands alone.
  int count = 0;
  if (!ok(work->countIDs(&count))) return 0;
  // A lone category becomes the master category: work holding just 12 sets m_masterCategoryID to
  // 12, while 12 and 15 leave it unchanged. The live query and the view permission don't name a
  // master, however few records they find.
  if (count == 1 && query != m_liveQuery && query != m_viewPermissionQuery) {
    int got = 0;
    if (!ok(work->getIDs(0, 1, &m_masterCategoryID, &got))) return 0;
  }
  // Subcategories come last, so they are added for the tree's categories as well as for the found
  // ones.
  return !subCategories || addSubCategories(work);
}

// Each filter's result replaces the contents of work and is cut into m_recordIDs at once, so a
// record must pass every filter. Whatever the caller had in work is lost.
int CVleCollection::intersectUserFilters(ITable* table, IIDList* work) {
  CStdPtrMap<CXString, IQuery*>::CIterator filters;
  filters.initialize(m_userFilters);
  CXString name;
  CInterfacePtr<IQuery> filter;
  while (filters.next(&name, &filter)) {
    if (!ok(table->search(filter, work)) || !ok(m_recordIDs->intersect(work))) return 0;
  }
  return 1;
}

int CVleCollection::preselectRecordsUsingQuery(IQuery* query, int32 subCategories) {
  // Nothing to restrict by counts as success and leaves the set as it is.
  if (!query || !m_table) return 1;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> work;
  CInterfacePtr<IQuery> keys;
  // m_recordIDs is changed by the last step alone. keys stays null for every query but the view
  // permission, and searchInto then runs the query without a key check.
  const int done = getITable(&table) && ok(m_tempFile->createIDListFile(&work)) &&
                   (query != m_viewPermissionQuery || ownViewPermissionKeys(&keys)) &&
                   searchInto(table, query, keys, work, 0) &&
                   (!m_isCategoryCollection || restrictCategories(query, subCategories, work)) &&
                   ok(m_recordIDs->intersect(work));
  return done || emptyAfterFailedRestriction(query);
}

int CVleCollection::applyLiveQueryAndViewPermissions(int32 subCategories) {
  // Acts only when both queries are set, because their results must be joined before the set is
  // cut: cutting by one after the other would keep just the records that both find.
  if (!m_table || !m_liveQuery || !m_viewPermissionQuery) return 1;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> work;
  CInterfacePtr<IQuery> keys;
  // Subcategories are added while work holds only the live query's matches, so they never widen
  // the permission's part. With the set 1 to 4, live match 1, permission matches 2 and 3 and own
  // key 3, work becomes 1 and 3, and so does the set.
  const int done = getITable(&table) && ok(m_tempFile->createIDListFile(&work)) && ownViewPermissionKeys(&keys) &&
                   ok(table->search(m_liveQuery, work)) &&
                   (!subCategories || !m_isCategoryCollection || addSubCategories(work)) &&
                   searchInto(table, m_viewPermissionQuery, keys, work, 1) && ok(m_recordIDs->intersect(work)) &&
                   intersectUserFilters(table, work);
  return done || emptyAfterFailedRestriction(m_liveQuery);
}

int CVleCollection::preselectRecordsUsingUserFilters() {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> work;
  if (!getITable(&table)) return 0;
  if (m_userFilters.isEmpty()) return 1;
  // Filters may leave out records of the table, so the set can no longer be taken for all of them.
  m_holdsAll = 0;
  return ok(m_tempFile->createIDListFile(&work)) && intersectUserFilters(table, work);
}

// ---- Searches

int CVleCollection::searchStatistics(CSearchStatisticsLogger** logger) {
  int enabled = 0;
  *logger = nullptr;
  // Inactive statistics are no error: the caller gets success with a null logger and skips the
  // logging.
  if (!CStatisticsManager::getInstance()->isActive(logger) || !*logger) return 1;
  if (!m_database->isStatisticsEnabled(&enabled)) return 0;
  // Statistics switched off for this database look the same to the caller as no logger, so one
  // null test covers both cases.
  if (!enabled) *logger = nullptr;
  return 1;
}

int CVleCollection::performSearchPostProcessing(const CXString* name, int32* sortingDropped) {
  CSearchStatisticsLogger* logger = nullptr;
  CXString catalog;
  int32 count = 0;
  // Subcategories are added to the found set before preselectRecords, so they are subject to the
  // restrictions too and are part of the first count.
  if (m_isCategoryCollection && CPrefs().getPrefBool(kprefFindAddsSubCategoriesKey, 0) &&
      !m_database->addAllSubCategories(&m_xICollection)) {
    return 0;
  }
  if (!searchStatistics(&logger)) return 0;
  // The set is counted here and again after preselectRecords; the difference is what the
  // restrictions took away.
  if (logger && !(m_database->getName(&catalog) && logger->addCatalogName(catalog) && countRecordIDs(&count) &&
                  logger->addFoundRecordsBeforeLiveFilter(unsigned(count)))) {
    return 0;
  }
  if (!preselectRecords(name)) return 0;
  if (logger && !(countRecordIDs(&count) && logger->addFoundRecords(unsigned(count)))) return 0;
  // Sorting comes last because it must match the final set, after the restrictions have removed
  // their records.
  return updateSorting_locked(sortingDropped);
}

int CVleCollection::search_locked(tSearchKind kind, IQuery* query, const CXString* name, int32* sortingDropped) {
  // The first name given stays for the life of the collection's current preselection: while one is
  // stored, names passed by later searches are ignored.
  if (!isClosed() && m_preselectionName.isEmpty() && name) m_preselectionName = *name;
  resetMasterCategory();
  if (m_isCategoryCollection && m_categoryTreeList && !ok(m_categoryTreeList->removeAllIDs())) return 0;
  const CXString* master = m_preselectionName.isEmpty() ? nullptr : &m_preselectionName;
  // Worked out before the search. With user filters present, even a find-all query doesn't make
  // the set complete.
  const int holdsAll = findsAll(query) && m_userFilters.isEmpty();
  CInterfacePtr<ITable> table;
  if (!getITable(&table)) return 0;
  switch (kind) {
    case kSearchAll:
      if (!ok(table->searchAll(m_recordIDs)) || !preselectRecords(master)) return 0;
      // kSearchAll comes with a null query, for which holdsAll is 0, so the flag is set from the
      // filters alone.
      m_holdsAll = m_userFilters.isEmpty();
      return updateSorting_locked(sortingDropped);
    case kSearchNew:
      if (!ok(table->search(query, m_recordIDs))) return 0;
      // Set before the post-processing, so that a restriction step in there can still clear it.
      m_holdsAll = holdsAll;
      return performSearchPostProcessing(master, sortingDropped);
    case kSearchIn:
      if (!ok(table->searchIn(query, m_recordIDs)) || !performSearchPostProcessing(master, sortingDropped)) return 0;
      // Searching within the set can't make it complete: it holds all records only if it did
      // before and the query drops none.
      m_holdsAll = m_holdsAll && holdsAll;
      return 1;
    case kSearchExtend:
      if (!ok(table->searchExtend(query, m_recordIDs))) return 0;
      // Extending never loses records, so one complete side is enough: a partial set extended by a
      // find-all query holds everything.
      m_holdsAll = m_holdsAll || holdsAll;
      return performSearchPostProcessing(master, sortingDropped);
  }
  return uerNoError(kdbeErrBadArgument);
}

int CVleCollection::search(tSearchKind kind, IQuery* query, const CXString* name) {
  if (!checkAccessible()) return 0;
  int32 dropped = 0;
  // If the consistency check fails, the lock isn't taken, and so the unlock below is skipped as
  // well.
  int done = checkConsistency(nullptr) && writeLock();
  if (done) {
    done = search_locked(kind, query, name, &dropped);
    // A set that a failed step left behind holds less than all records:
    // records new in the table must not join it unchecked.
    if (!done) m_holdsAll = 0;
    done = writeUnlock() && done;
  }
  // Sent after unlocking and also after a failure, as a failed search may already have changed the
  // set. The sorting event needs a search that succeeded.
  notifySearched(done && dropped);
  return done;
}

void CVleCollection::notifySearched(int sortingDropped) {
  notifyCollectionChanged();
  if (sortingDropped) {
    // Announces order mode 2 with no sort fields, the same event that notifyFreeOrder sends.
    m_collectionSource.notifyCollectionSortingChanged(this, m_catalogID, 2, 0, CStdVector<tSortFieldDescriptor>());
  }
}

// The forms without a name pass null, which leaves a stored preselection name in force rather than
// clearing it.
int CVleCollection::findAll() { return findAll(nullptr); }
int CVleCollection::queryNew(IQuery* query) { return queryNew(query, nullptr); }
int CVleCollection::queryIn(IQuery* query) { return queryIn(query, nullptr); }
int CVleCollection::queryExtend(IQuery* query) { return queryExtend(query, nullptr); }
int CVleCollection::findAll(const CXString* name) { return search(kSearchAll, nullptr, name); }
int CVleCollection::queryNew(IQuery* query, const CXString* name) { return search(kSearchNew, query, name); }
int CVleCollection::queryIn(IQuery* query, const CXString* name) { return search(kSearchIn, query, name); }
int CVleCollection::queryExtend(IQuery* query, const CXString* name) { return search(kSearchExtend, query, name); }

// For callers that already hold the table lock: the IDs come through the table's already-locked
// entry point, while the collection's own write lock is still taken here.
int CVleCollection::findAll_tableAlreadyLocked() {
  if (!writeLock()) return 0;
  CInterfacePtr<ITableBrowsingPrivate> browsing;
  int32 dropped = 0;
  int done = checkNotClosed() && tableBrowsingPrivate(&browsing) && ok(browsing->findAll_alreadyLocked(m_recordIDs)) &&
             updateSorting_locked(&dropped);
  // A failure clears the flag, as in search, because the set may then be incomplete.
  m_holdsAll = done && m_userFilters.isEmpty();
  done = writeUnlock() && done;
  notifySearched(done && dropped);
  return done;
}
