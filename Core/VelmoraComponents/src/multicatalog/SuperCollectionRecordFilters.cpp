// The record filters of the in-process multi-catalog collection
// (SuperCollectionLocal.h). A run empties the list, works out on its own
// state (FilterApplyState.h) which items stand in the chosen relation to
// the selected ones, and then adds them and applies the filter set's query
// in one batch. The walks run without the collection's locks, so a newer
// run on another thread may start at any time: it takes the collection
// over, and the older run stops at its next check. That check and the
// adding are made under one take of the state lock, so that a run that
// lost the collection adds nothing to the newer run's list.

#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CCthLockGuard.h"
#include "CCthThread.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CRecordFilterSet.h"
#include "CRecordFilterSets.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IIDList.h"
#include "IRecord.h"
#include "ModuleAssetTypes.h"
#include "StatisticsManager.h"
#include "ValueHelpers.h"
#include "comsComponentsFactory.h"
#include "multicatalog/FilterApplyState.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

using tStateGuard = CCthLockGuard<CCthRecursiveLock>;

// The table that categoryQueryOf names as the home of the categories, next to the relation table
// below it; a category condition needs both, besides the table that is searched.
constexpr char kCategoryTable[] = "Categories";
constexpr char kCategoryRelationTable[] = "RecordCategoryRelations";
// A category condition that any of its categories meets.
constexpr unsigned kAnyCategory = 0x10;
// Keys within one part of an asset reference, read by assetTypeOfReference: the part's depth, its
// own asset type, and the store whose type counts when the part names none.
constexpr u32 kPartLevelKey = "Levl"_4cc;
constexpr u32 kPartAssetTypeKey = "ATyp"_4cc;
constexpr u32 kPartStoreKey = "ClID"_4cc;
constexpr u32 kLongItem = "Long"_4cc;
constexpr int32 kOneStep = CRecordFilterSet::kOneStep;
// Every step, keeping only the ends of the chains.
constexpr int32 kChainEnds = 1;
// The scope that the family walk of selectByRelation sets for itself, whatever scope the filter
// set asked for.
constexpr int32 kEveryStep = 2;

// A run is identified by its thread: find stores this value in m_filterOwner and filterNotCanceled
// compares against it, so the run's checks must be made on the thread that called find.
long long currentThread() { return static_cast<long long>(cthGetCurrentThreadID()); }

// One item of a relation walk whose references are being followed.
struct tXRefStep {
  tItemIdentifier item;
  // Record IDs in the same catalog as `item`, read once when the step is entered.
  std::vector<int> references;
  // Index of the next reference to follow; once it equals references.size() the step is finished
  // and leaves the stack.
  size_t next = 0;
};

// The result and *found tell different things: 0 is a failure, while a table that merely lacks the
// field gives 1 with *found 0. Callers must look at both before they use *number.
int fieldNumberOf(ITable* table, const _GUID& field, unsigned* number, int* found) {
  CInterfacePtr<IFieldProperties> properties;
  return (interfaceOf(table, IID_IFieldProperties, &properties) || uerNoError(kgdbErrUnavailable)) &&
         succeeded(properties->getByGlobalID(field, number, nullptr, nullptr, nullptr, found));
}

// The record, read with the thread's errors silenced: a record that is
// gone or hidden from the user is no error of the filter. Null when it
// cannot be read.
CInterfacePtr<IRecord> quietlyRead(ITable* table, int recordID) {
  const CuerSilentScope silent;
  CInterfacePtr<IRecord> record;
  // A failed read must end in a null pointer, as null is the only sign of failure that callers
  // get.
  if (!succeeded(table->getRecord(recordID, nullptr, &record))) record = nullptr;
  return record;
}

int hasEntry(IRecord* record, unsigned field, int* has) { return succeeded(record->hasFieldEntry(field, has)); }

int binaryOf(IRecord* record, unsigned field, CStdArray<unsigned char>* bytes) {
  // The first call, without a buffer, asks only for the size, and the second fills the buffer. An
  // empty value succeeds with count 0 and skips the second call; a negative size is treated as
  // empty.
  int size = 0;
  return succeeded(record->getBinary(field, nullptr, &size)) &&
         (bytes->initialize(u32(size > 0 ? size : 0)) || uerNoError(kgdbErrOutOfMemory)) &&
         (bytes->count == 0 || succeeded(record->getBinary(field, bytes->elements, &size)));
}

