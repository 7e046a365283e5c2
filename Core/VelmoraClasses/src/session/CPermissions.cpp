// Permission sets (CPermissions.h).
//
// The set's pack is always a plain pack of its own, so sub-records read
// with getPack are copies: an operation changes them and then writes them
// back, and lookups made on the set's pack still see it as it was before.

#include "CPermissions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CStdArray.h"
#include "CUserContext.h"
#include "CVelmora7DB.h"
#include "session/ClassLibraryErrors.h"
#include "FourCharCode.h"
#include "IRefPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr u32 kNameKey = "Name"_4cc;
constexpr u32 kAssignmentKey = "Perm"_4cc;
constexpr u32 kRemovalKey = "-Per"_4cc;
constexpr u32 kChildNameKey = "CNam"_4cc;
constexpr u32 kChildAssignmentKey = "CPer"_4cc;
constexpr u32 kUseChildKey = "UseC"_4cc;
constexpr u32 kTableSetsKey = "TbSp"_4cc;
constexpr u32 kTableNameKey = "TNam"_4cc;
constexpr u32 kDisplayNameKey = "DNam"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;
constexpr u32 kMaxNameBytes = 512;
constexpr u32 kLargestNameID = 0xFFFFFFFFu;
constexpr int kNoRoomForName = 1003;
// The table indexes of the old-catalog permission-name upgrade maps.
constexpr int kRecordsTableMap = 0;
constexpr int kCategoriesTableMap = 1;

// A name-table key paired with the assignment record it names.
struct tNamePair {
  u32 names;
  u32 assignments;
};
constexpr tNamePair kNamePairs[] = {{kNameKey, kAssignmentKey}, {kChildNameKey, kChildAssignmentKey}};

typedef CStdArray<int32> tIDList;

const CXString& permissionPrefix() {
  static const CXString prefix("P:");
  return prefix;
}

CXString prefixed(const CXString& permission) {
  if (permission.startsWith(permissionPrefix(), kStringCompareExact)) return permission;
  return permissionPrefix() + permission;
}

int newRecordPack(IPack** out) { return !comFailed(createRecPackInstance(out)); }

// The record at `key` of `pack` (a copy), or *present 0 when it has none.
int subRecord(IPack* pack, u32 key, int* present, IPack** record) {
  *present = 0;
  if (comFailed(pack->hasKey(key, present))) return 0;
  return !*present || !comFailed(pack->getPack(key, record));
}

// The record at `key`, or a new empty one when the pack has none.
int takeRecord(IPack* pack, u32 key, IPack** record) {
  int present = 0;
  if (!subRecord(pack, key, &present, record)) return 0;
  return present || newRecordPack(record);
}

bool textIs(u32 type, u32 size, const unsigned char* data, const CXString& text) {
  u32 length = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&length);
  if (type != kUnicodeType || size != length * sizeof(unsigned short)) return false;
  return size == 0 || std::memcmp(data, units, size) == 0;
}

// Walks the items of a record in order with `visit(key, type, size, data)`,
// which returns false to stop.
template <class Visit>
int visitItems(IPack* record, Visit visit) {
  struct tWalk {
    static unsigned char step(unsigned key, unsigned type, unsigned size, const unsigned char* data, void* context,
                              unsigned char* more) {
      if (!(*static_cast<Visit*>(context))(key, type, size, data)) *more = 0;
      return 1;
    }
  };
  return !comFailed(record->enumerateRec(&tWalk::step, &visit));
}

// The key of the first name item of `names` whose text is `name`.
int findInNames(IPack* names, const CXString& name, int* found, u32* id) {
  *found = 0;
  return visitItems(names, [&](u32 key, u32 type, u32 size, const unsigned char* data) {
    if (!textIs(type, size, data, name)) return true;
    *found = 1;
    *id = key;
    return false;
  });
}

