// The category assignments of the record table of a catalog file
// (VleTable.h): the pairs of the relation "RecordCategoryRelations" that
// catalogs below format version 12 keep beside the records, the reading
// of a record's categories, the removal and counting of a category's
// assignments, and the table's first relation.

#include "tables/VleTable.h"

#include "common/ResultFlags.h"
#include "schema/CategoryIDs.h"
#include "IIDPairTable.h"
#include "schema/Int32FieldValues.h"
#include "comsComponentsFactory.h"

namespace {

constexpr const char* kCategories = "Categories";
constexpr const char* kCategoryRelation = "RecordCategoryRelations";

}  // namespace

int CVleTable::isAssetRecords() const {
  // Asked on every add: the name is decoded once, not once a record.
  static const CXString assetRecords("AssetRecords");
  return tableName() == assetRecords;
}

int CVleTable::categoryRelation(IIDPairTable** relation) {
  CInterfacePtr<IDatabase> catalog;
  return catalogDatabase(&catalog) && ok(catalog->getIDPairTable(kCategoryRelation, relation)) && *relation;
}

// ---- The assignments of one record

int CVleTable::addAssignedCategories(IRecord* record, int id) {
  if (!isAssetRecords() || !keepsCategoryPairs()) return 1;
  CCategoryIDs categories;
  CInterfacePtr<IIDList> list;
  CInterfacePtr<IIDPairTable> relation;
  return categories.initializeFromRecord(record) && ok(createMemIDListInstance(&list)) &&
         categories.addToIDList(list) && categoryRelation(&relation) && ok(relation->putByLeftID(id, list));
}

int CVleTable::updateAssignedCategories(IRecord* changes, int id) {
  if (!isAssetRecords() || !keepsCategoryPairs()) return 1;
  int has = 0, undefined = 0;
  if (!ok(changes->hasFieldEntry(kCategoriesFieldID, &has))) return 0;
  if (has) return removeAssignedCategories(id) && addAssignedCategories(changes, id);
  if (!ok(changes->isEntryUndefined(kCategoriesFieldID, &undefined))) return 0;
  return !undefined || removeAssignedCategories(id);
}

int CVleTable::removeAssignedCategories(int id) {
  if (!isAssetRecords() || !keepsCategoryPairs()) return 1;
  CInterfacePtr<IIDPairTable> relation;
  return categoryRelation(&relation) && ok(relation->removeLeft(id));
}

int CVleTable::getAssignedCategories(IRecord* record, int id) {
  if (!isAssetRecords()) return 1;
  CCategoryIDs categories;
  if (keepsCategoryPairs()) {
    CInterfacePtr<IIDPairTable> relation;
    CInterfacePtr<IIDList> stored;
    return categoryRelation(&relation) && ok(relation->getByLeftID(id, &stored)) &&
           categories.initializeFromIDList(stored) && categories.putToRecord(record);
  }
  int removed = 0;
  return existingCategories(record, &categories, &removed) && (!removed || categories.putToRecord(record));
}

int CVleTable::existingCategories(IRecord* record, CCategoryIDs* categories, int* removed) {
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> existing;
  if (!catalogDatabase(&catalog) || !ok(catalog->getTable(kCategories, &table))) return 0;
  if (comFailed(table->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&existing))) || !existing) {
    return uerNoError(kdbeErrNoInterface);
  }
  return categories->initializeFromRecord(record) && categories->removeAllThatNotExistInIDList(existing, removed);
}

// ---- The assignments of one category

int CVleTable::deleteCategoryKey(int key) {
  CInterfacePtr<IIntegerIndex> index;
  int found = 0;
  if (!logicalFilesOpen() || !m_indexFiles->getIntegerIndexFile(kCategoriesFieldID, &index, &found)) return 0;
  return !found || ok(index->deleteByKey(u32(key), nullptr));
}

int CVleTable::removeAssignedRecords(int categoryID) {
  return !(tableName() == kCategories) || deleteCategoryKey(categoryID);
}

int CVleTable::removeCategoryAssignments(int categoryID) {
  if (!keepsCategoryPairs()) return deleteCategoryKey(categoryID);
  CInterfacePtr<IIDPairTable> relation;
  return categoryRelation(&relation) && ok(relation->removeRight(categoryID));
}

int CVleTable::getAssignedRecordCount(const int* categoryIDs, unsigned count, unsigned* counts) {
  CInterfacePtr<IIDPairTable2> pairCounts;
  if (keepsCategoryPairs()) {
    CInterfacePtr<IIDPairTable> relation;
    if (!categoryRelation(&relation)) return 0;
    if (comFailed(relation->QueryInterface(IID_IIDPairTable2, reinterpret_cast<void**>(&pairCounts))) ||
        !pairCounts) {
      return uerNoError(kdbeErrNoInterface);
    }
  }
  for (unsigned i = 0; i < count; ++i) {
    const int id = categoryIDs[i];
    const int counted = id == 0           ? countRecords_alreadyLocked(-2, &counts[i])
                        : pairCounts ? ok(pairCounts->countByRightID(id, &counts[i]))
                                          : countIndexKey(kCategoriesFieldID, id, &counts[i]);
    if (!counted) return 0;
  }
  return 1;
}

// ---- Relations

int CVleTable::findFirstRelation(IIDPairTable** relation, int* isFirst, CXString* otherTable) {
  *relation = nullptr;
  *isFirst = 0;
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IDatabasePrivate> relations;
  if (!catalogDatabase(&catalog)) return 0;
  if (comFailed(catalog->QueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&relations))) || !relations) {
    return uerNoError(kdbeErrNoInterface);
  }
  int count = 0;
  if (!ok(relations->countRelations(&count))) return 0;
  for (int index = 0; index < count; ++index) {
    CXString name, first, second;
    if (!ok(relations->getIndRelation(index, &name, &first, &second))) return 0;
    const bool asFirst = first.equals(tableName(), kStringCompareIgnoreCase);
    if (!asFirst && !second.equals(tableName(), kStringCompareIgnoreCase)) continue;
    if (!ok(catalog->getIDPairTable(name, relation))) return 0;
    *isFirst = asFirst;
    *otherTable = asFirst ? second : first;
    return 1;
  }
  return 1;
}