// The record IDs that the item's cross-reference value `field` lists under
// `relation`, ascending; none when its table lacks the field, or its
// record cannot be read or has no value.
int referencesOf(ITable* table, const _GUID& field, const _GUID& relation, int recordID, std::vector<int>* ids) {
  ids->clear();
  unsigned number = 0;
  int found = 0, has = 0;
  if (!fieldNumberOf(table, field, &number, &found)) return 0;
  // From here on, a missing field, an unreadable record and a missing value all return 1 with no
  // IDs, so the walk treats the item as the end of its chain. Only a failed call or a value that
  // cannot be parsed returns 0 and ends the run.
  if (!found) return 1;
  CInterfacePtr<IRecord> record = quietlyRead(table, recordID);
  if (!record) return 1;
  if (!hasEntry(record, number, &has)) return 0;
  if (!has) return 1;
  CStdArray<unsigned char> bytes;
  CInterfacePtr<CAssetXRefFieldValue> value;
  CStdSet<int> referenced;
  if (!binaryOf(record, number, &bytes) || !CAssetXRefFieldValue::newObject(bytes, &value) ||
      !value->getReferences(relation, &referenced)) {
    return 0;
  }
  CStdSet<int>::CIterator it;
  int id = 0;
  // The IDs are copied out of the set into a vector because a walk step keeps its place as an
  // index, and must be able to resume there after the references below it have been followed.
  if (!referenced.iterator(&it)) return 0;
  while (it.next(&id)) ids->push_back(id);
  return 1;
}

// The asset type of an asset reference pack of several parts: that of the
// deepest part, its own or its store's; NULL_GUID for one part.
int assetTypeOfReference(IPack* reference, _GUID* type) {
  *type = NULL_GUID;
  unsigned parts = 0;
  if (!succeeded(reference->countItems(&parts))) return 0;
  if (parts < 2) return 1;
  // Starts below zero so that a part without a level, which counts as level 0, can still be
  // chosen.
  int deepest = -1;
  for (unsigned index = 0; index < parts; ++index) {
    CInterfacePtr<IPack> part;
    int level = 0, hasLevel = 0, hasType = 0, hasStore = 0;
    if (!succeeded(reference->getIndPack(index, &part)) || !succeeded(part->hasKey(kPartLevelKey, &hasLevel)) ||
        (hasLevel && !succeeded(part->getLong(kPartLevelKey, &level)))) {
      return 0;
    }
    // Only a strictly deeper part replaces the choice, so the first of several equally deep parts
    // decides. With levels 0, 1, 1 the part at index 1 is read and the one at index 2 is passed
    // over.
    if (level <= deepest) continue;
    deepest = level;
    if (!succeeded(part->hasKey(kPartAssetTypeKey, &hasType)) || !succeeded(part->hasKey(kPartStoreKey, &hasStore))) {
      return 0;
    }
    _GUID store = NULL_GUID, mapped = NULL_GUID;
    // A part's own type goes before that of its store; the store is looked up only when the part
    // has no type key.
    if (hasType) {
      if (!succeeded(part->getGUID(kPartAssetTypeKey, type))) return 0;
    } else if (hasStore) {
      if (!succeeded(part->getGUID(kPartStoreKey, &store))) return 0;
      if (lookupModuleAssetType(store, &mapped)) *type = mapped;
    }
  }
  return 1;
}

// The asset reference of the record's field as a pack in host order.
int referencePackOf(IRecord* record, unsigned field, IPack** pack) {
  // The pack is handed over only after the read and the swap have both succeeded. On failure *pack
  // is left untouched and the half-read pack is released here; on success the caller owns the
  // reference.
  CStdArray<unsigned char> bytes;
  CInterfacePtr<IPack> read;
  if (!binaryOf(record, field, &bytes) || !succeeded(createPackInstance(&read)) ||
      !succeeded(read->readFromBuffer(bytes.elements, bytes.count)) || !succeeded(read->swap(0))) {
    return 0;
  }
  *pack = read.detach();
  return 1;
}

// The categories assigned to the record, as it stores them: 32-bit IDs,
// big-endian.
int categoriesOf(IRecord* record, CStdSet<int>* categories) {
  categories->clear();
  int has = 0;
  if (!hasEntry(record, kRecordEntryCategories, &has)) return 0;
  if (!has) return 1;
  CStdArray<unsigned char> bytes;
  if (!binaryOf(record, kRecordEntryCategories, &bytes)) return 0;
  // The division drops trailing bytes that make up no whole ID: 10 bytes give two IDs. Copying
  // into a vector of int also gives swap32Array properly aligned values, so that the stored bytes
  // 00 00 00 05 come out as 5.
  std::vector<int> ids(bytes.count / sizeof(int));
  std::copy(bytes.elements, bytes.elements + ids.size() * sizeof(int), reinterpret_cast<unsigned char*>(ids.data()));
  swap32Array(ids.data(), int(ids.size()));
  return categories->addAll(ids.data(), unsigned(ids.size()));
}