// The text of name `id`; found 0 for a missing name, one that is not a
// text, or one longer than 512 bytes.
int nameOf(IPack* names, u32 id, int* found, CXString* text) {
  *found = 0;
  int present = 0;
  if (comFailed(names->hasKey(id, &present))) return 0;
  if (!present) return 1;
  u32 type = 0, size = 0;
  if (comFailed(names->getItemInfo(id, &type, &size))) return 0;
  if (type != kUnicodeType || size > kMaxNameBytes) return 1;
  if (comFailed(names->getString(id, text))) return 0;
  *found = 1;
  return 1;
}

// One more than the largest key of `names`, 0 when it is empty. A table
// whose largest key is the largest ID has no room left: error 1003.
int nextNameID(IPack* names, u32* id) {
  bool any = false;
  u32 largest = 0;
  if (!visitItems(names, [&](u32 key, u32, u32, const unsigned char*) {
        any = true;
        largest = std::max(largest, key);
        return true;
      }))
    return 0;
  if (!any) {
    *id = 0;
    return 1;
  }
  if (largest == kLargestNameID) return uerNoError(kNoRoomForName);
  *id = largest + 1;
  return 1;
}

// The ID list of item `key`, with room for `spare` more IDs after it.
int readIDs(IPack* record, u32 key, u32 spare, tIDList* ids) {
  unsigned count = 0;
  if (comFailed(record->getLongArray(key, nullptr, &count))) return 0;
  if (count > kLargestNameID - spare) return uerNoError(kOutOfMemory);
  if (!ids->initialize(count + spare)) return 0;
  unsigned read = count;
  if (count && comFailed(record->getLongArray(key, ids->elements, &read))) return 0;
  ids->count = count;
  return 1;
}

int writeIDs(IPack* record, u32 key, const tIDList& ids) {
  return !comFailed(record->putLongArray(key, ids.elements, ids.count));
}

bool holds(const tIDList& ids, u32 id) {
  return std::find(ids.elements, ids.elements + ids.count, int32(id)) != ids.elements + ids.count;
}

int32* sortedFind(const tIDList& ids, u32 id) {
  const int32 key = int32(id);
  return static_cast<int32*>(std::bsearch(&key, ids.elements, ids.count, sizeof key, compareInt32));
}

void sortIDs(tIDList* ids) { std::qsort(ids->elements, ids->count, sizeof(int32), compareInt32); }

// The ID list of `permissionID` in the pack's record at `key` ('Perm' or
// '-Per'); `listed` 0 when there is none.
int listOf(IPack* pack, u32 key, u32 permissionID, int* listed, tIDList* ids) {
  int present = 0;
  CInterfacePtr<IPack> record;
  *listed = 0;
  if (!subRecord(pack, key, &present, &record)) return 0;
  if (!present) return 1;
  if (comFailed(record->hasKey(permissionID, listed))) return 0;
  return !*listed || readIDs(record, permissionID, 0, ids);
}

// Calls `each(text)` for every ID of the list that has a name in `names`.
template <class Each>
int forEachName(IPack* names, const tIDList& ids, Each each) {
  for (u32 at = 0; at < ids.count; ++at) {
    int found = 0;
    CXString name;
    if (!nameOf(names, u32(ids.elements[at]), &found, &name)) return 0;
    if (found && !each(name)) return 0;
  }
  return 1;
}

// A copy of `source` that shares nothing with it: a change-tracking pack
// lends its bytes to a new plain pack, any other pack copies itself.
int privateCopy(IPack* source, IPack** out) {
  CInterfacePtr<IRefPack> tracking;
  if (comFailed(source->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking))))
    return !comFailed(source->createCopy(out));
  unsigned size = 0;
  if (comFailed(source->getSize(&size))) return 0;
  CInterfacePtr<IPack> copy;
  if (comFailed(createPackInstance(&copy))) return 0;
  const unsigned char* bytes = nullptr;
  if (size && comFailed(source->getPtr(&bytes))) return 0;
  const int read = !size || !comFailed(copy->readFromBuffer(bytes, size));
  if (size) source->releasePtr();
  if (read) *out = copy.detach();
  return read;
}

