// The rule for category records reaching a table server
// (CategoryRecordRule.h).

#include "tables/CategoryRecordRule.h"

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

namespace {

constexpr char kCategoriesTable[] = "Categories";

// The fields the category tree keeps of each category.
const _GUID* const kTreeFields[] = {
    &g_fidCategoryName,          &g_fidCategoryParentID,      &g_fidCategoryType,
    &g_fidCategoryOriginalID,    &g_fidCategoryMacVolumeID,   &g_fidCategoryMacDirectoryID,
    &g_fidCategoryURLFolderPath, &g_fidCategoryWinFolderPath,
};

// The IDs of the tree's fields that the table has.
int treeFieldIDs(IFieldProperties* fields, std::vector<unsigned>* ids) {
  for (const _GUID* guid : kTreeFields) {
    unsigned id = 0;
    int found = 0;
    if (!succeeded(fields->getByGlobalID(*guid, &id, nullptr, nullptr, nullptr, &found))) return 0;
    if (found) ids->push_back(id);
  }
  return 1;
}

// Whether `changes` set or remove `field`.
int touches(IRecord* changes, unsigned field, int* touched) {
  int has = 0, removed = 0;
  if (!succeeded(changes->hasFieldEntry(field, &has)) || !succeeded(changes->isEntryUndefined(field, &removed))) {
    return 0;
  }
  *touched = has || removed;
  return 1;
}

// The type and bytes of `field` in `record`'s pack; none when it lacks it.
int itemOf(IRecord* record, unsigned field, int* has, unsigned* type, std::vector<unsigned char>* bytes) {
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  if (!succeeded(record->getDataPack(&pack)) || !succeeded(pack->hasKey(field, has))) return 0;
  if (!*has) return 1;
  if (!succeeded(pack->getItemPtr(field, type, nullptr, &size))) return 0;
  bytes->resize(size);
  return !size || succeeded(pack->getItemPtr(field, type, bytes->data(), &size));
}

// Whether `changes` leave `field` of `stored` as it is: they give it the
// value it holds, or remove it where it has none.
int keeps(IRecord* stored, IRecord* changes, unsigned field, int* kept) {
  int had = 0, given = 0;
  unsigned storedType = 0, givenType = 0;
  std::vector<unsigned char> storedBytes, givenBytes;
  if (!itemOf(stored, field, &had, &storedType, &storedBytes) ||
      !itemOf(changes, field, &given, &givenType, &givenBytes)) {
    return 0;
  }
  *kept = given ? had && givenType == storedType && givenBytes == storedBytes : !had;
  return 1;
}

}  // namespace

int gdbIsCategoryTable(const CXString& table) { return table == CXString(kCategoriesTable); }

int gdbRefuseCategoryRecord() { return uerNoError(kgdbErrCategoryTreeField); }

int gdbCheckCategoryUpdate(ITable* table, IFieldProperties* fields, int id, IRecord* changes) {
  std::vector<unsigned> tree;
  if (!treeFieldIDs(fields, &tree)) return 0;
  CInterfacePtr<IRecord> stored;
  for (const unsigned field : tree) {
    int touched = 0, kept = 0;
    if (!touches(changes, field, &touched)) return 0;
    if (!touched) continue;
    // Read once, and only for an update that names a tree field: the read
    // answers for a category the user may not see as the update would.
    if (!stored && !succeeded(table->getRecord(id, nullptr, &stored))) return 0;
    if (!keeps(stored, changes, field, &kept)) return 0;
    if (!kept) return gdbRefuseCategoryRecord();
  }
  return 1;
}

int gdbCheckCategoriesUpdate(IFieldProperties* fields, IRecord* changes) {
  std::vector<unsigned> tree;
  if (!treeFieldIDs(fields, &tree)) return 0;
  for (const unsigned field : tree) {
    int touched = 0;
    if (!touches(changes, field, &touched)) return 0;
    if (touched) return gdbRefuseCategoryRecord();
  }
  return 1;
}
