// The category assignments of a record table's records (VleTable.h,
// CommonTable.h). Only "AssetRecords" records carry categories and only
// "Categories" records are assigned to; the other tables have nothing to
// keep. Those two tables' assignments are not built into the engine yet and
// fail with kdbeErrNotImplemented.

#include "VleTable.h"

namespace {

constexpr const char* kAssetRecords = "AssetRecords";
constexpr const char* kCategories = "Categories";
constexpr unsigned kCategoriesField = 0xFFFFFFFF;

int hasCategories(IRecord* record, int* has) {
  *has = 0;
  return !record || !comFailed(record->hasFieldEntry(kCategoriesField, has));
}

}  // namespace

int CVleTable::addAssignedCategories(IRecord*, int) {
  return tableName() == kAssetRecords ? tableNotImplemented() : 1;
}

int CVleTable::updateAssignedCategories(IRecord*, int) {
  return tableName() == kAssetRecords ? tableNotImplemented() : 1;
}

int CVleTable::getAssignedCategories(IRecord*, int) {
  return tableName() == kAssetRecords ? tableNotImplemented() : 1;
}

int CVleTable::removeAssignedCategories(int) { return tableName() == kAssetRecords ? tableNotImplemented() : 1; }

int CVleTable::removeAssignedRecords(int) { return tableName() == kCategories ? tableNotImplemented() : 1; }

int CCommonTable::getCategories(IRecord* record, CStdSet<int>* categories) {
  int has = 0;
  if (!record) return uerNoError(kdbeErrInternal);
  if (!hasCategories(record, &has)) return 0;
  if (has) return tableNotImplemented();
  return categories->clear();
}

int CCommonTable::updateCategoryAssignment(int, IRecord* previous, IRecord* updated) {
  int before = 0, after = 0;
  if (!hasCategories(previous, &before) || !hasCategories(updated, &after)) return 0;
  return before || after ? tableNotImplemented() : 1;
}