// The first entry of the copy's 'TbSp' named `tableName`, without its
// names; else the copy without 'TbSp'.
int tableSet(IPack* copy, const CXString& tableName, IPack** set) {
  int present = 0;
  CInterfacePtr<IPack> tables;
  if (!subRecord(copy, kTableSetsKey, &present, &tables)) return 0;
  unsigned count = 0;
  if (present && comFailed(tables->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    int named = 0;
    CXString name;
    if (comFailed(tables->getIndPack(index, &entry)) || comFailed(entry->hasKey(kTableNameKey, &named))) return 0;
    if (!named || comFailed(entry->getString(kTableNameKey, &name)) || name != tableName) continue;
    if (comFailed(entry->deleteItem(kTableNameKey))) return 0;
    int displayed = 0;
    if (comFailed(entry->hasKey(kDisplayNameKey, &displayed))) return 0;
    if (displayed && comFailed(entry->deleteItem(kDisplayNameKey))) return 0;
    *set = entry.detach();
    return 1;
  }
  if (present && comFailed(copy->deleteItem(kTableSetsKey))) return 0;
  copy->AddRef();
  *set = copy;
  return 1;
}

int setChanged(int* changed, int value) {
  if (changed) *changed = value;
  return 1;
}

// Runs `change(before, names, assignments, changed)` on each name and
// assignment pair that the pack has (both records, or only the names when
// `namesAlone`): `before` is the name table as it was, for lookups, and the
// two records are written back when the change reports one.
template <class Change>
int changeNamePairs(IPack* pack, bool namesAlone, int* changed, Change change) {
  setChanged(changed, 0);
  if (!pack) return 1;
  int any = 0;
  for (const tNamePair& pair : kNamePairs) {
    int hasNames = 0, hasAssignments = 0, pairChanged = 0;
    CInterfacePtr<IPack> before, names, assignments;
    if (!subRecord(pack, pair.names, &hasNames, &names) ||
        !subRecord(pack, pair.assignments, &hasAssignments, &assignments))
      return 0;
    if (!hasNames || (!namesAlone && !hasAssignments)) continue;
    if (comFailed(names->createCopy(&before)) || !change(before, names, assignments, &pairChanged)) return 0;
    if (!pairChanged) continue;
    any = 1;
    if (comFailed(pack->putPack(pair.names, names))) return 0;
    if (!namesAlone && comFailed(pack->putPack(pair.assignments, assignments))) return 0;
  }
  return setChanged(changed, any);
}

// Records a template's entries into a set under the key they came from.
struct tMergeTarget {
  CPermissions* set;
  u32 key;
  int failed;
};

int recordInto(const CXString& assignee, const CXString& permission, void* context) {
  auto* target = static_cast<tMergeTarget*>(context);
  if (!target->set->addAssignmentRemovement(assignee, target->key, permission)) target->failed = 1;
  return 1;
}

// Where the catalog-wide entries go: the old-catalog name tables and the
// two table sets.
struct tMigration {
  CStdSet<CXString>* deprecatedAssetNames;
  CStdMap<CXString, CXString>* recordNames;
  CStdMap<CXString, CXString>* categoryNames;
  CPermissions* records;
  CPermissions* categories;
  u32 key;
  int migrated;
  int failed;
};

int migrateEntry(const CXString& assignee, const CXString& permission, void* context) {
  auto* migration = static_cast<tMigration*>(context);
  const CXString& prefix = permissionPrefix();
  const CXString name = permission.substring(prefix.length(), permission.length());
  CXString renamed;
  CPermissions* target = nullptr;
  if (migration->deprecatedAssetNames->contains(name)) {
    target = migration->records;
    renamed = name;
  } else if (migration->recordNames->get(name, &renamed)) {
    target = migration->records;
  } else if (migration->categoryNames->get(name, &renamed)) {
    target = migration->categories;
  } else {
    return 1;
  }
  migration->migrated = 1;
  if (!target->addAssignmentRemovement(assignee, migration->key, renamed)) migration->failed = 1;
  return 1;
}

}  // namespace

