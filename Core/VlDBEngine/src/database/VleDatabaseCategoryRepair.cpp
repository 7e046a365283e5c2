// The check, repair and rebuild of the category tree of the catalog
// database object (VleDatabaseObject.h). The "Categories" table is the
// authority: its parent relation is mended first (parents that do not
// exist, parent chains that run in a circle), then a new tree is built from
// it, each category after its parent, and stored. Progress goes through
// IProgress, paced by continueProgress (ProgressThrottle.h).

#include <map>
#include <set>
#include <vector>

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "schema/CategoryTree.h"
#include "common/EngineStrings.h"
#include "FieldIdentifiers.h"
#include "ICollection.h"
#include "ICollectionPrivate.h"
#include "IIDList.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "database/ProgressThrottle.h"
#include "common/QueryPart.h"
#include "indexes/UnsortedIDListIDs.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr const char* kCategoriesTable = "Categories";
// What a category record without a name shows.
constexpr const char* kNoName = "???";
// The most IDs taken from a collection at once.
constexpr int32 kIDSlice = 1000;

// The collection's IDs in its order, taken in slices.
int collectionIDs(ICollection* coll, std::vector<int32>* ids) {
  int32 count = 0;
  if (!ok(coll->getCount(&count))) return 0;
  ids->clear();
  for (int32 start = 0; start < count; start += kIDSlice) {
    CInterfacePtr<IUnsortedIDList> slice;
    std::vector<int32> sliceIDs;
    if (!ok(coll->getIDs(start, std::min(kIDSlice, count - start), &slice)) || !slice ||
        !listIDs(slice, &sliceIDs)) {
      return 0;
    }
    ids->insert(ids->end(), sliceIDs.begin(), sliceIDs.end());
  }
  return 1;
}

// The integer field `field` of `record`, 0 when it has none.
int integerOr0(IRecord* record, unsigned field, int* value) {
  int has = 0;
  *value = 0;
  return ok(record->hasFieldEntry(field, &has)) && (!has || ok(record->getInteger(field, value)));
}

// A field list of the record fields `fields`.
int fieldList(std::vector<int> fields, IIDList** list) {
  return ok(createMemIDListInstanceFromIDs(fields.data(), unsigned(fields.size()), list));
}

// The categories ordered by name.
int sortByName(ICollection* coll) {
  CStdVector<tSortFieldDescriptor> byName;
  return byName.add(tSortFieldDescriptor{g_fidCategoryName, 0}) && ok(coll->setSorting(byName));
}

// The parent relation of the categories as the table holds it: the IDs in
// collection order and, at the same index, the parent of each (0 for none).
class CParentMirror {
 public:
  int add(int32 id, int32 parent) {
    m_index[id] = m_ids.size();
    m_ids.push_back(id);
    m_parents.push_back(parent);
    return 1;
  }
  size_t size() const { return m_ids.size(); }
  int32 id(size_t index) const { return m_ids[index]; }
  int32 parent(size_t index) const { return m_parents[index]; }
  bool has(int32 id) const { return m_index.count(id) != 0; }
  // The parent of `id`; 0 for an ID that is not a category.
  int32 parentOf(int32 id) const {
    const auto found = m_index.find(id);
    return found == m_index.end() ? 0 : m_parents[found->second];
  }
  // The parent of `id` when that is a category, else 0.
  int32 knownParentOf(int32 id) const {
    const int32 parent = parentOf(id);
    return has(parent) ? parent : 0;
  }
  void cut(int32 id) { m_parents[m_index.at(id)] = 0; }

  // Where the walk up from the category at `index` runs into a circle: the
  // category whose parent link closes it, or 0 when the walk reaches the top.
  int32 cycleFrom(size_t index) const {
    int32 tortoise = m_ids[index];
    int32 hare = has(m_parents[index]) ? m_parents[index] : 0;
    while (tortoise != 0 && hare != 0 && tortoise != hare) {
      tortoise = knownParentOf(tortoise);
      hare = knownParentOf(hare);
      if (hare != 0) hare = knownParentOf(hare);
    }
    return tortoise == hare ? tortoise : 0;
  }

 private:
  std::vector<int32> m_ids;
  std::vector<int32> m_parents;
  std::map<int32, size_t> m_index;
};

}  // namespace

// ---- Repair