int newQueryOn(const CXString& table, IQuery** query) {
  return succeeded(createQueryInstance(query)) && succeeded((*query)->setTable(table));
}

// Records of `table` assigned to a category of `categories`, or with
// `all` to every one of them: one condition per category then, so that
// the catalog's own reading of several categories in one condition does
// not matter. An empty set finds nothing.
int categoryQueryOf(const CXString& table, const CStdSet<int>& categories, int all, IQuery** query) {
  if (!newQueryOn(table, query)) return 0;
  // A query left without a condition would not be restricted by category at all, so the empty set
  // is answered explicitly here.
  if (categories.size() == 0) return succeeded((*query)->setSpecial(kQueryFindNone));
  const CXString categoryTable(kCategoryTable), relationTable(kCategoryRelationTable);
  if (!all) {
    return succeeded((*query)->appendCategoryCondition(kQueryAnd, table, categoryTable, relationTable, kQueryFindEqual,
                                                       categories, nullptr, kAnyCategory));
  }
  CStdSet<int>::CIterator it;
  int category = 0;
  if (!categories.iterator(&it)) return 0;
  // With categories 5 and 8 this appends two conditions joined by kQueryAnd, so a record has to
  // meet both. The other branch passes {5, 8} in a single condition with kAnyCategory, where
  // either is enough.
  while (it.next(&category)) {
    CStdSet<int> one;
    if (!one.add(category) || !succeeded((*query)->appendCategoryCondition(
                                  kQueryAnd, table, categoryTable, relationTable, kQueryFindEqual, one, nullptr, 0))) {
      return 0;
    }
  }
  return 1;
}

// The catalogs that the items come from.
CStdSet<int> catalogsOf(const CStdVector<tItemIdentifier>& items) {
  CStdSet<int> catalogs;
  for (unsigned index = 0; index < items.size(); ++index) {
    tItemIdentifier item{};
    if (items.get(index, &item)) catalogs.add(item.catalogID);
  }
  return catalogs;
}

int appendItem(CStdVector<tItemIdentifier>* items, int catalogID, int recordID) {
  return items->add({catalogID, recordID}) || uerNoError(kgdbErrOutOfMemory);
}

// The field number of `field` in the catalog's table of `map`; *found 0
// when the catalog has no such table or the table no such field.
int fieldOfCatalog(const CStdPtrMap<int, ITable*>& map, int catalogID, const _GUID& field, ITable** table,
                   unsigned* number, int* found) {
  *found = 0;
  return !map.get(catalogID, table) || fieldNumberOf(*table, field, number, found);
}

}  // namespace

// ---- Claiming and cancelling

int CSuperCollectionLocal::filterNotCanceled() {
  // The lock makes the comparison consistent with find, which changes the owner under the same
  // lock. It is recursive, so filterSearch can call this while its batch already holds it. A lock
  // that cannot be taken counts as canceled.
  tStateGuard state(m_stateLock);
  return state.locked() && m_filterOwner == currentThread();
}

// Does nothing. The reference walk calls it after each reference it has dealt with, just before it
// checks whether the run still owns the collection.
void CSuperCollectionLocal::filterStepTaken(const tItemIdentifier&) {}

int CSuperCollectionLocal::buildTableMap(const CXString& tableName, CStdPtrMap<int, ITable*>* map) {
  tStateGuard state(m_stateLock);
  if (!state.locked()) return 0;
  return eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
    CInterfacePtr<ITable> table;
    {
      // A catalog that lacks the table or cannot open it is left out of the map without an error,
      // and returning 1 lets eachCatalog go on. What a missing entry means is up to the reader of
      // the map: applyCategoryFilter skips the catalog, while enumerateAssetXRefs fails with
      // kgdbErrInvalidArgument.
      const CuerSilentScope silent;
      if (!succeeded(entry.database()->getTable(tableName, &table)) || !table) return 1;
    }
    return int(map->put(catalogID, table) || uerNoError(kgdbErrOutOfMemory));
  });
}

// ---- The run