// ---- Functions of permissions packs

int addNameToTable(IPack* names, const CXString& text, unsigned* id) {
  return nextNameID(names, id) && !comFailed(names->putString(*id, text));
}

int findIdByName(IPack* pack, unsigned nameKey, const CXString& name, int* found, unsigned* id) {
  *found = 0;
  int present = 0;
  CInterfacePtr<IPack> names;
  if (!pack || !subRecord(pack, nameKey, &present, &names)) return 0;
  return !present || findInNames(names, name, found, id);
}

int hasPermission(IPack* pack, unsigned assigneeID, unsigned permissionID) {
  int listed = 0;
  tIDList ids;
  return pack && listOf(pack, kAssignmentKey, permissionID, &listed, &ids) && listed && holds(ids, assigneeID);
}

int mergePermissionIDLists(IPack* assignments, unsigned newID, unsigned oldID, int* changed) {
  unsigned count = 0;
  if (comFailed(assignments->countItems(&count))) return 0;
  // Writing a list back may reorder the record, so its keys are taken first.
  CStdArray<unsigned> keys;
  if (!keys.initialize(count)) return 0;
  for (unsigned index = 0; index < count; ++index)
    if (comFailed(assignments->getIndKey(index, &keys.elements[index]))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    const u32 key = keys.elements[index];
    tIDList ids;
    if (!readIDs(assignments, key, 0, &ids)) return 0;
    sortIDs(&ids);
    int32* const old = sortedFind(ids, oldID);
    if (!old) continue;
    if (sortedFind(ids, newID)) {
      std::copy(old + 1, ids.elements + ids.count, old);
      --ids.count;
    } else {
      *old = int32(newID);
      sortIDs(&ids);
    }
    if (!writeIDs(assignments, key, ids)) return 0;
    *changed = 1;
  }
  return 1;
}

int enumerateAssignments(IPack* pack, unsigned key, tAssignmentProc callback, void* context) {
  int present = 0, named = 0;
  CInterfacePtr<IPack> record, names;
  if (!pack || !subRecord(pack, key, &present, &record) || !subRecord(pack, kNameKey, &named, &names)) return 0;
  // Without names no item has a permission name.
  if (!present || !named) return 1;
  unsigned count = 0;
  if (comFailed(record->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned permissionID = 0;
    int found = 0;
    CXString permission;
    tIDList ids;
    if (comFailed(record->getIndKey(index, &permissionID)) || !nameOf(names, permissionID, &found, &permission))
      return 0;
    if (!found) continue;
    if (!readIDs(record, permissionID, 0, &ids) || !forEachName(names, ids, [&](const CXString& assignee) {
          callback(assignee, permission, context);
          return true;
        }))
      return 0;
  }
  return 1;
}

int compareInt32(const void* first, const void* second) {
  const int32 a = *static_cast<const int32*>(first), b = *static_cast<const int32*>(second);
  return (a > b) - (a < b);
}

// ---- The set

CPermissions::CPermissions() = default;

CPermissions::~CPermissions() = default;

int CPermissions::initialize(const CXString& tableName, IPack* pack) {
  if (!pack) {
    m_pack = nullptr;
    return 1;
  }
  CInterfacePtr<IPack> copy, set;
  if (!privateCopy(pack, &copy)) return 0;
  if (tableName.isEmpty()) {
    set = copy;
  } else if (!tableSet(copy, tableName, &set)) {
    return 0;
  }
  m_pack = set;
  return 1;
}

int CPermissions::prepare() { return m_pack ? 1 : 0; }

IPack* CPermissions::peekIPermissionsPack() { return m_pack; }

int CPermissions::getPack(IPack** out) {
  *out = m_pack;
  if (!m_pack) return 0;
  m_pack->AddRef();
  return 1;
}

int CPermissions::findPermission(const CXString& permission, int* found, unsigned* id) {
  *found = 0;
  return m_pack && findIdByName(m_pack, kNameKey, prefixed(permission), found, id);
}

int CPermissions::isAssigned(const CXString& uniqueID, unsigned permissionID) {
  int found = 0;
  unsigned id = 0;
  return findIdByName(m_pack, kNameKey, uniqueID, &found, &id) && found && ::hasPermission(m_pack, id, permissionID);
}

int CPermissions::hasPermission(const CXString& uniqueID, const CXString& permission) {
  int found = 0;
  unsigned permissionID = 0;
  return findPermission(permission, &found, &permissionID) && found && isAssigned(uniqueID, permissionID);
}

int CPermissions::hasPermission(IUserContext* user, const CXString& permission) {
  int found = 0;
  unsigned permissionID = 0;
  if (!user || !findPermission(permission, &found, &permissionID) || !found) return 0;
  CXString userID;
  if (!comFailed(user->getUniqueUserID(&userID)) && isAssigned(userID, permissionID)) return 1;
  CStdSet<CXString> roles;
  if (comFailed(user->getRoleUIDs(&roles))) return 0;
  CStdSet<CXString>::CIterator role;
  roles.iterator(&role);
  for (CXString roleID; role.next(&roleID);)
    if (isAssigned(roleID, permissionID)) return 1;
  return 0;
}

int CPermissions::currentUserHasPermission(const CXString& permission) {
  CInterfacePtr<IUserInfo> info;
  CInterfacePtr<IUserContext> user;
  if (!scGetCurrentUserInfo(&info)) return 0;
  if (comFailed(info->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&user)))) return 0;
  return hasPermission(static_cast<IUserContext*>(user), permission);
}