int CVleDatabaseObject::repairCategoryTree(IProgress* progress) {
  if (!checkNotClosed() || !writeLock()) return 0;
  const int told = resetCategoryTree();
  const int emptied = m_categoryTree ? m_categoryTree->reset() : told;
  int stored = 0;
  if (emptied) {
    stored = underCategoryTreeLock([&] {
      const int rebuilt = rebuildCategoryTree_alreadyLocked(progress);
      m_categoryTreeDirty = 1;
      CInterfacePtr<IPack> tree;
      return rebuilt && m_categoryTree->listToPack(&tree, nullptr, nullptr) && writeCategoryTree(tree, 0, 1);
    });
  }
  // The listeners hear of the reset also when the repair failed.
  const int toldAgain = resetCategoryTree();
  const int repaired = stored && toldAgain;
  return writeUnlock(repaired, __FILE__, __LINE__) && repaired;
}

// ---- Rebuild

int CVleDatabaseObject::rebuildCategoryTree_alreadyLocked(IProgress* progress) {
  if (!checkNotClosed()) return 0;
  const int initialised = initCategoryMembers();
  int checked = 0;
  {
    const CuerSilentScope silent;
    checked = checkCategoryTable();
  }
  if (!checked) {
    unsigned pending = 0;
    uerGetError(&pending);
    return pending == 0 ? uerNoError(kdbeErrCategoryTableBroken) : 0;
  }
  if (!initialised) return 0;
  CInterfacePtr<ICollection> categories;
  if (!allCategories(&categories)) return 0;
  const int built = sortByName(categories) && verifyParentRelation_alreadyLocked(categories, progress) &&
                    placeAllCategories(categories, progress);
  {
    // The rebuild's own outcome is the one to report.
    const CuerSilentScope silent;
    categories->close();
  }
  return built;
}

int CVleDatabaseObject::allCategories(ICollection** categories) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollection> made;
  CInterfacePtr<ICollectionPrivate> engineSide;
  if (!ok(createQueryInstance(&query)) || !ok(query->setTable(kCategoriesTable)) ||
      !ok(query->setSpecial(kQueryFindAll)) || !createCollection(query, nullptr, nullptr, &made)) {
    return 0;
  }
  if (!queryPart(made, IID_ICollectionPrivate, &engineSide)) {
    made->close();
    return 0;
  }
  *categories = made.detach();
  return 1;
}

int CVleDatabaseObject::placeAllCategories(ICollection* categories, IProgress* progress) {
  CInterfacePtr<ICollectionPrivate> engineSide;
  CInterfacePtr<IIDList> fields;
  std::vector<int32> ids;
  int32 count = 0;
  if (!queryPart(categories, IID_ICollectionPrivate, &engineSide) ||
      !fieldList({int(m_categoryFields[kCategoryName]), int(m_categoryFields[kCategoryType]),
                  int(m_categoryFields[kCategoryOriginal]), int(m_categoryFields[kCategoryParent])},
                 &fields) ||
      !ok(engineSide->findAll_tableAlreadyLocked()) || !sortByName(categories) || !ok(categories->getCount(&count))) {
    return 0;
  }
  if (progress && (!ok(progress->setMaxValue(unsigned(std::max(count, 0)))) || !ok(progress->setValue(0)) ||
                   !ok(progress->setString(dbeModuleString(kdbeStrRebuildingCategoryTree))))) {
    return 0;
  }
  if (!collectionIDs(categories, &ids)) return 0;
  tCategoryPlacement placement{engineSide, fields, {0}, std::set<int32>(ids.begin(), ids.end())};
  tProgressPace pace(m_progressClock);
  int placed = 1;
  while (placed && !placement.pending.empty()) {
    const size_t before = placement.pending.size();
    placed = placePendingCategories(&placement, 0, progress, pace);
    // A pass that places nothing would repeat for ever: what is left goes
    // to the top level.
    if (placed && placement.pending.size() == before) placed = placePendingCategories(&placement, 1, progress, pace);
  }
  if (pace.steps > 0 && progress && !ok(progress->addValue(pace.steps))) return 0;
  return placed;
}

int CVleDatabaseObject::placePendingCategories(tCategoryPlacement* placement, int atTopLevel, IProgress* progress,
                                               tProgressPace& pace) {
  std::set<int32>& pending = placement->pending;
  for (auto next = pending.begin(); next != pending.end();) {
    const int32 id = *next;
    CInterfacePtr<IRecord> record;
    CXString name;
    int parent = 0;
    if (!ok(placement->records->getRecordByID_tableAlreadyLocked(id, placement->fields, &record)) ||
        !integerOr0(record, m_categoryFields[kCategoryParent], &parent)) {
      return 0;
    }
    if (!ok(record->getString(m_categoryFields[kCategoryName], &name))) name = kNoName;
    if (atTopLevel || (!placement->placed.count(parent) && !pending.count(parent))) parent = 0;
    if (!placement->placed.count(parent)) {
      ++next;
      continue;
    }
    if (!addToTree(placement, record, id, parent, name)) return 0;
    placement->placed.insert(id);
    next = pending.erase(next);
    if (!continueProgress(progress, pace)) return 0;
  }
  return 1;
}