int CSuperCollectionLocal::find(const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,
                                const CXString& recordFilterName, const CStdPtrMap<int, IQuery*>& queries) {
  {
    // The claim comes before the list is emptied. In the reverse order an older run, still the
    // owner, could add its batch between the two steps and leave its items in this run's list. The
    // guard's block ends here, so the lock is not held through the walks that follow.
    tStateGuard state(m_stateLock);
    if (!state.locked()) return 0;
    m_filterOwner = currentThread();
  }
  if (!removeAllItems()) return 0;
  tFilterApplyState state;
  // The order matters: selectByRelation needs the relation, direction and scope from readFilterSet
  // and the table maps from prepareFilterTables. It leaves its items in state.result, which the
  // type filter then thins out and applyQuery finally puts into the list.
  if (!readFilterSet(recordFilterName, state) || !prepareFilterTables(sourceTable, state) ||
      !selectByRelation(state, sourceItems)) {
    return 0;
  }
  // The contents of sub-tables and super-tables are not restricted by asset type, even when the
  // filter set has type restrictions.
  if (!(state.relation == ID_RecordRelationIsSubTableContents) &&
      state.typeRestrictionMode != CRecordFilterSet::kNoTypeRestriction && !applyAssetTypeFilter(state)) {
    return 0;
  }
  return applyQuery(state, queries);
}

int CSuperCollectionLocal::readFilterSet(const CXString& name, tFilterApplyState& state) {
  CInterfacePtr<CRecordFilterSets> sets;
  CInterfacePtr<CRecordFilterSet> set;
  CRecordFilterSet::tDirection direction = CRecordFilterSet::kTowardsContained;
  CRecordFilterSet::tScope scope = CRecordFilterSet::kOneStep;
  CRecordFilterSet::tTypeRestrictionMode mode = CRecordFilterSet::kNoTypeRestriction;
  CXString queryText;
  // The type restrictions are fetched only when the mode uses them. Of the filter set's query only
  // queryInUse is kept; the text is dropped, because find is handed a ready query for each
  // catalog.
  if (!CRecordFilterSets::createRecordFilterSets(nullptr, 0, &sets) || !sets->getSet(name, &set) ||
      !set->getAssetRelationID(&state.relation) || !set->getDirection(&direction) || !set->getScope(&scope) ||
      !set->getTypeRestrictionMode(&mode) ||
      (mode != CRecordFilterSet::kNoTypeRestriction && !set->getTypeRestrictions(&state.typeRestrictions)) ||
      !set->getQueryString(&state.queryInUse, &queryText)) {
    return 0;
  }
  state.direction = direction;
  state.scope = scope;
  state.typeRestrictionMode = mode;
  return 1;
}

int CSuperCollectionLocal::prepareFilterTables(const CXString& sourceTable, tFilterApplyState& state) {
  state.sourceTableName = sourceTable;
  // The two maps serve different ends: sourceTables is where the selected items live, and tables
  // is this collection's own table, in which the results are looked up. They hold the same tables
  // when both names are equal.
  if (!buildTableMap(sourceTable, &state.sourceTables) || !buildTableMap(m_tableName, &state.tables)) return 0;
  CStdPtrMap<int, ITable*>::CIterator it;
  int catalogID = 0;
  CInterfacePtr<ITable> table;
  state.tables.iterator(&it);
  while (it.next(&catalogID, &table)) {
    // One query that finds nothing for each catalog with the table. applyQuery passes these when
    // the filter set has no query in use, so that filterSearch needs no separate path for that
    // case.
    CInterfacePtr<IQuery> nothing;
    if (!newQueryOn(m_tableName, &nothing) || !succeeded(nothing->setSpecial(kQueryFindNone)) ||
        !state.queries.put(catalogID, nothing)) {
      return 0;
    }
  }
  return 1;
}