int CPermissions::getPermissionUsersAndRoles(const CXString& permission, CStdSet<CXString>* holders) {
  if (!holders) return uerNoError(kBadArgument);
  holders->clear();
  int found = 0, listed = 0, named = 0;
  unsigned permissionID = 0;
  tIDList ids;
  if (!m_pack) return 1;
  if (!findPermission(permission, &found, &permissionID)) return 0;
  if (!found) return 1;
  if (!listOf(m_pack, kAssignmentKey, permissionID, &listed, &ids)) return 0;
  CInterfacePtr<IPack> names;
  if (!listed) return 1;
  return subRecord(m_pack, kNameKey, &named, &names) &&
         forEachName(names, ids, [&](const CXString& holder) { return holders->add(holder) != 0; });
}

int CPermissions::addAssignmentRemovement(const CXString& uniqueID, unsigned key, const CXString& permission) {
  if (key != kAssignmentKey && key != kRemovalKey) return uerNoError(kBadArgument);
  if (!m_pack && !newRecordPack(&m_pack)) return 0;
  const CXString name = prefixed(permission);
  CInterfacePtr<IPack> names, entries;
  int hasName = 0, hasAssignee = 0;
  u32 permissionID = 0, assigneeID = 0;
  if (!takeRecord(m_pack, kNameKey, &names) || !findInNames(names, name, &hasName, &permissionID) ||
      !findInNames(names, uniqueID, &hasAssignee, &assigneeID))
    return 0;
  if (!hasName || !hasAssignee) {
    if ((!hasName && !addNameToTable(names, name, &permissionID)) ||
        (!hasAssignee && !addNameToTable(names, uniqueID, &assigneeID)))
      return 0;
    if (comFailed(m_pack->putPack(kNameKey, names))) return 0;
  }
  int listed = 0;
  if (!takeRecord(m_pack, key, &entries) || comFailed(entries->hasKey(permissionID, &listed))) return 0;
  if (!listed) {
    if (comFailed(entries->putLong(permissionID, int32(assigneeID)))) return 0;
  } else {
    tIDList ids;
    if (!readIDs(entries, permissionID, 1, &ids)) return 0;
    if (holds(ids, assigneeID)) return 1;
    ids.elements[ids.count++] = int32(assigneeID);
    if (!writeIDs(entries, permissionID, ids)) return 0;
  }
  return !comFailed(m_pack->putPack(key, entries));
}

