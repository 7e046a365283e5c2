// The record table's search (VleTable.h): the entry points with their lock,
// deadline and log, the walk of (complex) queries in the three modes,
// conditions on this table and on its sub-tables, the one-lookup word
// range, single text searches, the records with a value for the field
// statistics and the intersect counts of index runs.

#include <algorithm>
#include <set>
#include <vector>

#include "FieldIdentifiers.h"
#include "common/ResultFlags.h"
#include "FourCharCode.h"
#include "IIDListExtension.h"
#include "IIDPairTable.h"
#include "common/QueryPart.h"
#include "tables/SingleCondition.h"
#include "tables/SingleResult.h"
#include "tables/VleTable.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"

namespace {

// How deep complex queries and category sub-queries may nest below the
// outermost query of a search, on one thread. Real queries stay a few
// levels deep; a query built to nest without end must not exhaust the
// stack. Twice the nesting that query packs may bring.
constexpr int kMaxSearchNesting = 128;
// Kept per thread, so searches that run at the same time on different threads do not use up each
// other's depth.
thread_local int t_searchNesting = 0;

// One level of the query walk on the calling thread.
class CSearchNesting {
 public:
  // The count rises before the bound is tested and falls in the destructor, so a refused level is
  // given back too. Copying is ruled out because a copy's destructor would lower the count a
  // second time for one rise.
  CSearchNesting() { ++t_searchNesting; }
  ~CSearchNesting() { --t_searchNesting; }
  CSearchNesting(const CSearchNesting&) = delete;
  CSearchNesting& operator=(const CSearchNesting&) = delete;
  // The outermost query counts as 1, so 128 levels at once pass and the 129th fails with an
  // out-of-range error.
  int withinBound() const { return t_searchNesting <= kMaxSearchNesting ? 1 : uerNoError(kdbeErrOutOfRange); }
};

// Record IDs read from lists and indexes at a time.
constexpr int kIDChunk = 2000;

// Every ID of the list, in its order.
int readIDs(IIDList* list, std::vector<int>* ids) {
  int count = 0;
  if (!ok(list->countIDs(&count))) return 0;
  ids->assign(size_t(std::max(count, 0)), 0);
  for (int start = 0; start < count;) {
    int got = 0;
    if (!ok(list->getIDs(start, std::min(kIDChunk, count - start), ids->data() + start, &got))) return 0;
    if (got <= 0) break;
    start += got;
  }
  return 1;
}

int hasBulkSetOperations(IIDList* list) {
  CInterfacePtr<IIDListExtension> extension;
  return !comFailed(list->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension))) && extension;
}

// The caller's list restricted to (in) or extended by (extend) `working`.
int combine(IIDList* list, IIDList* working, CVleTable::tQueryMode mode) {
  // Changes the caller's list in place and leaves `working` as the operand. Anything but kQueryIn
  // merges, so callers deal with kQueryNew before they get here.
  return ok(mode == CVleTable::kQueryIn ? list->intersect(working) : list->merge(working));
}

// OR adds the IDs one by one; AND keeps the list's IDs that occur among
// them.
int combineIDs(std::vector<int>* ids, tQueryBoolOperation operation, IIDList* list) {
  // Any operation other than OR is treated as AND.
  if (operation == kQueryOr) {
    for (const int id : *ids) {
      if (!ok(list->addID(id, nullptr, nullptr))) return 0;
    }
    return 1;
  }
  CInterfacePtr<IIDListExtension> extension;
  // With no IDs the buffer call is left out, since data() of an empty vector may be null, but the
  // begin and end calls still run so that the intersection with nothing takes place.
  return queryPart(list, IID_IIDListExtension, &extension) && ok(extension->beginIntersect()) &&
         (ids->empty() || ok(extension->intersectBufferPartial(ids->data(), int(ids->size()), kIDBufferUnsorted))) &&
         ok(extension->endIntersect(nullptr));
}

// The record IDs of the index positions first .. last, in order.
template <class Index>
int readRun(Index* index, int first, int last, std::vector<int>* ids) {
  // Appends to `ids` and keeps what it already holds. `got` goes in as the room available and
  // comes back as the number read: positions 0 to 4499 are asked for as 2000, 2000 and 500. The
  // vector is grown for the request and then cut back to what arrived. A run with last below first
  // reads nothing and succeeds.
  for (int position = first; position <= last;) {
    int got = std::min(kIDChunk, last - position + 1);
    const size_t at = ids->size();
    ids->resize(at + size_t(got));
    if (!ok(index->getValues(position, &got, ids->data() + at))) return 0;
    ids->resize(at + size_t(std::max(got, 0)));
    if (got <= 0) break;
    position += got;
  }
  return 1;
}