// A related category keeps its kind only while its original is a category.
int CVleDatabaseObject::addToTree(const tCategoryPlacement* placement, IRecord* record, int32 id, int32 parent,
                                  const CXString& name) {
  int type = 0, original = 0, hasOriginal = 0;
  if (!hlp_getTypeField(record, &type)) return 0;
  if (unsigned(type) & kRelatedCategory) {
    if (!ok(record->hasFieldEntry(m_categoryFields[kCategoryOriginal], &hasOriginal)) ||
        (hasOriginal && !ok(record->getInteger(m_categoryFields[kCategoryOriginal], &original)))) {
      return 0;
    }
    if (hasOriginal && (placement->placed.count(original) || placement->pending.count(original))) {
      return m_categoryTree->addRelatedCategory(parent, original, id, name);
    }
    type = int(unsigned(type) & ~kRelatedCategory);
  }
  return m_categoryTree->addCategory(parent, id, name, unsigned(type));
}

// ---- Parent relation

int CVleDatabaseObject::verifyParentRelation_alreadyLocked(ICollection* categories, IProgress* progress) {
  CInterfacePtr<ICollectionPrivate> engineSide;
  CInterfacePtr<IIDList> fields;
  const unsigned parentField = m_categoryFields[kCategoryParent];
  std::vector<int32> ids;
  if (!queryPart(categories, IID_ICollectionPrivate, &engineSide) || !fieldList({int(parentField)}, &fields) ||
      !ok(engineSide->findAll_tableAlreadyLocked()) || !collectionIDs(categories, &ids)) {
    return 0;
  }
  if (progress && (!ok(progress->setValue(0)) || !ok(progress->setMaxValue(ids.size())) ||
                   !ok(progress->setString(dbeModuleString(kdbeStrReadingCategoryParents))))) {
    return 0;
  }
  CParentMirror mirror;
  {
    tProgressPace pace(m_progressClock);
    for (const int32 id : ids) {
      CInterfacePtr<IRecord> record;
      int parent = 0;
      if (!ok(engineSide->getRecordByID_tableAlreadyLocked(id, fields, &record)) ||
          !integerOr0(record, parentField, &parent) || !mirror.add(id, parent) || !continueProgress(progress, pace)) {
        return 0;
      }
    }
  }
  CXString tableName;
  CInterfacePtr<ITable> table;
  CInterfacePtr<ITablePrivate> records;
  CInterfacePtr<IRecord> toTop;
  if (!ok(engineSide->getPrincipalTableName_tableAlreadyLocked(&tableName)) || !getTable(tableName, &table) ||
      !queryPart(table, IID_ITablePrivate, &records) || !ok(createRecordInstance(&toTop)) ||
      !ok(toTop->putInteger(parentField, 0))) {
    return 0;
  }
  if (progress && (!ok(progress->setValue(0)) || !ok(progress->setMaxValue(2 * mirror.size())) ||
                   !ok(progress->setString(dbeModuleString(kdbeStrMendingCategoryParents))))) {
    return 0;
  }
  tProgressPace pace(m_progressClock);
  // Parents that are no categories: the table is mended, the mirror keeps
  // the old value, which the walks below read as the top.
  for (size_t index = 0; index < mirror.size(); ++index) {
    const int32 parent = mirror.parent(index);
    if ((parent != 0 && !mirror.has(parent) && !ok(records->updateRecord_func_alreadyLocked(mirror.id(index), toTop))) ||
        !continueProgress(progress, pace)) {
      return 0;
    }
  }
  // Circles: each is cut where the walk's two pointers meet, and the walks
  // that follow see the cut.
  for (size_t index = 0; index < mirror.size(); ++index) {
    const int32 onCycle = mirror.cycleFrom(index);
    if (onCycle != 0) {
      mirror.cut(onCycle);
      if (!ok(records->updateRecord_func_alreadyLocked(onCycle, toTop))) return 0;
    }
    if (!continueProgress(progress, pace)) return 0;
  }
  return 1;
}

void CVleDatabaseObject::setProgressClock(tProgressClock clock) { m_progressClock = std::move(clock); }
