// The exchange with old catalogs (CVelmora7DB.h): the translation tables
// between the old and the new permission names and the operations that
// apply them.

#include "CVelmora7DB.h"

#include <algorithm>
#include <span>
#include <vector>

#include "session/BuiltOnce.h"
#include "CAuthenticationManager.h"
#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "FourCharCode.h"
#include "IPack.h"

namespace {

constexpr u32 kNameKey = "Name"_4cc;
constexpr u32 kCatalogsKey = "Cata"_4cc;
constexpr u32 kGrantedKey = "CObj"_4cc;

struct tNamePair {
  const char* oldName;
  const char* newName;
};

const tNamePair kCategoryNames[] = {
    {"$CreateCategories", "$CreateItem"},
    {"$ModifyCategories", "$ModifyItem"},
    {"$DeleteCategories", "$DeleteItem"},
    {"$ViewCategories", "$ViewItem"},
    {"$ModifyCategoryPermissions", "$ModifyItemPermissions"},
    {"$ManageCategoryTriggers", "$ModifyItemTriggers"},
};

const tNamePair kRecordNames[] = {
    {"$CreateRecords", "$CreateItem"},
    {"$ModifyRecords", "$ModifyItem"},
    {"$DeleteRecords", "$DeleteItem"},
    {"$ModifyRecordAssetReference", "$ModifyItemAssetReference"},
    {"$ViewRecords", "$ViewItem"},
    {"$ModifyRecordPermissions", "$ModifyItemPermissions"},
    {"$ManageRecordTriggers", "$ModifyItemTriggers"},
};

// Asset permissions keep their names and belong to the records table.
const char* const kAssetNames[] = {
    "$CheckoutAssets", "$DeleteAssets", "$TransferAssets", "$CollectAssets",
    "$DownloadAssets", "$EmailAssets",  "$ShowOriginal",
};

constexpr char kCategoriesTable[] = "Categories";
constexpr char kRecordsTable[] = "AssetRecords";

// A table-prefixed old name and the bare old name, the value of the table
// downgrade map.
struct tDowngradeTableValue {
  CXString prefixedOldName;
  CXString oldName;
  bool operator==(const tDowngradeTableValue& other) const {
    return prefixedOldName == other.prefixedOldName && oldName == other.oldName;
  }
};

CCthRecursiveLock g_globalStructuresLock;

tBuiltOnce<CStdMap<CXString, CXString>> g_upgradeCategoriesPermissionStringsMap;
tBuiltOnce<CStdMap<CXString, CXString>> g_upgradeAssetRecordsPermissionStringsMap;
tBuiltOnce<CStdMap<CXString, CXString>> g_downgradeCategoriesPermissionStringsMap;
tBuiltOnce<CStdMap<CXString, CXString>> g_downgradeAssetRecordsPermissionStringsMap;
tBuiltOnce<CStdSet<CXString>> g_futureCategoriesPermissions;
tBuiltOnce<CStdSet<CXString>> g_futureAssetRecordsPermissions;
tBuiltOnce<CStdSet<CXString>> g_deprecatedCategoriesPermissions;
tBuiltOnce<CStdSet<CXString>> g_deprecatedAssetRecordsPermissions;
tBuiltOnce<CStdSet<CXString>> g_deprecatedAssetPermissions;
tBuiltOnce<CStdSet<CXString>> g_deprecatedPermissions;
tBuiltOnce<CStdMap<CXString, tDowngradeTableValue>> g_downgradeTablePermissionStringsMap;

// Hands out `structure`, filling it first when no thread has yet.
template <class T, class Fill>
int handOut(tBuiltOnce<T>& structure, Fill fill, T** out) {
  *out = &structure.value;
  return structure.build(g_globalStructuresLock, fill);
}

std::span<const tNamePair> namePairs(int categories) {
  if (categories) return kCategoryNames;
  return kRecordNames;
}

int fillMap(CStdMap<CXString, CXString>& map, int categories, bool upgrade) {
  for (const tNamePair& pair : namePairs(categories)) {
    const CXString oldName(pair.oldName), newName(pair.newName);
    if (!(upgrade ? map.put(oldName, newName) : map.put(newName, oldName))) return 0;
  }
  return 1;
}

int nameMap(int categories, bool upgrade, CStdMap<CXString, CXString>** out) {
  auto& structure =
      upgrade ? (categories ? g_upgradeCategoriesPermissionStringsMap : g_upgradeAssetRecordsPermissionStringsMap)
              : (categories ? g_downgradeCategoriesPermissionStringsMap : g_downgradeAssetRecordsPermissionStringsMap);
  return handOut(
      structure, [&](CStdMap<CXString, CXString>& map) { return fillMap(map, categories, upgrade); }, out);
}

// The keys of the upgrade map (the old names) or of the downgrade map (the
// new names) of the kind.
int keySet(int categories, bool oldNames, CStdSet<CXString>** out) {
  auto& structure = oldNames ? (categories ? g_deprecatedCategoriesPermissions : g_deprecatedAssetRecordsPermissions)
                             : (categories ? g_futureCategoriesPermissions : g_futureAssetRecordsPermissions);
  return handOut(
      structure,
      [&](CStdSet<CXString>& set) {
        CStdMap<CXString, CXString>* map = nullptr;
        return nameMap(categories, oldNames, &map) && map->getKeys(&set);
      },
      out);
}

template <class Change>
int withMap(int categories, bool upgrade, Change change) {
  CStdMap<CXString, CXString>* map = nullptr;
  return nameMap(categories, upgrade, &map) && change(*map);
}

template <class Change>
int withSet(int categories, bool oldNames, Change change) {
  CStdSet<CXString>* set = nullptr;
  return keySet(categories, oldNames, &set) && change(*set);
}

CXString tablePermission(const char* table, const CXString& name) {
  CXString result;
  CAuthenticationManager::buildTablePermission(CXString(table), 0, name, &result);
  return result;
}

int fillTableDowngradeMap(CStdMap<CXString, tDowngradeTableValue>& map) {
  const auto addRow = [&](const char* table, const CXString& oldName, const CXString& newName) {
    return map.put(tablePermission(table, newName), tDowngradeTableValue{tablePermission(table, oldName), oldName});
  };
  for (const tNamePair& pair : kCategoryNames)
    if (!addRow(kCategoriesTable, CXString(pair.oldName), CXString(pair.newName))) return 0;
  for (const tNamePair& pair : kRecordNames)
    if (!addRow(kRecordsTable, CXString(pair.oldName), CXString(pair.newName))) return 0;
  for (const char* name : kAssetNames)
    if (!addRow(kRecordsTable, CXString(name), CXString(name))) return 0;
  return 1;
}

// A new name added to a user context's names: the ID the new name had and
// the IDs of the bare and the table-prefixed old name.
struct tAddedNames {
  u32 granted;
  u32 oldNameID;
  u32 prefixedOldNameID;
};

int readGranted(IPack* catalog, std::vector<int>* ids) {
  unsigned count = 0;
  if (comFailed(catalog->getLongArray(kGrantedKey, nullptr, &count))) return 0;
  ids->resize(count);
  return !count || !comFailed(catalog->getLongArray(kGrantedKey, ids->data(), &count));
}

// Adds the old names of every granted table permission of `names` to it.
int addOldNames(IPack* permissions, IPack* names, std::vector<tAddedNames>* added) {
  CStdMap<CXString, tDowngradeTableValue>* map = nullptr;
  if (!handOut(g_downgradeTablePermissionStringsMap, fillTableDowngradeMap, &map)) return 0;
  CStdMap<CXString, tDowngradeTableValue>::CIterator entry;
  map->iterator(&entry);
  // The names added never equal a later key, so the lookups may read the
  // names as they were.
  for (std::pair<CXString, tDowngradeTableValue> row; entry.next(&row.first, &row.second);) {
    int found = 0;
    tAddedNames ids = {};
    if (!findIdByName(permissions, kNameKey, row.first, &found, &ids.granted)) return 0;
    if (!found) continue;
    if (!addNameToTable(names, row.second.oldName, &ids.oldNameID) ||
        !addNameToTable(names, row.second.prefixedOldName, &ids.prefixedOldNameID))
      return 0;
    added->push_back(ids);
  }
  std::sort(added->begin(), added->end(),
            [](const tAddedNames& a, const tAddedNames& b) { return a.granted < b.granted; });
  return 1;
}

// Grants the added IDs in every catalog of `catalogs` that grants the name
// they stand beside.
int grantOldNames(IPack* catalogs, const std::vector<tAddedNames>& added, int* grown) {
  unsigned count = 0;
  if (comFailed(catalogs->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> catalog;
    int has = 0;
    std::vector<int> ids;
    if (comFailed(catalogs->getIndPack(index, &catalog)) || comFailed(catalog->hasKey(kGrantedKey, &has))) return 0;
    if (!has) continue;
    if (!readGranted(catalog, &ids)) return 0;
    const size_t before = ids.size();
    for (const tAddedNames& names : added) {
      if (std::find(ids.begin(), ids.begin() + before, int(names.granted)) == ids.begin() + before) continue;
      ids.push_back(int(names.oldNameID));
      ids.push_back(int(names.prefixedOldNameID));
    }
    if (ids.size() == before) continue;
    if (comFailed(catalog->putLongArray(kGrantedKey, ids.data(), unsigned(ids.size()))) ||
        comFailed(catalogs->deleteIndItem(index)) || comFailed(catalogs->insertPack(index, catalog)))
      return 0;
    *grown = 1;
  }
  return 1;
}

void setChanged(int* changed, int value) {
  if (changed) *changed = value;
}

}  // namespace

int CVelmora7DB::getPermissionStringUpgradeMap(int categories, CStdMap<CXString, CXString>** map) {
  return nameMap(categories, true, map);
}

int CVelmora7DB::getPermissionStringDowngradeMap(int categories, CStdMap<CXString, CXString>** map) {
  return nameMap(categories, false, map);
}

int CVelmora7DB::getFuturePermissionStrings(int categories, CStdSet<CXString>** names) {
  return keySet(categories, false, names);
}

int CVelmora7DB::getDeprecatedPermissionStrings(int categories, CStdSet<CXString>** names) {
  return keySet(categories, true, names);
}

int CVelmora7DB::getDeprecatedAssetPermissionStrings(CStdSet<CXString>** names) {
  return handOut(
      g_deprecatedAssetPermissions,
      [](CStdSet<CXString>& set) {
        for (const char* name : kAssetNames)
          if (!set.add(CXString(name))) return 0;
        return 1;
      },
      names);
}

int CVelmora7DB::getDeprecatedPermissionStrings(CStdSet<CXString>** names) {
  return handOut(
      g_deprecatedPermissions,
      [](CStdSet<CXString>& set) {
        CStdSet<CXString>*categoryNames = nullptr, *recordNames = nullptr, *assetNames = nullptr;
        return getDeprecatedPermissionStrings(1, &categoryNames) && getDeprecatedPermissionStrings(0, &recordNames) &&
               getDeprecatedAssetPermissionStrings(&assetNames) && set.addAll(*categoryNames) &&
               set.addAll(*recordNames) && set.addAll(*assetNames);
      },
      names);
}

int CVelmora7DB::upgradePermissionStrings(int categories, CPermissions& permissions, int* changed) {
  setChanged(changed, 0);
  return withMap(categories, true, [&](const auto& map) { return permissions.replacePermissionStrings(map, changed); });
}

int CVelmora7DB::downgradePermissionStrings(int categories, CPermissions& permissions, int* changed) {
  setChanged(changed, 0);
  return withMap(categories, false,
                 [&](const auto& map) { return permissions.replacePermissionStrings(map, changed); });
}

int CVelmora7DB::addUpgradedPermissionStrings(int categories, CPermissions& permissions, int* changed) {
  setChanged(changed, 0);
  return withMap(categories, true, [&](const auto& map) { return permissions.addPermissionStrings(map, changed); });
}

int CVelmora7DB::addDowngradedPermissionStrings(int categories, CPermissions& permissions, int* changed) {
  setChanged(changed, 0);
  return withMap(categories, false, [&](const auto& map) { return permissions.addPermissionStrings(map, changed); });
}

int CVelmora7DB::removeFuturePermissionStrings(int categories, CPermissions& permissions, int* changed) {
  setChanged(changed, 0);
  return withSet(categories, false, [&](const auto& set) { return permissions.removePermissionStrings(set, changed); });
}

int CVelmora7DB::removeDeprecatedPermissionStrings(int categories, CPermissions& permissions, int* changed) {
  setChanged(changed, 0);
  return withSet(categories, true, [&](const auto& set) { return permissions.removePermissionStrings(set, changed); });
}

int CVelmora7DB::addTableNameToPermissionString(const CXString& name, CXString* result) {
  CStdMap<CXString, CXString>*categoryNames = nullptr, *recordNames = nullptr;
  CStdSet<CXString>* assetNames = nullptr;
  if (!getPermissionStringUpgradeMap(1, &categoryNames) || !getPermissionStringUpgradeMap(0, &recordNames) ||
      !getDeprecatedAssetPermissionStrings(&assetNames))
    return 0;
  CXString newName;
  if (categoryNames->get(name, &newName))
    return CAuthenticationManager::buildTablePermission(CXString(kCategoriesTable), 0, newName, result);
  if (recordNames->get(name, &newName))
    return CAuthenticationManager::buildTablePermission(CXString(kRecordsTable), 0, newName, result);
  if (assetNames->contains(name))
    return CAuthenticationManager::buildTablePermission(CXString(kRecordsTable), 0, name, result);
  *result = name;
  return 1;
}

int CVelmora7DB::addDowngradedTablePermissionStrings(IPack* permissions, int* changed) {
  setChanged(changed, 0);
  if (!permissions) return 0;
  int hasNames = 0, hasCatalogs = 0;
  if (comFailed(permissions->hasKey(kNameKey, &hasNames)) || comFailed(permissions->hasKey(kCatalogsKey, &hasCatalogs)))
    return 0;
  if (!hasNames || !hasCatalogs) return 1;
  CInterfacePtr<IPack> names, catalogs;
  if (comFailed(permissions->getPack(kNameKey, &names)) || comFailed(permissions->getPack(kCatalogsKey, &catalogs)))
    return 0;
  std::vector<tAddedNames> added;
  int grown = 0;
  if (!addOldNames(permissions, names, &added) || !grantOldNames(catalogs, added, &grown)) return 0;
  if (!grown) return 1;
  if (comFailed(permissions->putPack(kCatalogsKey, catalogs)) || comFailed(permissions->putPack(kNameKey, names)))
    return 0;
  setChanged(changed, 1);
  return 1;
}

void CVelmora7DB::exitModule() {
  CCthLockGuard<CCthRecursiveLock> guard(g_globalStructuresLock);
  if (!guard.locked()) return;
  g_upgradeCategoriesPermissionStringsMap.clear();
  g_upgradeAssetRecordsPermissionStringsMap.clear();
  g_downgradeCategoriesPermissionStringsMap.clear();
  g_downgradeAssetRecordsPermissionStringsMap.clear();
  g_futureCategoriesPermissions.clear();
  g_futureAssetRecordsPermissions.clear();
  g_deprecatedCategoriesPermissions.clear();
  g_deprecatedAssetRecordsPermissions.clear();
  g_deprecatedAssetPermissions.clear();
  g_deprecatedPermissions.clear();
  g_downgradeTablePermissionStringsMap.clear();
}