// The number of IDs of `count` positions from `first` that `list` has
// (all without a list).
template <class Index>
int countRun(Index* index, unsigned first, unsigned count, IIDList* list, unsigned* n) {
  // Must come before the last position is worked out: first + count - 1 would fall below `first`,
  // and wrap around for first 0. With first 10 and count 5 the positions read are 10 to 14.
  if (count == 0) return 1;
  std::vector<int> ids;
  if (!readRun(index, int(first), int(first + count - 1), &ids)) return 0;
  // Counts positions, not distinct records: an ID that stands at two positions of the run counts
  // twice. `n` is added to, so the caller has to set it to 0 first.
  for (const int id : ids) {
    int present = 1;
    if (list && !ok(list->hasID(id, &present, nullptr))) return 0;
    if (present) ++*n;
  }
  return 1;
}

}  // namespace

// ---- Entry points

int CVleTable::search(IQuery* query, IIDList* found) { return searchWithDeadline(query, found, kQueryNew); }

int CVleTable::searchIn(IQuery* query, IIDList* found) { return searchWithDeadline(query, found, kQueryIn); }

int CVleTable::searchExtend(IQuery* query, IIDList* found) { return searchWithDeadline(query, found, kQueryExtend); }

// Runs one search under the read lock and a time limit. With 1, 2, 3 in `found` and matches 2 and
// 5, kQueryNew leaves 2, 5, kQueryIn leaves 2 and kQueryExtend leaves 1, 2, 3, 5. After the lock
// is taken there is no early return, so the limit is cleared and the lock released on failure too.
int CVleTable::searchWithDeadline(IQuery* query, IIDList* found, tQueryMode mode) {
  if (!readLock()) return 0;
  const double start = oiuCurrentPreciseTime();
  double deadline = 0;
  int searched = CSingleResult::setSearchTimeLimit(&deadline);
  if (searched && mode == kQueryNew) {
    searched = search_alreadyLocked(query, found);
  } else if (searched) {
    searched = checkState() && logicalFilesOpen() && searchHelper(query, found, mode);
  }
  CSingleResult::setSearchTimeLimit(nullptr);
  // Only a search that failed can have run out of time; a success leaves
  // an earlier error of the thread unlogged.
  if (!searched) logSearchQuery_locked(start, query, mode, found);
  // The unlock stands first in the condition so that a failed search cannot short-circuit past it.
  // A failing unlock turns a good search into a failure.
  return readUnlock() && searched;
}

// Sets no time limit, unlike the searches with a query, and logs a failure with a null query.
int CVleTable::searchAll(IIDList* found) {
  if (!readLock()) return 0;
  const double start = oiuCurrentPreciseTime();
  const int searched = findAll_alreadyLocked(found);
  if (!searched) logSearchQuery_locked(start, nullptr, kQueryNew, found);
  return readUnlock() && searched;
}

// The caller must hold the table's lock already. What `found` held before is replaced.
int CVleTable::search_alreadyLocked(IQuery* query, IIDList* found) {
  return checkState() && logicalFilesOpen() && searchHelper(query, found, kQueryNew);
}

int CVleTable::singleStringSearch(unsigned fieldID, tQueryFindOperation operation, const CXString& value,
                                  IIDList* found) {
  if (!readLock()) return 0;
  const int searched = singleStringSearch_alreadyLocked(fieldID, operation, value, found);
  return readUnlock() && searched;
}

// Wraps the text in an ordinary query with one condition, so it takes the same path as a caller's
// query. The kQueryOr given here has no effect on the result, because the walk folds the first
// condition in with an operation of its own.
int CVleTable::singleStringSearch_alreadyLocked(unsigned fieldID, tQueryFindOperation operation,
                                                const CXString& value, IIDList* found) {
  CInterfacePtr<IQuery> query;
  return ok(createQueryInstance(&query)) && ok(query->setTable(tableName())) &&
         ok(query->appendCondition(kQueryOr, fieldID, nullptr, operation, value)) && search_alreadyLocked(query, found);
}

// ---- The query walk

int CVleTable::newTempList(IIDList** list) {
  *list = nullptr;
  // Temporary lists live in the table's temporary file; without one, searches that need a working
  // list fail here.
  if (!m_tempFile) return uerNoError(kdbeErrNoInterface);
  return ok(m_tempFile->createIDListFile(list));
}