int CSuperCollectionLocal::selectByRelation(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items) {
  if (state.relation == ID_AssetRelationHasAlternate && state.direction == CRecordFilterSet::kTowardsContained) {
    // The whole family: everything above the selected items, everything
    // below that, then everything below the selected items themselves.
    for (unsigned index = 0; index < items.size(); ++index) {
      // The selected items are marked as visited so that the family found around them does not
      // include them.
      tItemIdentifier item{};
      if (!items.get(index, &item) || !state.visited.add(item)) return uerNoError(kgdbErrOutOfMemory);
    }
    // Direction and scope are overwritten in the run's state, and each walk below reads them from
    // there. result, inResult and visited carry over from walk to walk, so a member reached twice
    // is added once.
    state.direction = CRecordFilterSet::kTowardsContainers;
    state.scope = kEveryStep;
    if (!enumerateAssetXRefs(state, items)) return 0;
    state.direction = CRecordFilterSet::kTowardsContained;
    // A copy, since enumerateAssetXRefs rebuilds state.result and must not be given that list as
    // its own input.
    CStdVector<tItemIdentifier> above;
    if (!above.addAll(state.result)) return uerNoError(kgdbErrOutOfMemory);
    if (above.size() && !enumerateAssetXRefs(state, above)) return 0;
    // The walk down from above stops at the selected items, as they count as visited, and so never
    // gets below them. Take A containing B and B containing C, with B selected: the first walk
    // finds A, the second stops at B, and only this one finds C.
    return enumerateAssetXRefs(state, items);
  }
  if (state.relation == ID_AssetRelationIsSelected) {
    return state.result.addAll(items) || uerNoError(kgdbErrOutOfMemory);
  }
  if (state.relation == ID_AssetRelationMatchesOneAssignedCategory) return applyCategoryFilter(state, items, 0);
  if (state.relation == ID_AssetRelationMatchesAllAssignedCategories) return applyCategoryFilter(state, items, 1);
  if (state.relation == ID_RecordRelationIsSubTableContents) {
    const CXString& source = state.sourceTableName;
    // Table names are paths. If source and target are the same table the items stand for
    // themselves, if one lies below the other the hosts are followed up or down, and two unrelated
    // tables yield an empty result without an error.
    if (source.equals(m_tableName, kStringCompareExact)) {
      return state.result.addAll(items) || uerNoError(kgdbErrOutOfMemory);
    }
    // The added slash keeps names apart that merely begin alike: "AssetsOld/Parts" is not taken
    // for a sub-table of "Assets", but "Assets/Parts" is.
    if (source.startsWith(m_tableName + "/", kStringCompareExact)) return applySuperTableFilter(state, items);
    if (m_tableName.startsWith(source + "/", kStringCompareExact)) return applySubTableFilter(state, items);
    return 1;
  }
  return enumerateAssetXRefs(state, items);
}

int CSuperCollectionLocal::applyQuery(tFilterApplyState& state, const CStdPtrMap<int, IQuery*>& queries) {
  // Without the filter set's query the search finds nothing more, but the
  // list is read anew from the members and sorted.
  return state.queryInUse ? filterSearch(state.result, queries, kQueryCombineWithin)
                          : filterSearch(state.result, state.queries, kQueryCombineExtend);
}

int CSuperCollectionLocal::filterSearch(CStdVector<tItemIdentifier>& items, const CStdPtrMap<int, IQuery*>& queries,
                                        tQueryCombine combine) {
  CSearchStatisticsLogger logger;
  const int found =
      changeAsBatch([&](int* changed, int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields) {
        // Under the state lock, which a newer run needs to take the
        // collection over.
        int added = 0;
        // The steps depend on their order: ownership first, then the members, then the query that
        // searches them, and last the reload of the visible list. A failing step skips the rest.
        // Added members are counted as a change afterwards, even if the reload reports none.
        if (!filterNotCanceled() || !addItems_locked(items, nullptr, &added, mode, direction, fields) ||
            !searchMembers_locked(queries, combine) ||
            !reloadItemsAfterFind_locked(nullptr, changed, mode, direction, fields)) {
          return 0;
        }
        *changed = *changed || added;
        return 1;
      });
  // Only a completed search is logged; a failed or canceled one leaves no statistics.
  if (found) logger.log();
  return found;
}

// ---- Cross-references

int CSuperCollectionLocal::enumerateAssetXRefs(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items) {
  const _GUID& field =
      state.direction == CRecordFilterSet::kTowardsContained ? g_fidContainedAssets : g_fidContainerAssets;
  // Depth first with a stack of our own: chains may be far deeper than the
  // thread's stack.
  std::vector<tXRefStep> steps;
  // Reads an item's references and puts it on the stack if it has some. An item without references
  // is simply done, while one from a catalog without the source table is an error.
  const auto enter = [&](const tItemIdentifier& item) {
    CInterfacePtr<ITable> table;
    tXRefStep step{item, {}, 0};
    if (!state.sourceTables.get(item.catalogID, &table)) return uerNoError(kgdbErrInvalidArgument);
    if (!referencesOf(table, field, state.relation, item.recordID, &step.references)) return 0;
    if (!step.references.empty()) steps.push_back(std::move(step));
    return 1;
  };
  for (unsigned index = 0; index < items.size(); ++index) {
    tItemIdentifier selected{};
    if (!items.get(index, &selected) || !enter(selected)) return 0;
    // For 1 with references 2 and 3, and 2 with reference 4, the order is 2, 4, 3 when the scope
    // goes beyond one step. The stack is empty again before the next selected item is entered.
    while (!steps.empty()) {
      tXRefStep& top = steps.back();
      if (top.next == top.references.size()) {
        steps.pop_back();
        continue;
      }
      // Both items are copied, and `next` is advanced, before enter is called: it may push onto
      // `steps`, which can move the elements and leave `top` dangling. References stay within the
      // catalog of the item that holds them.
      const tItemIdentifier from = top.item, to{from.catalogID, top.references[top.next++]};
      int descend = 0;
      if (!applyFilterToReferencedRecord(state, from, to, &descend) || (descend && !enter(to))) return 0;
      filterStepTaken(to);
      if (!filterNotCanceled()) return 0;
    }
  }
  // Items that a later step took out again (scope 1) leave the result.
  CStdVector<tItemIdentifier> kept;
  // inResult decides what stays and result gives the order. For the chain 1, 2, 4 with only the
  // ends wanted, result has collected 2 and 4 but inResult holds just 4, so 4 remains.
  for (unsigned index = 0; index < state.result.size(); ++index) {
    tItemIdentifier item{};
    if (state.result.get(index, &item) && state.inResult.contains(item) && !kept.add(item)) {
      return uerNoError(kgdbErrOutOfMemory);
    }
  }
  state.result.clear();
  return state.result.addAll(kept) || uerNoError(kgdbErrOutOfMemory);
}