int CPermissions::mergeTemplates(const CPermissions& templateSet) {
  if (!m_pack) return 0;
  for (const u32 key : {kAssignmentKey, kRemovalKey}) {
    tMergeTarget target = {this, key, 0};
    if (templateSet.m_pack && !enumerateAssignments(templateSet.m_pack, key, recordInto, &target)) return 0;
    if (target.failed) return 0;
  }
  return 1;
}

int CPermissions::getInitialChildCategoryPermissions(int* hasPermissions, IPack** out) {
  *hasPermissions = 0;
  *out = nullptr;
  if (!m_pack) return 1;
  int useChild = 0, hasNames = 0, hasAssignments = 0;
  if (comFailed(m_pack->hasKey(kUseChildKey, &useChild))) return 0;
  if (useChild && comFailed(m_pack->getLong(kUseChildKey, &useChild))) return 0;
  const tNamePair& source = kNamePairs[useChild ? 1 : 0];
  CInterfacePtr<IPack> names, assignments, initial;
  if (!subRecord(m_pack, source.names, &hasNames, &names) ||
      !subRecord(m_pack, source.assignments, &hasAssignments, &assignments))
    return 0;
  if (!hasNames || !hasAssignments) return 1;
  if (!newRecordPack(&initial) || comFailed(initial->putPack(kNameKey, names)) ||
      comFailed(initial->putPack(kAssignmentKey, assignments)))
    return 0;
  *out = initial.detach();
  *hasPermissions = 1;
  return 1;
}

int CPermissions::replaceCurrentUserPlaceholder(CUserContext* user, IPack** out) {
  *out = nullptr;
  if (!user) return uerNoError(kBadArgument);
  CXString userID;
  return user->getUniqueUserID(&userID) && replaceCurrentUserPlaceholder(userID, out);
}

int CPermissions::replaceCurrentUserPlaceholder(const CXString& userUniqueID, IPack** out) {
  *out = nullptr;
  CInterfacePtr<IPack> copy, names;
  if (!m_pack) return newRecordPack(out);
  int hasNames = 0;
  if (comFailed(m_pack->createCopy(&copy)) || !subRecord(copy, kNameKey, &hasNames, &names)) return 0;
  const CXString placeholder(kCurrentUserPlaceholderID);
  bool hasPlaceholder = false, hasUser = false;
  u32 placeholderID = 0, userID = 0;
  if (hasNames && !visitItems(names, [&](u32 key, u32 type, u32 size, const unsigned char* data) {
        if (textIs(type, size, data, placeholder)) hasPlaceholder = true, placeholderID = key;
        if (textIs(type, size, data, userUniqueID)) hasUser = true, userID = key;
        return true;
      }))
    return 0;
  if (hasPlaceholder) {
    if (comFailed(names->putString(placeholderID, userUniqueID))) return 0;
    if (hasUser && userID != placeholderID) {
      if (comFailed(names->deleteItem(userID))) return 0;
      for (const u32 key : {kAssignmentKey, kRemovalKey}) {
        int present = 0, changed = 0;
        CInterfacePtr<IPack> entries;
        if (!subRecord(copy, key, &present, &entries)) return 0;
        if (present && !mergePermissionIDLists(entries, placeholderID, userID, &changed)) return 0;
        if (changed && comFailed(copy->putPack(key, entries))) return 0;
      }
    }
    if (comFailed(copy->putPack(kNameKey, names))) return 0;
  }
  *out = copy.detach();
  return 1;
}

int CPermissions::applyTemplateToPermissions(CPermissions* existing, IPack** out) {
  *out = nullptr;
  if (existing) return 0;
  if (!m_pack) return newRecordPack(out);
  CInterfacePtr<IPack> copy;
  int removals = 0;
  if (comFailed(m_pack->createCopy(&copy)) || comFailed(copy->hasKey(kRemovalKey, &removals))) return 0;
  if (removals && comFailed(copy->deleteItem(kRemovalKey))) return 0;
  *out = copy.detach();
  return 1;
}