int CVleTable::searchHelper(IQuery* query, IIDList* list, tQueryMode mode) {
  // A null list passes over this block and is refused by the argument check below.
  if (list && !hasBulkSetOperations(list)) {
    // The walk folds conditions in with the bulk intersections of
    // IIDListExtension, which a list the caller made in memory lacks: the
    // query is searched into a temporary list, whose result then reaches
    // the caller's list as `mode` says, within the search's time.
    CInterfacePtr<IIDList> working;
    return newTempList(&working) && searchHelper(query, working, kQueryNew) &&
           (mode == kQueryNew ? ok(list->copyFrom(working)) : combine(list, working, mode)) &&
           CSingleResult::checkTimeLimit();
  }
  // Counted after the detour through a temporary list, so that the detour does not cost a level of
  // its own. The object must live until the function returns, as the parts of a complex query come
  // back through here.
  const CSearchNesting nesting;
  if (!nesting.withinBound()) return 0;
  if (!query || !list) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IComplexQuery> complex;
  // A complex query is known by its interface and has to be picked out first; the special kinds
  // and the condition count are read from ordinary queries only.
  if (ok(query->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&complex))) && complex) {
    return searchParts(complex, list, mode);
  }
  tQueryType kind = kQueryOrdinary;
  unsigned count = 0;
  if (!ok(query->getSpecial(&kind))) return 0;
  if (kind == kQueryFindAll || kind == kQueryFindNone) return searchSpecial(kind, list, mode);
  return ok(query->countConditions(&count)) && searchConditions(query, count, list, mode);
}

int CVleTable::searchParts(IComplexQuery* query, IIDList* list, tQueryMode mode) {
  unsigned count = 0;
  CInterfacePtr<IIDList> working;
  if (!ok(query->countQueries(&count))) return 0;
  // A new search can let the parts work directly on the emptied list. In the other modes they work
  // on a temporary list, or an AND between two parts would also cut down what the caller's list
  // held before.
  if (mode == kQueryNew) {
    if (!ok(list->removeAllIDs())) return 0;
    working = list;
  } else if (!newTempList(&working)) {
    return 0;
  }
  // Parts fold in from left to right without precedence: A, OR B, AND C gives the records of A or
  // B that are also in C. The first part's own operation is not read; it extends the empty list,
  // where an AND could find nothing. With no parts the result is empty, so kQueryIn empties the
  // caller's list and kQueryExtend leaves it alone.
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IQuery> part;
    tQueryBoolOperation operation = kQueryOr;
    if (!ok(query->getIndQuery(i, &part)) || (i > 0 && !ok(part->getBoolOp(&operation))) ||
        !searchHelper(part, working, operation == kQueryAnd ? kQueryIn : kQueryExtend)) {
      return 0;
    }
  }
  return mode == kQueryNew || combine(list, working, mode);
}

int CVleTable::searchSpecial(tQueryType kind, IIDList* list, tQueryMode mode) {
  // Adding nothing leaves the list as it is, while a new search and a search within the list both
  // end up empty.
  if (kind == kQueryFindNone) return mode == kQueryExtend || ok(list->removeAllIDs());
  // Restricting to all records takes nothing away, so the list is left untouched.
  if (mode == kQueryIn) return 1;
  if (mode == kQueryNew) return findAll_alreadyLocked(list);
  // Extend adds the records and keeps whatever else the list holds.
  CInterfacePtr<IIDList> all;
  return newTempList(&all) && findAll_alreadyLocked(all) && ok(list->merge(all));
}

int CVleTable::searchConditions(IQuery* query, unsigned count, IIDList* list, tQueryMode mode) {
  if (count == 0) {
    // An empty query finds every record of its table.
    CXString name;
    // With no condition there is nothing else to tie the query to a table, so a query set up for
    // another one is refused instead of returning all records of this one.
    if (!ok(query->getTable(&name))) return 0;
    if (!name.equals(tableName(), kStringCompareIgnoreCase)) return uerNoError(kdbeErrOutOfRange);
    return searchSpecial(kQueryFindAll, list, mode);
  }
  if (mode == kQueryNew) return ok(list->removeAllIDs()) && workConditions(query, kQueryOr, list);
  // A single condition can fold straight into the caller's list: AND restricts it, OR extends it.
  if (count == 1) return workConditions(query, mode == kQueryIn ? kQueryAnd : kQueryOr, list);
  // Several conditions see only each other, never the caller's list.
  CInterfacePtr<IIDList> working;
  // For kQueryIn with conditions a OR b the result must be the listed records that match a or b.
  // Folding directly into the list would give those that match a, plus all matches of b, listed or
  // not.
  return newTempList(&working) && workConditions(query, kQueryOr, working) && combine(list, working, mode);
}