int CSuperCollectionLocal::applyFilterToReferencedRecord(tFilterApplyState& state, const tItemIdentifier& from,
                                                         const tItemIdentifier& to, int* descend) {
  *descend = 0;
  // Met before: this also ends cycles.
  if (state.visited.contains(to) || state.inResult.contains(to)) return 1;
  // result keeps the order in which items were found, while inResult makes the test for a known
  // item quick and lets one be withdrawn without searching the list.
  if (!state.result.add(to) || !state.inResult.add(to)) return uerNoError(kgdbErrOutOfMemory);
  // An item that leads on to another is no end of a chain, so `from` is withdrawn. It must then be
  // marked as visited, since it is no longer in inResult and a cycle could otherwise add and enter
  // it again.
  if (state.scope == kChainEnds && (!state.inResult.remove(from) || !state.visited.add(from))) {
    return uerNoError(kgdbErrOutOfMemory);
  }
  *descend = state.scope != kOneStep;
  return 1;
}

// ---- Asset types

int CSuperCollectionLocal::applyAssetTypeFilter(tFilterApplyState& state) {
  CStdVector<tItemIdentifier> kept;
  for (unsigned index = 0; index < state.result.size(); ++index) {
    tItemIdentifier item{};
    CInterfacePtr<ITable> table;
    unsigned field = 0;
    int found = 0;
    if (!state.result.get(index, &item)) return 0;
    if (!state.tables.get(item.catalogID, &table)) return uerNoError(kgdbErrInvalidArgument);
    if (!fieldNumberOf(table, g_fidAssetReference, &field, &found)) return 0;
    // Items are kept unless something speaks against them. A table without the asset reference
    // field, or a record with no value in it, says nothing about the type, so such items pass in
    // both modes; a record that cannot be read is dropped.
    int keep = 1;
    if (found) {
      CInterfacePtr<IRecord> record = quietlyRead(table, item.recordID);
      int has = 0;
      CInterfacePtr<IPack> reference;
      _GUID type = NULL_GUID;
      if (!record) {
        keep = 0;
      } else if (!hasEntry(record, field, &has)) {
        return 0;
      } else if (has) {
        if (!referencePackOf(record, field, &reference) || !assetTypeOfReference(reference, &type)) return 0;
        // A reference with a single part has the type NULL_GUID. Unless that is itself in the
        // list, such an item is dropped when only listed types are wanted and kept when listed
        // types are excluded.
        const int listed = state.typeRestrictions.contains(type);
        keep = state.typeRestrictionMode == CRecordFilterSet::kOnlyListedTypes ? listed : !listed;
      }
    }
    if (keep && !kept.add(item)) return uerNoError(kgdbErrOutOfMemory);
    if (!filterNotCanceled()) return 0;
  }
  state.result.clear();
  return state.result.addAll(kept) || uerNoError(kgdbErrOutOfMemory);
}

// ---- Categories