int CPermissions::replacePermissionStrings(const CStdMap<CXString, CXString>& oldToNew, int* changed) {
  return changeNamePairs(m_pack, true, changed, [&](IPack* before, IPack* names, IPack*, int* pairChanged) {
    CStdMap<CXString, CXString>::CIterator entry;
    oldToNew.iterator(&entry);
    for (CXString from, to; entry.next(&from, &to);) {
      int found = 0;
      u32 id = 0;
      if (!findInNames(before, prefixed(from), &found, &id)) return 0;
      if (!found) continue;
      if (comFailed(names->putString(id, prefixed(to)))) return 0;
      *pairChanged = 1;
    }
    return 1;
  });
}

int CPermissions::addPermissionStrings(const CStdMap<CXString, CXString>& existingToAdded, int* changed) {
  return changeNamePairs(
      m_pack, false, changed, [&](IPack* before, IPack* names, IPack* assignments, int* pairChanged) {
        CStdMap<CXString, CXString>::CIterator entry;
        existingToAdded.iterator(&entry);
        for (CXString existing, added; entry.next(&existing, &added);) {
          int found = 0, assigned = 0;
          u32 existingID = 0, addedID = 0;
          tIDList ids;
          if (!findInNames(before, prefixed(existing), &found, &existingID)) return 0;
          if (found && comFailed(assignments->hasKey(existingID, &assigned))) return 0;
          if (!assigned) continue;
          if (!readIDs(assignments, existingID, 0, &ids) || !addNameToTable(names, prefixed(added), &addedID) ||
              !writeIDs(assignments, addedID, ids))
            return 0;
          *pairChanged = 1;
        }
        return 1;
      });
}

int CPermissions::removePermissionStrings(const CStdSet<CXString>& removed, int* changed) {
  return changeNamePairs(m_pack, false, changed,
                         [&](IPack* before, IPack* names, IPack* assignments, int* pairChanged) {
                           CStdSet<CXString>::CIterator entry;
                           removed.iterator(&entry);
                           for (CXString name; entry.next(&name);) {
                             int found = 0, assigned = 0;
                             u32 id = 0;
                             if (!findInNames(before, prefixed(name), &found, &id)) return 0;
                             if (!found) continue;
                             if (comFailed(names->deleteItem(id)) || comFailed(assignments->hasKey(id, &assigned)) ||
                                 (assigned && comFailed(assignments->deleteItem(id))))
                               return 0;
                             *pairChanged = 1;
                           }
                           return 1;
                         });
}

int CPermissions::migrateToTableSpecificPermissions(CPermissions* records, CPermissions* categories, int* migrated) {
  setChanged(migrated, 0);
  if (!records || !categories) return uerNoError(kBadArgument);
  if (!m_pack) return 1;
  tMigration migration = {};
  migration.records = records;
  migration.categories = categories;
  if (!CVelmora7DB::getDeprecatedAssetPermissionStrings(&migration.deprecatedAssetNames) ||
      !CVelmora7DB::getPermissionStringUpgradeMap(kRecordsTableMap, &migration.recordNames) ||
      !CVelmora7DB::getPermissionStringUpgradeMap(kCategoriesTableMap, &migration.categoryNames))
    return 0;
  for (const u32 key : {kAssignmentKey, kRemovalKey}) {
    migration.key = key;
    if (!enumerateAssignments(m_pack, key, migrateEntry, &migration)) migration.failed = 1;
  }
  setChanged(migrated, migration.migrated);
  if (migration.failed) return 0;
  if (!migration.migrated) return 1;
  for (const u32 key : {kAssignmentKey, kRemovalKey, kNameKey}) {
    CInterfacePtr<IPack> empty;
    if (!newRecordPack(&empty) || comFailed(m_pack->putPack(key, empty))) return 0;
  }
  return 1;
}