// Folds the query's conditions into `list`, the first one with `operation`, the later ones with
// their own. The range lookup is tried first; its return value reports failure, while `handled`
// tells whether the conditions are already dealt with. For a OR b AND c the loop gives (a or b)
// and c.
int CVleTable::workConditions(IQuery* query, tQueryBoolOperation operation, IIDList* list) {
  int handled = 0;
  if (!handleWordIndexRangeMultipleConditionsQuery(query, operation, list, &handled)) return 0;
  if (handled) return 1;
  unsigned count = 0;
  if (!ok(query->countConditions(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CXString name;
    if (!ok(query->getConditionTableName(i, &name))) return 0;
    // No precedence: each condition folds into what those before it left.
    const tQueryBoolOperation* initial = i == 0 ? &operation : nullptr;
    if (!name.equals(tableName(), kStringCompareIgnoreCase)) {
      if (!findInSubTable(query, int(i), name, initial, list)) return 0;
      continue;
    }
    CSingleCondition condition;
    if (!condition.init(m_database, &m_xITableBrowsing, m_tempFile, query, int(i)) ||
        !findInIDList(condition, initial ? *initial : condition.boolOperation(), list)) {
      return 0;
    }
  }
  return 1;
}

// Expects an initialized condition. The matches are first gathered in a result bound to this
// table's records and then folded into the list in one step.
int CVleTable::findInIDList(CSingleCondition& condition, tQueryBoolOperation operation, IIDList* list) {
  CInterfacePtr<IDatabase> catalog;
  CXString name;
  CSingleResult result;
  return catalogDatabase(&catalog) && ok(catalog->getName(&name)) &&
         result.initialize(&m_xIIDList, &name, &m_xITableBrowsing, m_tempFile) && createResult(condition, &result) &&
         result.addToIDList(operation, list);
}

// ---- Conditions on sub-tables

int CVleTable::isBelowThisTable(const CXString& name) const {
  // The slash belongs to the prefix so that a table whose name merely starts alike does not count:
  // for table A, A/B and A/B/C are below it, but A, A/ and AB/C are not.
  const CXString prefix = tableName() + "/";
  return name.length() > prefix.length() && name.startsWith(prefix, kStringCompareIgnoreCase);
}

// The condition is searched in the sub-table itself, and the IDs found there are then turned into
// IDs of this table before they meet `list`. They must not be combined earlier, since the same
// number can mean a different record in each table.
int CVleTable::findInSubTable(IQuery* query, int index, const CXString& subTable,
                              const tQueryBoolOperation* initial, IIDList* list) {
  if (!isBelowThisTable(subTable)) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<ITable> table;
  CInterfacePtr<ITableBrowsing> browsing;
  CInterfacePtr<ITableBrowsingPrivate> browsingPrivate;
  CInterfacePtr<IIDList> records, found;
  CXString catalogName;
  if (!catalogDatabase(&catalog) || !ok(catalog->getName(&catalogName)) ||
      !ok(catalog->getTable(subTable, &table)) || !table || !queryPart(table, IID_ITableBrowsing, &browsing) ||
      !queryPart(table, IID_ITableBrowsingPrivate, &browsingPrivate) || !queryPart(table, IID_IIDList, &records)) {
    return 0;
  }
  CSingleCondition condition;
  CSingleResult result;
  std::vector<int> ids;
  if (!condition.init(m_database, browsing, m_tempFile, query, index) ||
      !result.initialize(records, &catalogName, browsing, m_tempFile) ||
      !ok(browsingPrivate->createResult(condition, &result)) || !newTempList(&found) ||
      !result.addToIDList(kQueryOr, found) || !readIDs(found, &ids)) {
    return 0;
  }
  // Climbs one level per round. For table A and the condition table A/B/C, the first round turns
  // the IDs into records of A/B, the second into records of A, and the name A then ends the loop.
  for (CXString name = subTable; isBelowThisTable(name);) {
    if (!mapToHosts(catalog, name, &ids, &name)) return 0;
  }
  return combineIDs(&ids, initial ? *initial : condition.boolOperation(), list);
}

// Replaces the sub-table's IDs in `ids` by those of the records they belong to in the table one
// level up, and sets `above` to that table's name.
int CVleTable::mapToHosts(IDatabase* catalog, const CXString& subTable, std::vector<int>* ids, CXString* above) {
  unsigned field = 0;
  int hasHost = 0;
  CInterfacePtr<ITable> table, hostTable;
  CInterfacePtr<IIDListPrivate> hosts;
  if (!ok(masterTable()->getByGlobalID(subTable, g_fidHostItemID, &field, &hasHost)) ||
      !ok(catalog->getTable(subTable, &table)) || !table) {
    return 0;
  }
  std::vector<int> mapped;
  for (const int id : *ids) {
    CInterfacePtr<IRecord> record;
    int has = 0, host = 0;
    // A sub-table without the host field passes its IDs on unchanged, as IDs of the table above.
    if (!hasHost) {
      mapped.push_back(id);
      continue;
    }
    if (!ok(table->getRecord(id, nullptr, &record)) || !record || !ok(record->hasFieldEntry(field, &has))) return 0;
    // A record without a readable host entry is dropped and does not fail the search, whereas a
    // record that cannot be loaded does.
    if (has && ok(record->getInteger(field, &host))) mapped.push_back(host);
  }
  *above = subTable.substring(0, u32(subTable.lastIndexOf('/')));
  // The caller passes one string as both `subTable` and `above`, so `subTable` must not be read
  // from here on: it may already hold the shortened name.
  if (!ok(catalog->getTable(*above, &hostTable)) || !hostTable || !queryPart(hostTable, IID_IIDListPrivate, &hosts)) {
    return 0;
  }
  ids->clear();
  // Hosts that the table above does not have are left out. Two sub-records with the same host
  // leave its ID in the list twice.
  for (const int id : mapped) {
    int present = 0;
    if (!ok(hosts->hasID_alreadyLocked(id, &present, nullptr))) return 0;
    if (present) ids->push_back(id);
  }
  return 1;
}

// ---- Word ranges

int CVleTable::handleWordIndexRangeMultipleConditionsQuery(IQuery* query, tQueryBoolOperation operation,
                                                           IIDList* list, int* handled) {
  *handled = 0;
  unsigned count = 0;
  if (!ok(query->countConditions(&count))) return 0;
  // Returning 1 with `handled` still 0 sends the query back to the condition walk; this is no
  // failure. Up to the point where `handled` is set, the list must stay untouched, or the walk
  // would start from a changed one.
  if (count != 2) return 1;
  struct tBound {
    tQueryConditionType type = kQueryConditionField;
    tQueryBoolOperation boolOp = kQueryOr;
    unsigned field = 0;
    CXString table;
    tQueryFindOperation findOp = kQueryFindEqual;
    unsigned valueType = 0;
    unsigned valueSize = 0;
  } bounds[2];
  for (unsigned i = 0; i < 2; ++i) {
    tBound& b = bounds[i];
    if (!ok(query->getConditionType(i, &b.type))) return 0;
    if (b.type != kQueryConditionField) return 1;
    // Asks for the value's type and size but not yet for the value; the size is needed later to
    // fetch the text.
    if (!ok(query->getCondition(i, &b.boolOp, &b.field, nullptr, &b.findOp, &b.valueType, nullptr, &b.valueSize,
                                nullptr)) ||
        !ok(query->getConditionTableName(i, &b.table))) {
      return 0;
    }
  }
  // The two bounds may come in either order. The second one must be joined by AND, as checked
  // below; the first one's operation does not matter, because `operation` takes its place.
  const int lowerFirst = bounds[0].findOp == kQueryFindGreaterOrEqual && bounds[1].findOp == kQueryFindLessOrEqual;
  const int upperFirst = bounds[0].findOp == kQueryFindLessOrEqual && bounds[1].findOp == kQueryFindGreaterOrEqual;
  // Both bounds on one field of this table (a sub-table's field has no
  // index here).
  if (bounds[0].field != bounds[1].field || bounds[0].table != bounds[1].table ||
      !bounds[0].table.equals(tableName(), kStringCompareIgnoreCase) || bounds[0].valueType != "UChr"_4cc ||
      bounds[1].boolOp != kQueryAnd || !(lowerFirst || upperFirst) || !m_indexFiles) {
    return 1;
  }
  CInterfacePtr<IStringIndex> words;
  int exists = 0;
  if (!m_indexFiles->getStringIndexFile(bounds[0].field, CSingleResult::kWordIndex, &words, &exists)) return 0;
  // Without a word index for the field, the two conditions are searched one by one.
  if (!exists) return 1;
  const unsigned lowerAt = lowerFirst ? 0 : 1;
  CXString lower, upper;
  // These starting values describe an empty run, which is what an index without entries keeps, as
  // the lookups are then skipped.
  int entries = 0, first = 0, last = -1;
  if (!getWordIndexRangeQueryStringValue(query, int(lowerAt), bounds[lowerAt].valueSize, &lower) ||
      !getWordIndexRangeQueryStringValue(query, int(1 - lowerAt), bounds[1 - lowerAt].valueSize, &upper) ||
      !ok(words->getCount(&entries))) {
    return 0;
  }
  std::vector<int> run;
  // With the words b, d, f, h at positions 0 to 3, the bounds c and g give first 1 and last 2. The
  // bounds d and e give 1 and 1. If no word lies between the bounds, last falls below first and
  // nothing is read.
  if (entries > 0 && (!ok(words->findGreaterEqual(lower, nullptr, &first, nullptr)) ||
                      !ok(words->findLessEqual(upper, nullptr, &last, nullptr)) ||
                      !readRun(words.operator IStringIndex*(), first, last, &run))) {
    return 0;
  }
  *handled = 1;
  int listed = 0;
  if (operation == kQueryAnd) {
    // Nothing can be left of an empty list under AND, so it counts as handled without building a
    // list of matches.
    if (!ok(list->countIDs(&listed))) return 0;
    if (listed == 0) return 1;
  }
  // A record with several words in the range turns up once for each of them; the set leaves each
  // ID once, in ascending order.
  const std::set<int> distinct(run.begin(), run.end());
  std::vector<int> ids(distinct.begin(), distinct.end());
  CInterfacePtr<IIDList> found;
  return ok(createMemIDListInstanceFromIDs(ids.data(), unsigned(ids.size()), &found)) && found &&
         combine(list, found, operation == kQueryAnd ? kQueryIn : kQueryExtend);
}

// ---- For the field statistics

int CVleTable::getRecordsWithFieldValue_alreadyLocked(unsigned fieldID, IQuery* first, IQuery* second,
                                                      IIDList* restriction, IIDList** found) {
  *found = nullptr;
  // Without queries the restriction itself is handed back and `fieldID` is not looked at. The
  // added reference means that the caller owns one reference here just as with a newly built list.
  // Without a restriction, `found` stays null although the call succeeds.
  if (!first && !second) {
    if (restriction) restriction->AddRef();
    *found = restriction;
    return 1;
  }
  CInterfacePtr<IIDList> matching, valued;
  if (!newTempList(&matching) || !newTempList(&valued)) return 0;
  // Two queries are joined by OR. `valued` only holds the second result for the merge and must be
  // emptied again, because the condition below adds to it.
  if (first && second) {
    if (!search_alreadyLocked(first, matching) || !search_alreadyLocked(second, valued) ||
        !ok(matching->merge(valued)) || !ok(valued->removeAllIDs())) {
      return 0;
    }
  } else if (!search_alreadyLocked(first ? first : second, matching)) {
    return 0;
  }
  // Keeps the matching records that have a value in the field: with matches 1, 2, 3, values in 2,
  // 3, 4 and a restriction to 3, the result is 3. The condition needs no value of its own, hence
  // the null pointer and size 0.
  const CXString name = tableName();
  CInterfacePtr<IQuery> hasValue;
  CSingleCondition condition;
  if (!ok(createQueryInstance(&hasValue)) || !ok(hasValue->setTable(name)) ||
      !ok(hasValue->appendCondition(kQueryOr, fieldID, &name, kQueryFindHasValue, "Byte"_4cc, nullptr, 0)) ||
      !condition.init(m_database, &m_xITableBrowsing, m_tempFile, hasValue, 0) ||
      !findInIDList(condition, kQueryOr, valued) || !ok(valued->intersect(matching)) ||
      (restriction && !ok(valued->intersect(restriction)))) {
    return 0;
  }
  *found = valued.detach();
  return 1;
}

int getIntersectCount(CIndexFile* indexFile, unsigned first, unsigned count, IIDList* list, unsigned* intersectCount) {
  *intersectCount = 0;
  // countRun only adds to the count, so it relies on the zero set above. The generic lambda lets
  // one template serve whichever index type the file passes in.
  return indexFile->withTypedIndex([&](auto* index) { return countRun(index, first, count, list, intersectCount); });
}