int CSuperCollectionLocal::applyCategoryFilter(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items,
                                               int matchAll) {
  if (!filterNotCanceled()) return 0;
  const CStdSet<int> catalogs = catalogsOf(items);
  // Categories are gathered and queried for each catalog separately, so no record could carry
  // those of items from two catalogs. The run goes on with the list as empty as find made it.
  if (matchAll && catalogs.size() > 1) return 1;
  CStdPtrMap<int, IQuery*> queries;
  CStdSet<int>::CIterator it;
  int catalogID = 0;
  if (!catalogs.iterator(&it)) return 0;
  while (it.next(&catalogID)) {
    CInterfacePtr<ITable> table;
    CStdSet<int> shared;
    // Tells "no record read yet" from "nothing in common". Without it the empty starting set would
    // be intersected with the first record's categories and stay empty.
    int first = 1;
    if (!state.tables.get(catalogID, &table)) continue;
    for (unsigned index = 0; index < items.size(); ++index) {
      tItemIdentifier item{};
      if (!items.get(index, &item)) return 0;
      if (item.catalogID != catalogID) continue;
      CInterfacePtr<IRecord> record = quietlyRead(table, item.recordID);
      CStdSet<int> assigned;
      // A record that cannot be read takes no part: it adds no categories, and `first` stays set,
      // so the next readable record still starts the intersection.
      if (!record) continue;
      if (!categoriesOf(record, &assigned)) return 0;
      if (!matchAll) {
        if (!shared.addAll(assigned)) return uerNoError(kgdbErrOutOfMemory);
        continue;
      }
      // For records with categories {3, 5, 8}, {5, 8} and {8, 9}, `shared` goes from {3, 5, 8} to
      // {5, 8} to {8}. Without matchAll the same records give the union {3, 5, 8, 9}.
      if (first) {
        if (!shared.addAll(assigned)) return uerNoError(kgdbErrOutOfMemory);
      } else if (!shared.retainAll(assigned)) {
        return uerNoError(kgdbErrOutOfMemory);
      }
      first = 0;
      // Once nothing is shared, further records cannot change that. The empty set then becomes a
      // query that finds nothing.
      if (shared.size() == 0) break;
    }
    CInterfacePtr<IQuery> query;
    if (!categoryQueryOf(m_tableName, shared, matchAll, &query) || !queries.put(catalogID, query)) return 0;
  }
  // The list then holds the records found; the run's result stays empty.
  CStdVector<tItemIdentifier> none;
  return filterSearch(none, queries, kQueryCombineNew);
}

// ---- Sub-tables and super-tables

int CSuperCollectionLocal::applySuperTableFilter(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items) {
  // Climbs one table level per round, turning the items into their hosts. From "A/B/C" to the
  // target "A", the first round cuts the name to "A/B" and finds the hosts there; the second cuts
  // it to "A" and writes their hosts to state.result.
  CXString name = state.sourceTableName;
  CStdPtrMap<int, ITable*> current;
  CStdVector<tItemIdentifier> lower;
  if (!current.putAll(state.sourceTables) || !lower.addAll(items)) return uerNoError(kgdbErrOutOfMemory);
  for (;;) {
    const int32 slash = name.lastIndexOf('/');
    // selectByRelation comes here only when the source name begins with the target name and a
    // slash, so the target is met before the slashes run out.
    if (slash < 0) return uerNoError(kgdbErrInvalidArgument);
    name = name.substring(0, u32(slash));
    if (name.equals(m_tableName, kStringCompareExact)) {
      return getSuperTableItems(current, lower, state.tables, &state.result);
    }
    CStdPtrMap<int, ITable*> upper;
    CStdVector<tItemIdentifier> hosts;
    if (!buildTableMap(name, &upper) || !getSuperTableItems(current, lower, upper, &hosts)) return 0;
    // `current` and `lower` were the input of the step just made, so they may be replaced only
    // after it. The hosts found become the items of the next round.
    current.clear();
    lower.clear();
    if (!current.putAll(upper) || !lower.addAll(hosts)) return uerNoError(kgdbErrOutOfMemory);
  }
}

int CSuperCollectionLocal::applySubTableFilter(tFilterApplyState& state, const CStdVector<tItemIdentifier>& items) {
  CXString name = state.sourceTableName;
  // The part of the target path still to descend. From "A" to "A/B/C" it starts as "B/C"; the
  // first round moves to "A/B" and leaves "C", which has no slash, so the next round searches the
  // target table itself and fills state.result.
  CXString rest = m_tableName.substring(name.length() + 1, m_tableName.length() - name.length() - 1);
  CStdPtrMap<int, ITable*> current;
  CStdVector<tItemIdentifier> upper;
  if (!current.putAll(state.sourceTables) || !upper.addAll(items)) return uerNoError(kgdbErrOutOfMemory);
  for (;;) {
    const int32 slash = rest.indexOf('/');
    if (slash < 0) return getSubTableItems(current, upper, state.tables, m_tableName, &state.result);
    name = name + "/" + rest.substring(0, u32(slash));
    rest = rest.substring(u32(slash + 1), rest.length() - u32(slash + 1));
    CStdPtrMap<int, ITable*> lower;
    CStdVector<tItemIdentifier> below;
    if (!buildTableMap(name, &lower) || !getSubTableItems(current, upper, lower, name, &below)) return 0;
    current.clear();
    upper.clear();
    if (!current.putAll(lower) || !upper.addAll(below)) return uerNoError(kgdbErrOutOfMemory);
  }
}

