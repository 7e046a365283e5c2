// The set-list filters of loading and saving (SetListFilters.h).

#include "options/SetListFilters.h"

#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "CUtils.h"
#include "CVelmora7DB.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "options/OptionSets.h"
#include "options/OptionsFiles.h"
#include "options/OptionsMgr.h"
#include "scSessionContext.h"

namespace {

// Edits lists of named sets in place, entry by entry, for reading, for older clients and for
// saving. The bundle functions fetch a list by its key, hand it to the function for a single list
// and put the result back. The downgrade runs from the bundle to the list, to one template, to
// mergeDowngraded for each table kind. A failure stops the work at once, and edits already made to
// the passed list or tree remain, so a caller should use them only after a return of 1.
constexpr u32 kPermissionTemplatesKey = "PeTL"_4cc;
constexpr u32 kTableSpecificKey = "TbSp"_4cc;
constexpr u32 kTableNameKey = "TNam"_4cc;
constexpr int kRecordTableKind = 0;
constexpr int kCategoryTableKind = 1;

bool isOldClient() { return scGetCurrentClientVersion() < COptionsMgr::kFirstTemplateClientVersion; }

// Merges the permissions of `pack`, renamed to the older names of the table
// kind, into `result`.
int mergeDowngraded(IPack* pack, int tableKind, CPermissions& result) {
  // The renaming works on a local object, and `result` is touched only after both reading and
  // renaming succeeded.
  CPermissions permissions;
  return permissions.initialize(CXString(), pack) &&
         CVelmora7DB::downgradePermissionStrings(tableKind, permissions) && result.mergeTemplates(permissions);
}

// The list of `key` of the bundle, or none (and success) without one.
int listOf(IPack* setsPack, u32 key, IPack** out) {
  // Absence is not an error: the return is 1 and `out` stays untouched. Callers therefore start
  // with an empty pointer and test it separately from the return value.
  int has = 0;
  return succeeded(setsPack->hasKey(key, &has)) && (!has || succeeded(setsPack->getPack(key, out)));
}

}  // namespace

int applyReadPermissionsSetList(IUserContext* context, u32 setType, IPack* list) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  // From the last entry on, so that a removal moves none still to visit.
  for (unsigned i = count; i-- > 0;) {
    CInterfacePtr<IPack> set;
    CXString name;
    int has = 0;
    int visible = 1;
    if (!succeeded(list->getIndPack(i, &set)) || !readSetName(set, kSetNameKey, &has, &name)) return 0;
    if (!has) continue;
    // Two answers come back: a return of 0 means the check itself failed and ends the filter,
    // while a refusal is a return of 1 with `visible` 0.
    if (!COptionsMgr::hasUserSetPermission(context, setType, name, 0, &visible)) return 0;
    if (!visible && !succeeded(list->deleteIndItem(i))) return 0;
  }
  return 1;
}

int applyReadPermissions(IUserContext* context, IPack* setsPack) {
  for (const tSupportedSet& row : g_supportedSets) {
    if (!row.permissionChecked) continue;
    CInterfacePtr<IPack> list;
    if (!listOf(setsPack, row.code, &list)) return 0;
    // The filtered list is put back even if nothing was dropped, so the bundle is right whether
    // getPack handed out its own list or a separate one.
    if (list && (!applyReadPermissionsSetList(context, row.code, list) ||
                 !succeeded(setsPack->putPack(row.code, list)))) {
      return 0;
    }
  }
  return 1;
}

int makePermissionTemplateCompatibleToClient(IPack* permissionTemplate, IPack** out) {
  CInterfacePtr<IPack> made;
  CPermissions result;
  // `result` starts from an empty record pack, so it ends up with just the permissions merged in
  // below.
  if (!succeeded(createRecPackInstance(&made)) || !result.initialize(CXString(), made)) return 0;
  bool records = false;
  bool categories = false;
  CInterfacePtr<IPack> tables;
  if (!listOf(permissionTemplate, kTableSpecificKey, &tables)) return 0;
  unsigned count = 0;
  if (tables && !succeeded(tables->countItems(&count))) return 0;
  // Ends early once both kinds are found. With only an "AssetRecords" entry, `records` becomes
  // true and the category permissions are taken from the whole template after the loop.
  for (unsigned i = 0; i < count && !(records && categories); ++i) {
    CInterfacePtr<IPack> table;
    CXString name;
    int named = 0;
    if (!succeeded(tables->getIndPack(i, &table)) || !readSetName(table, kTableNameKey, &named, &name)) return 0;
    const bool isRecords = named && name == CXString("AssetRecords");
    const bool isCategories = named && name == CXString("Categories");
    if (!isRecords && !isCategories) continue;
    if (!mergeDowngraded(table, isRecords ? kRecordTableKind : kCategoryTableKind, result)) return 0;
    (isRecords ? records : categories) = true;
  }
  // A table the template names no permissions for takes those of the whole
  // template, which is how a template of the older form passes.
  if ((!records && !mergeDowngraded(permissionTemplate, kRecordTableKind, result)) ||
      (!categories && !mergeDowngraded(permissionTemplate, kCategoryTableKind, result))) {
    return 0;
  }
  // The pack made from `result` carries permissions only, so the name and the default flag are
  // copied over by hand. `out` is set last and receives the reference; on failure it is not
  // written.
  CInterfacePtr<IPack> converted;
  CXString name;
  int isDefault = 0;
  if (!result.getPack(&converted) || !succeeded(permissionTemplate->getString(kSetNameKey, &name)) ||
      !succeeded(permissionTemplate->getLong(kDefaultSetKey, &isDefault)) ||
      !succeeded(converted->putString(kSetNameKey, name)) ||
      !succeeded(converted->putLong(kDefaultSetKey, isDefault))) {
    return 0;
  }
  *out = converted.detach();
  return 1;
}