// Shared by both directions, because the link is stored only in the lower table: each of its
// records names its host. Going up, the items are lower records whose host is read; going down,
// they are hosts whose records are searched for. `visit` returning 0 ends the whole walk.
template <class Visit>
int CSuperCollectionLocal::eachItemWithHostField(const CStdPtrMap<int, ITable*>& lowerTables,
                                                 const CStdPtrMap<int, ITable*>& upperTables,
                                                 const CStdVector<tItemIdentifier>& items, Visit visit) {
  // The lock is held for the whole walk, so the record reads and searches made by `visit` run
  // under it.
  tStateGuard guard(m_stateLock);
  if (!guard.locked()) return 0;
  return eachCatalog([&](int32 catalogID, CCollectionEntry&) {
    CInterfacePtr<ITable> lower, upper;
    unsigned hostField = 0;
    int found = 0;
    // A catalog that lacks either table, or whose lower table has no host field, contributes
    // nothing and does not stop the others.
    if (!upperTables.get(catalogID, &upper) ||
        !fieldOfCatalog(lowerTables, catalogID, g_fidHostItemID, &lower, &hostField, &found)) {
      return 1;
    }
    if (!found) return 1;
    for (unsigned index = 0; index < items.size(); ++index) {
      tItemIdentifier item{};
      if (!items.get(index, &item)) return 0;
      if (item.catalogID == catalogID && !visit(lower, hostField, item)) return 0;
    }
    return 1;
  });
}

int CSuperCollectionLocal::getSuperTableItems(const CStdPtrMap<int, ITable*>& lowerTables,
                                              const CStdVector<tItemIdentifier>& lowerItems,
                                              const CStdPtrMap<int, ITable*>& upperTables,
                                              CStdVector<tItemIdentifier>* hosts) {
  hosts->clear();
  return eachItemWithHostField(
      lowerTables, upperTables, lowerItems, [&](ITable* lower, unsigned hostField, const tItemIdentifier& item) {
        // A record without a host entry is passed over, whereas a failed read ends the walk. Each
        // item appends its own host, so two items with the same host append it twice.
        CInterfacePtr<IRecord> record;
        int has = 0, host = 0;
        return succeeded(lower->getRecord(item.recordID, nullptr, &record)) && hasEntry(record, hostField, &has) &&
               (!has || (succeeded(record->getInteger(hostField, &host)) && appendItem(hosts, item.catalogID, host)));
      });
}

int CSuperCollectionLocal::getSubTableItems(const CStdPtrMap<int, ITable*>& upperTables,
                                            const CStdVector<tItemIdentifier>& upperItems,
                                            const CStdPtrMap<int, ITable*>& lowerTables, const CXString& lowerName,
                                            CStdVector<tItemIdentifier>* hosted) {
  hosted->clear();
  // One query object serves all items; it is reset before each search so that the previous host's
  // condition does not remain in it.
  CInterfacePtr<IQuery> query;
  if (!succeeded(createQueryInstance(&query))) return 0;
  return eachItemWithHostField(
      lowerTables, upperTables, upperItems, [&](ITable* lower, unsigned hostField, const tItemIdentifier& item) {
        CInterfacePtr<IIDList> ids;
        // The condition takes the host ID by address, so it is copied into a local variable of
        // exactly the size passed along.
        int hostID = item.recordID, count = 0, got = 0;
        if (!succeeded(createMemIDListInstance(&ids)) || !succeeded(query->reset()) ||
            !succeeded(query->setTable(lowerName)) ||
            !succeeded(query->appendCondition(kQueryAnd, hostField, nullptr, kQueryFindEqual, kLongItem,
                                              reinterpret_cast<unsigned char*>(&hostID), sizeof hostID)) ||
            !succeeded(lower->search(query, ids)) || !succeeded(ids->countIDs(&count))) {
          return 0;
        }
        // Sized by the count reported, but only the `got` IDs actually delivered are appended. The
        // searched table belongs to the item's catalog, so the records found take over its catalog
        // ID.
        std::vector<int> records(size_t(count > 0 ? count : 0));
        if (count > 0 && !succeeded(ids->getIDs(0, count, records.data(), &got))) return 0;
        for (int i = 0; i < got; ++i) {
          if (!appendItem(hosted, item.catalogID, records[size_t(i)])) return 0;
        }
        return 1;
      });
}