int makeSetListOfTypeCompatibleToClient(IUserContext* /*context*/, u32 setType, IPack* list, int* changed) {
  *changed = 0;
  if (setType != kPermissionTemplatesKey || !isOldClient()) return 1;
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> permissionTemplate;
    CInterfacePtr<IPack> older;
    *changed = 1;
    // Deleting and inserting at the same index keeps the count and the order, so the count taken
    // before the loop stays valid. An empty list never gets here and leaves *changed at 0.
    if (!succeeded(list->getIndPack(i, &permissionTemplate)) ||
        !makePermissionTemplateCompatibleToClient(permissionTemplate, &older) ||
        !succeeded(list->deleteIndItem(i)) || !succeeded(list->insertPack(i, older))) {
      return 0;
    }
  }
  return 1;
}

int makeListOfAllSetTypesCompatibleToClient(IUserContext* context, IPack* setsPack, int* changed) {
  *changed = 0;
  if (!isOldClient()) return 1;
  CInterfacePtr<IPack> list;
  int listChanged = 0;
  if (!listOf(setsPack, kPermissionTemplatesKey, &list)) return 0;
  if (!list) return 1;
  if (!makeSetListOfTypeCompatibleToClient(context, kPermissionTemplatesKey, list, &listChanged)) return 0;
  // *changed is reported only after the list is back in the bundle, so a failed write leaves it 0.
  if (listChanged && !succeeded(setsPack->putPack(kPermissionTemplatesKey, list))) return 0;
  *changed = listChanged;
  return 1;
}

int setOptionsPackSetList(IPack* tree, const CXString& basePath, IPack* list) {
  // A set is addressed by its name: base path "A" and a set "Web" give "A/[SNam]:[Web]". The name
  // is escaped below so that path characters in it cannot be taken for path syntax.
  const CXString prefix = basePath + "/[" + CUtils::keyToString(kSetNameKey) + "]:[";
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString name;
    CXString escaped;
    int has = 0;
    if (!succeeded(list->getIndPack(i, &set)) || !readSetName(set, kSetNameKey, &has, &name)) return 0;
    if (!has) continue;
    if (!CUtils::escapeOptionsPathPart(name, &escaped)) return 0;
    const CXString path = prefix + escaped + "]";
    int stored = 0;
    {
      // A set that is not stored is a normal outcome, so the probe alone runs under the silent
      // scope; the write comes after the scope has ended and can report its errors.
      CuerSilentScope silent;
      stored = CUtils::getOptionsPackByPath(tree, path, nullptr);
    }
    if (stored && !CUtils::setOptionsPackByPath(tree, path, set)) return 0;
  }
  return 1;
}

int synchronizeSetList(IUserContext* context, IPack* storedList, IPack* savedList, u32 setType, bool shared) {
  unsigned count = 0;
  if (!succeeded(savedList->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    CXString name;
    int has = 0;
    int found = 0;
    unsigned index = 0;
    if (!succeeded(savedList->getIndPack(i, &set)) || !readSetName(set, kSetNameKey, &has, &name)) return 0;
    if (!has) continue;
    // Looked up anew for each saved set, because earlier rounds delete and append and so shift the
    // indices. Of two saved sets with one name, the second finds the first already stored and
    // counts as a change.
    if (!findSetInList(storedList, kSetNameKey, name, &found, nullptr, &index)) return 0;
    const unsigned mask = shared ? (found ? 2 : 4) : 0x20;
    int allowed = 0;
    if (!COptionsMgr::hasUserSetPermission(context, setType, name, mask, &allowed)) return 0;
    if (!allowed) continue;
    // With stored A, B, C and saved B, D, all allowed: B is deleted and appended, giving A, C, B,
    // then D follows: A, C, B, D. If D is refused, the list ends as A, C, B.
    if ((found && !succeeded(storedList->deleteIndItem(index))) || !succeeded(storedList->appendPack(set))) return 0;
  }
  return 1;
}
