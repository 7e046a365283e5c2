// The user context over the user-context pack (UserContextWrapper.h).
// Relies on the pack objects of OrvanComponents, the class library's items,
// collections, catalogs, preferences and item permission sets, and the
// module's default language.

#include "options/UserContextWrapper.h"

#include <new>

#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPackUtils.h"
#include "CPermissions.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "options/PackLists.h"

namespace {

// Keys of the pack's own entries come first, from the field definitions to the department. The
// last three are read inside a single field definition. The keys of the permission and set lists
// are kept apart in kListKeys, because there the position matters as well as the key.
constexpr u32 kFieldDefinitions = "FDef"_4cc;
constexpr u32 kFieldValues = "FVal"_4cc;
constexpr u32 kLiveQueries = "LQer"_4cc;
constexpr u32 kUserFlags = "UFlg"_4cc;
constexpr u32 kLoginName = "LNam"_4cc;
constexpr u32 kUniqueUserID = "UsID"_4cc;
constexpr u32 kRoleIDs = "RlID"_4cc;
constexpr u32 kRoles = "RlPm"_4cc;
constexpr u32 kDepartment = "Dept"_4cc;
constexpr u32 kFieldGUID = "GUID"_4cc;
constexpr u32 kFieldType = "Type"_4cc;
constexpr u32 kFieldName = "Name"_4cc;

// The string-enumeration field type, whose value is a pack.
constexpr unsigned kStringEnumType = 7;
// The fall-back language keys of names and enumeration texts.
constexpr unsigned kFallbackLanguage = 1;
// Key 0 is tried last when a field name is looked up. In the value of an enumeration field the
// same key holds the numeric ID instead, so getFieldValue does not fall back to it for a text.
constexpr unsigned kLastFallbackLanguage = 0;

// The keys of the lists in the order of the wrapper's members: the catalog
// and server permissions, then the set lists, each under its set kind.
constexpr unsigned kCatalogPermissions = 0;
constexpr unsigned kServerPermissions = 1;
// The position of a key here is the index of its list in m_lists, so both must keep the same
// length and order. A new set kind needs an entry here, a row in kSetKinds and one more element in
// m_lists.
constexpr u32 kListKeys[17] = {"Perm"_4cc, "SPrm"_4cc, "RCVW"_4cc, "CTVW"_4cc, "AHST"_4cc, "AASt"_4cc,
                               "RQry"_4cc, "CQry"_4cc, "MDTL"_4cc, "PrtS"_4cc, "PeTL"_4cc, "Cols"_4cc,
                               "Schd"_4cc, "Repo"_4cc, "RecF"_4cc, "CaTp"_4cc, "BacJ"_4cc};

// Used as a prefix: hasServerPermission compares the start of the permission name with it, so
// longer names that begin this way are covered too.
const char kForceReadOnlyAccess[] = "$ForceReadOnlyAccess";

// REQUIRES: `key` is one of kListKeys.
unsigned listIndexOf(u32 key) {
  // The search has no end test and stops only on a match. For "RecF" it returns 14, past the two
  // permission lists and twelve set lists.
  unsigned index = 0;
  while (kListKeys[index] != key) ++index;
  return index;
}

}  // namespace

// One row of the set kinds: the kind (the key of its set list), the
// access-all permission, whether hasUserSetPermissions checks access to the
// named set at the server's level rather than in any catalog, and the
// permissions of the operation bits 2, 4, 8, 0x10 and 0x20 (null: none).
struct tSetKind {
  u32 kind;
  const char* accessAll;
  bool serverLevel;
  // The order must match kOperationBits and the parameters of hasUserSetServerPermission, since
  // entries are matched to bits by position alone.
  const char* operations[5];
};

namespace {

// Rows are found by kind, so their order is free and differs from kListKeys: "RecF" is the tenth
// row here but has list index 14. Each kind must also appear in kListKeys, because listIndexOf
// relies on finding it. The two query kinds have no permission for making a set the default, and
// "BacJ" uses one permission for access and all five operations.
const tSetKind kSetKinds[] = {
    {"RCVW"_4cc,
     "$CanAccessAllRecordViewSets",
     false,
     {"$ModifySharedRecordViewSet", "$CreateSharedRecordViewSet", "$DeleteSharedRecordViewSet",
      "$SetDefaultSharedRecordViewSet", "$ManageUserRecordViewSet"}},
    {"CTVW"_4cc,
     "$CanAccessAllCategoryViewSets",
     false,
     {"$ModifySharedCategoryViewSet", "$CreateSharedCategoryViewSet", "$DeleteSharedCategoryViewSet",
      "$SetDefaultSharedCategoryViewSet", "$ManageUserCategoryViewSet"}},
    {"AHST"_4cc,
     "$CanAccessAllAssetHandlingSets",
     false,
     {"$ModifySharedAssetHandlingSet", "$CreateSharedAssetHandlingSet", "$DeleteSharedAssetHandlingSet",
      "$SetDefaultSharedAssetHandlingSet", "$ManageUserAssetHandlingSet"}},
    {"AASt"_4cc,
     "$CanAccessAllAssetActions",
     false,
     {"$ModifySharedAssetAction", "$CreateSharedAssetAction", "$DeleteSharedAssetAction",
      "$SetDefaultSharedAssetAction", "$ManageUserAssetActions"}},
    {"RQry"_4cc,
     "$CanAccessAllRecordQueries",
     false,
     {"$ModifySharedRecordQuery", "$CreateSharedRecordQuery", "$DeleteSharedRecordQuery", nullptr,
      "$ManageUserRecordQueries"}},
    {"CQry"_4cc,
     "$CanAccessAllCategoryQueries",
     false,
     {"$ModifySharedCategoryQuery", "$CreateSharedCategoryQuery", "$DeleteSharedCategoryQuery", nullptr,
      "$ManageUserCategoryQueries"}},
    {"MDTL"_4cc,
     "$CanAccessAllMetadataTemplates",
     false,
     {"$ModifySharedMetadataTemplate", "$CreateSharedMetadataTemplate", "$DeleteSharedMetadataTemplate",
      "$SetDefaultSharedMetadataTemplate", "$ManageUserMetadataTemplates"}},
    {"PrtS"_4cc,
     "$CanAccessAllPrintSets",
     false,
     {"$ModifySharedPrintSet", "$CreateSharedPrintSet", "$DeleteSharedPrintSet", "$SetDefaultSharedPrintSet",
      "$ManageUserPrintSets"}},
    {"PeTL"_4cc,
     "$CanAccessAllPermissionTemplates",
     false,
     {"$ModifySharedPermissionTemplate", "$CreateSharedPermissionTemplate", "$DeleteSharedPermissionTemplate",
      "$SetDefaultSharedPermissionTemplate", "$ManageUserPermissionTemplates"}},
    {"RecF"_4cc,
     "$CanAccessAllRecordFilters",
     false,
     {"$ModifySharedRecordFilter", "$CreateSharedRecordFilter", "$DeleteSharedRecordFilter",
      "$SetDefaultSharedRecordFilter", "$ManageUserRecordFilters"}},
    {"Cols"_4cc,
     "$CanAccessAllCollections",
     true,
     {"$ModifySharedCollection", "$CreateSharedCollection", "$DeleteSharedCollection", "$SetDefaultSharedCollection",
      "$ManageUserCollections"}},
    {"Schd"_4cc,
     "$CanAccessAllSchedulerJobs",
     true,
     {"$ModifySharedSchedulerJob", "$CreateSharedSchedulerJob", "$DeleteSharedSchedulerJob",
      "$SetDefaultSharedSchedulerJob", "$ManageUserSchedulerJobs"}},
    {"Repo"_4cc,
     "$CanAccessAllReportSets",
     true,
     {"$ModifySharedReportSet", "$CreateSharedReportSet", "$DeleteSharedReportSet", "$SetDefaultSharedReportSet",
      "$ManageUserReportSets"}},
    {"CaTp"_4cc,
     "$CanAccessAllCatalogTemplates",
     true,
     {"$ModifySharedCatalogTemplate", "$CreateSharedCatalogTemplate", "$DeleteSharedCatalogTemplate",
      "$SetDefaultSharedCatalogTemplate", "$ManageUserCatalogTemplates"}},
    {"BacJ"_4cc,
     "$BackupAdmin",
     true,
     {"$BackupAdmin", "$BackupAdmin", "$BackupAdmin", "$BackupAdmin", "$BackupAdmin"}},
};

// The operation bits in the order of a row's permissions.
constexpr unsigned kOperationBits[5] = {kSetModifyShared, kSetCreateShared, kSetDeleteShared, kSetMakeSharedDefault,
                                        kSetManageOwn};

// The row of the set kind; null for a kind without one.
const tSetKind* findSetKind(unsigned kind) {
  // Returns a pointer into the static table, so it stays valid and nobody frees it. A missing row
  // is not recorded as an error here; setKindOf adds that for callers that need it.
  for (const tSetKind& row : kSetKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// The key is built on first use and then lives as long as the program, so loops may take its
// address beside that of a caller's catalog name.
const CXString& allCatalogs() {
  static const CXString key(kAllCatalogsKey);
  return key;
}

// The String under `language` of a record pack of texts by language; 0
// without an error when it has none.
int textIn(IPack* texts, unsigned language, CXString* text) {
  // A text that is present but unreadable also gives 0, so callers cannot tell it from a missing
  // one and simply go on to the next language.
  return packHasKey(texts, language) && succeeded(texts->getString(language, text));
}

// Whether a field's names (a record pack of texts by language) hold `name`
// exactly: under the module's default language, then any entry from the
// second on, then the last fall-back.
int namesInclude(IPack* names, const CXString& name) {
  CXString text;
  unsigned count = 0;
  // The default language is tried first because it needs no walk through the entries. `text` is
  // reused by every attempt and is compared only after a successful read.
  if (textIn(names, getModuleDefaultLanguage(), &text) && text == name) return 1;
  if (!succeeded(names->countItems(&count))) return 0;
  for (unsigned i = 1; i < count; ++i) {
    u32 key = 0;
    // An entry that cannot be read is passed over, so one bad text does not hide a match in a
    // later one.
    if (succeeded(names->getIndKey(i, &key)) && succeeded(names->getString(key, &text)) && text == name) return 1;
  }
  return textIn(names, kLastFallbackLanguage, &text) && text == name;
}

// Adds the texts of the String items of the record pack to `texts`.
int addStringItems(IPack* pack, CStdSet<CXString>* texts) {
  unsigned count = 0;
  if (!succeeded(pack->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    u32 key = 0, type = 0, size = 0;
    CXString text;
    // The pack is walked by index, but items are read by key, so each index is first turned into
    // its key. The type is then checked before the item is read as a string.
    if (!succeeded(pack->getIndKey(i, &key)) || !succeeded(pack->getItemInfo(key, &type, &size))) return 0;
    // Items of other types are skipped without an error. A string that cannot be read or added
    // ends the walk with 0, and the texts added before it remain in the set.
    if ((type == "UChr"_4cc || type == "text"_4cc) && (!succeeded(pack->getString(key, &text)) || !texts->add(text)))
      return 0;
  }
  return 1;
}

}  // namespace

// The operation list in the header is expanded for the class's methods, for the methods of its
// interface part and, below, for the forwards from the part to the class. One list therefore keeps
// the three sets of signatures alike.
ORVAN_BEGIN_INTERFACE_MAP(CUserContextWrapper, COrvanTarget)
ORVAN_INTERFACE_PART(CUserContextWrapper, IID_IUserContext, IUserContext)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CUserContextWrapper, IUserContext)

#define USER_CONTEXT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CUserContextWrapper, IUserContext, name, parameters, arguments)
USER_CONTEXT_OPERATIONS(USER_CONTEXT_FORWARD)
#undef USER_CONTEXT_FORWARD

CUserContextWrapper::CUserContextWrapper() { increaseModuleUsage(__FILE__, __LINE__); }

// The wrapper owns the role objects, while the vector holds plain pointers, so each must be
// deleted here before the vector is cleared. The usage count raised in the constructor is given
// back at the end.
CUserContextWrapper::~CUserContextWrapper() {
  for (unsigned i = 0; i < m_roles.size(); ++i) {
    CRolePermissions* role = nullptr;
    if (m_roles.get(i, &role)) delete role;
  }
  m_roles.clear();
  decreaseModuleUsage(__FILE__, __LINE__);
}

// ---- Reading the pack

int CUserContextWrapper::initialize(IPack* pack) {
  // Beyond this check, a key that is absent is no error and leaves its member at the default. The
  // exception is the value pack, which readFields demands once there are field definitions.
  if (!pack) return uerNoError(kgdbErrInvalidArgument);
  if (!readFields(pack)) return 0;
  for (unsigned list : {kCatalogPermissions, kServerPermissions}) {
    // Declared inside the loop so that each list starts with an empty pointer and its properties
    // pack is released before the next list is read.
    CInterfacePtr<IPack> properties;
    if (packHasKey(pack, kListKeys[list]) && (!succeeded(pack->getPack(kListKeys[list], &properties)) ||
                                              !CNamedStringIDList::readProperties(properties, &m_lists[list])))
      return 0;
  }
  CInterfacePtr<IPack> liveQueries;
  // The queries are emptied first, so a pack without this key leaves the wrapper with no
  // preselection at all.
  if (!m_liveQueries.removeAll() ||
      (packHasKey(pack, kLiveQueries) &&
       (!succeeded(pack->getPack(kLiveQueries, &liveQueries)) || !m_liveQueries.initialize(liveQueries, 1))))
    return 0;
  // The pack stores the flags as a signed Long, hence the detour through `flags`. Without the key
  // m_flags stays 0, which means an ordinary user, because administrator() looks only at bit 1.
  int flags = 0;
  if (packHasKey(pack, kUserFlags)) {
    if (!succeeded(pack->getLong(kUserFlags, &flags))) return 0;
    m_flags = unsigned(flags);
  }
  if (packHasKey(pack, kLoginName) && !succeeded(pack->getString(kLoginName, &m_loginName))) return 0;
  // The loop follows the rows, not the list order, so listIndexOf has to find the place of each
  // list: the properties under "Cols" go to m_lists[11].
  for (const tSetKind& row : kSetKinds) {
    CInterfacePtr<IPack> properties;
    if (packHasKey(pack, row.kind) &&
        (!succeeded(pack->getPack(row.kind, &properties)) ||
         !CNamedStringIDList::readProperties(properties, &m_lists[listIndexOf(row.kind)])))
      return 0;
  }
  // The fall-back is set before the key is looked up and after the login name has been read;
  // moving it earlier would copy an empty name. A pack with login name "anna" and no unique ID
  // gives "anna" for both.
  m_uniqueUserID = m_loginName;
  if (packHasKey(pack, kUniqueUserID) && !succeeded(pack->getString(kUniqueUserID, &m_uniqueUserID))) return 0;
  return readRoles(pack);
}

// Without definitions both field packs stay null and m_fieldTable stays empty. Lookups by field
// then end in fieldKeyOf before they reach a null pack; getDepartmentID and findFieldByName test
// for null themselves.
int CUserContextWrapper::readFields(IPack* pack) {
  unsigned count = 0;
  if (!packHasKey(pack, kFieldDefinitions)) return 1;
  if (!succeeded(pack->getPack(kFieldDefinitions, &m_fieldDefinitions)) ||
      !succeeded(m_fieldDefinitions->countItems(&count)))
    return 0;
  for (unsigned i = 0; i < count; ++i) {
    u32 key = 0;
    CInterfacePtr<IPack> definition;
    _GUID field = {};
    // The table maps a field's GUID to its key in the definitions pack. The value pack uses the
    // same key, so one lookup serves both.
    if (!succeeded(m_fieldDefinitions->getIndKey(i, &key)) ||
        !succeeded(m_fieldDefinitions->getPack(key, &definition)) ||
        !succeeded(definition->getGUID(kFieldGUID, &field)) || !m_fieldTable.put(field, key))
      return 0;
  }
  return succeeded(pack->getPack(kFieldValues, &m_fieldValues));
}

int CUserContextWrapper::readRoles(IPack* pack) {
  if (packHasKey(pack, kRoleIDs)) {
    if (!succeeded(pack->getPack(kRoleIDs, &m_roleIDs))) return 0;
    // Filled only while the set is still empty. The set is what getRoleUIDs and the item
    // permission test use.
    if (m_roleUIDs.isEmpty() && !addStringItems(m_roleIDs, &m_roleUIDs)) return 0;
  }
  CInterfacePtr<IPack> roles;
  if (!packHasKey(pack, kRoles)) return 1;
  // Each entry of the roles pack becomes one CRolePermissions. The first entry that fails makes
  // the lambda return 0.
  return succeeded(pack->getPack(kRoles, &roles)) && forEachListPack(roles, [this](IPack* entry) {
           CRolePermissions* const role = new (std::nothrow) CRolePermissions;
           if (!role) return uerNoError(kgdbErrOutOfMemory);
           // Once the vector has taken the pointer, the destructor frees the role. If reading or
           // adding fails, nobody else holds it, so it is deleted here.
           if (role->initialize(entry) && m_roles.add(role)) return 1;
           delete role;
           return 0;
         });
}

// ---- Identity

int CUserContextWrapper::getUniqueUserID(CXString* id) {
  *id = m_uniqueUserID;
  return 1;
}

int CUserContextWrapper::getLoginName(CXString* name) {
  *name = m_loginName;
  return 1;
}

// Reduces the flags to 0 or 1, whereas getUserFlags hands them out whole: flags of 3 give 1 here
// and 3 there.
int CUserContextWrapper::isAdmin(int* admin) {
  *admin = administrator();
  return 1;
}

int CUserContextWrapper::getUserFlags(unsigned int* flags) {
  *flags = m_flags;
  return 1;
}

// Cleared first, so names left in the caller's set from an earlier call are not mixed with this
// user's roles.
int CUserContextWrapper::getRoleUIDs(CStdSet<CXString>* uids) { return uids->clear() && uids->addAll(m_roleUIDs); }

// A user without a department is no error: the call succeeds and leaves -1. It fails only when the
// lock is not obtained or the entry is present but unreadable.
int CUserContextWrapper::getDepartmentID(int* id) {
  *id = -1;
  const CCthLockGuard<CCthSimpleLock> guard(m_packLock);
  if (!guard.locked()) return 0;
  // The department has its own fixed key in the value pack, so this neither needs a field GUID nor
  // goes through m_fieldTable.
  return !m_fieldValues || !packHasKey(m_fieldValues, kDepartment) ||
         succeeded(m_fieldValues->getLong(kDepartment, id));
}

// ---- Permissions

int CUserContextWrapper::hasPermissionOnTable(const CXString& permission, const CXString& table,
                                              const CXString& catalog, int* granted) const {
  // testTablePath decides which names are asked for along the table path, and the lambda looks up
  // one such name in the list of a single catalog key. The second pass repeats the walk with the
  // all-catalogs key.
  const CNamedStringIDList& permissions = m_lists[kCatalogPermissions];
  for (const CXString* key : {&catalog, &allCatalogs()}) {
    const int tested = testTablePath(
        table, permission, [&](const CXString& name, int* answer) { return permissions.hasName(*key, name, answer); },
        granted);
    // Leaves on a failed walk or on the first grant, so the all-catalogs pass runs only after a
    // clean refusal for the catalog itself. `tested` is the right result in both cases.
    if (!tested || *granted) return tested;
  }
  return 1;
}

int CUserContextWrapper::hasPermission(const CXString& permission, CItem* item, int* granted) {
  *granted = 0;
  // The assignment sets the answer and is also the success value. It stands before the null check,
  // so an administrator is granted the permission even without an item.
  if (administrator()) return *granted = 1;
  if (!item) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CXString catalogName, table;
  // Each step needs the result of the one before: item, collection, then catalog and table names.
  // A failure anywhere means no decision could be made, and that is reported as 0 rather than as a
  // refusal.
  if (!item->getParent(&collection) || !collection->getCatalog(&catalog) || !catalog->getName(&catalogName) ||
      !collection->getTableName(&table) || !hasPermissionOnTable(permission, table, catalogName, granted))
    return 0;
  if (*granted) return 1;
  // The item's own permissions are fetched only when the catalog permissions have not granted the
  // request. They can add a grant but not take one away.
  CPermissions permissions;
  return item->getPermissions(&permissions) && hasPermission(permission, permissions, granted);
}

// The user's unique ID is tried first, then the role IDs until one is granted. There is no
// administrator test here, so a direct caller has to make it; the item overload already has.
int CUserContextWrapper::hasPermission(const CXString& permission, CPermissions& permissions, int* granted) {
  *granted = permissions.hasPermission(m_uniqueUserID, permission);
  CStdSet<CXString>::CIterator it;
  m_roleUIDs.iterator(&it);
  CXString role;
  while (!*granted && it.next(&role)) *granted = permissions.hasPermission(role, permission);
  return 1;
}

int CUserContextWrapper::hasPermission(const CXString& permission, const CXString& catalog, int* granted) {
  if (administrator()) return *granted = 1;
  const CNamedStringIDList& permissions = m_lists[kCatalogPermissions];
  if (!permissions.hasName(catalog, permission, granted)) return 0;
  // Each lookup writes `granted` afresh, so the second must not run after a grant, or it could
  // overwrite the 1 with 0. A refusal for the catalog alone leads on to the all-catalogs key.
  return *granted || permissions.hasName(allCatalogs(), permission, granted);
}

int CUserContextWrapper::hasPermission(const CXString& permission, const CXString& table, const CXString& catalog,
                                       int* granted) {
  if (administrator()) return *granted = 1;
  return hasPermissionOnTable(permission, table, catalog, granted);
}

// Asks the separate roles, not the merged catalog permissions. A permission counts when one single
// role holds it for the catalog or globally, and the search stops at the first such role.
int CUserContextWrapper::hasPermissionInRole(const CXString& permission, const CXString& catalog, int* granted) {
  *granted = 0;
  if (administrator()) return *granted = 1;
  for (unsigned i = 0; !*granted && i < m_roles.size(); ++i) {
    CRolePermissions* role = nullptr;
    if (!m_roles.get(i, &role) || !role->hasCatalogOrGlobalPermission(catalog, permission, granted)) return 0;
  }
  return 1;
}

int CUserContextWrapper::hasServerPermission(const CXString& permission, int* granted) {
  // The permission "$ForceReadOnlyAccess" and longer names that start with it, compared exactly,
  // give 0; every other name gives 1. The call succeeds either way.
  if (administrator()) {
    // Read-only access is forced on users, never on administrators.
    *granted = permission.startsWith(CXString(kForceReadOnlyAccess), kStringCompareExact) ? 0 : 1;
    return 1;
  }
  return m_lists[kServerPermissions].hasGlobalName(permission, granted);
}

// Lists what the pack holds, with no administrator case. For an administrator the set may
// therefore lack names that hasPermission would grant.
int CUserContextWrapper::getAllPermissions(const CXString& catalog, CStdSet<CXString>* names) {
  return m_lists[kCatalogPermissions].getNamesForCatalog(catalog, names);
}

int CUserContextWrapper::getAllServerPermissions(CStdSet<CXString>* names) {
  return m_lists[kServerPermissions].getGlobalNames(names);
}

// ---- Option sets

int CUserContextWrapper::setKindOf(unsigned kind, const tSetKind** row) const {
  *row = findSetKind(kind);
  return *row ? 1 : uerNoError(kgdbErrInvalidArgument);
}

// The reference points into m_lists and is valid only as long as the wrapper lives. The same holds
// for the list pointer that getSetPermissionDescription hands out.
const CNamedStringIDList& CUserContextWrapper::listOf(const tSetKind& row) const {
  return m_lists[listIndexOf(row.kind)];
}

int CUserContextWrapper::getSetPermissionDescription(unsigned kind, const char** permission,
                                                     const CNamedStringIDList** list) const {
  const tSetKind* row = nullptr;
  // For an unknown kind neither output is written, so callers must check the result before they
  // use them.
  if (!setKindOf(kind, &row)) return 0;
  *permission = row->accessAll;
  *list = &listOf(*row);
  return 1;
}

int CUserContextWrapper::getSetNames(const CXString& catalog, CVelmoraSession* session, unsigned int kind, int userSets,
                                     int sharedSets, CStdSet<CXString>* names) {
  const tSetKind* row = nullptr;
  int all = 0;
  CInterfacePtr<CPreferences> preferences;
  // The caller's set is emptied before the kind is checked, so a call refused for its kind or for
  // a null session leaves no old names behind.
  if (!names->clear() || !setKindOf(kind, &row)) return 0;
  if (!session) return uerNoError(kgdbErrInvalidArgument);
  if (!hasPermission(CXString(row->accessAll), catalog, &all) || !session->getPreferences(&preferences)) return 0;
  // With the access-all permission, which an administrator always passes, the preferences answer
  // for both groups and the set lists are not consulted.
  if (all) return preferences->getSetNames(kind, userSets, sharedSets, names);
  // The user's own sets need no grant by name, so they go straight into the result. Only shared
  // sets are filtered below.
  if (userSets && !preferences->getSetNames(kind, userSets, 0, names)) return 0;
  if (!sharedSets) return 1;
  CStdSet<CXString> shared;
  // Shared names are collected apart, because only those that the user's list grants may reach
  // `names`.
  if (!preferences->getSetNames(kind, 0, 1, &shared)) return 0;
  const CNamedStringIDList& list = listOf(*row);
  // With shared sets "A", "B" and "C", a list granting "A" for this catalog and "B" for all
  // catalogs, the first pass adds "A" and the second adds "B"; "C" is left out.
  for (const CXString* key : {&catalog, &allCatalogs()}) {
    CStdSet<CXString>::CIterator it;
    shared.iterator(&it);
    CXString name;
    while (it.next(&name)) {
      int granted = 0;
      if (!list.hasName(*key, name, &granted) || (granted && !names->add(name))) return 0;
    }
  }
  return 1;
}

template <class Test>
int CUserContextWrapper::testSetAccess(unsigned kind, int* accessible, Test test) const {
  const tSetKind* row = nullptr;
  // The kind is checked before the administrator test, so an unknown kind fails for administrators
  // as well. `test` writes its answer through the `accessible` it captured and returns only
  // success or failure.
  if (!setKindOf(kind, &row)) return 0;
  if (administrator()) return *accessible = 1;
  return test(*row);
}

int CUserContextWrapper::isSetAccessibleForCatalog(unsigned int kind, const CXString& setName, const CXString& catalog,
                                                   int* accessible) {
  // The set's own name is looked up only if the access-all permission was not found, so the second
  // lookup cannot undo a grant.
  return testSetAccess(kind, accessible, [&](const tSetKind& row) {
    return m_lists[kCatalogPermissions].hasNameInAnyCatalog(CXString(row.accessAll), accessible) &&
           (*accessible || listOf(row).hasName(catalog, setName, accessible));
  });
}

int CUserContextWrapper::isSetAccessibleForAnyCatalog(unsigned int kind, const CXString& setName, int* accessible) {
  return testSetAccess(kind, accessible, [&](const tSetKind& row) {
    return m_lists[kCatalogPermissions].hasNameInAnyCatalog(CXString(row.accessAll), accessible) &&
           (*accessible || listOf(row).hasNameInAnyCatalog(setName, accessible));
  });
}

// Uses the server permissions and the global names of the set list, where the two catalog tests
// use the catalog permissions and names listed under catalogs.
int CUserContextWrapper::isServerSetAccessible(unsigned int kind, const CXString& setName, int* accessible) {
  return testSetAccess(kind, accessible, [&](const tSetKind& row) {
    return m_lists[kServerPermissions].hasGlobalName(CXString(row.accessAll), accessible) &&
           (*accessible || listOf(row).hasGlobalName(setName, accessible));
  });
}

int CUserContextWrapper::hasUserSetPermissions(int kind, const CXString& setName, unsigned int operations,
                                               int* allowed) {
  int answer = 1;
  // With a null `allowed` the answer goes to the local variable and is dropped, so the return
  // value tells only whether the test could be made.
  int* const out = allowed ? allowed : &answer;
  if (administrator()) return *out = 1;
  // Creating a shared set or managing one's own needs no access to the
  // named set.
  *out = (operations & (kSetCreateShared | kSetManageOwn)) ? 1 : 0;
  // Uses findSetKind rather than setKindOf, so a kind without a row records no error here.
  const tSetKind* const row = findSetKind(unsigned(kind));
  // With operations 2 (modify) the user must have access to the named set. With 6 (modify and
  // create) the create bit skips this test, but the server permissions for both bits are still
  // required below.
  if (!*out && row &&
      !(row->serverLevel ? isServerSetAccessible(row->kind, setName, out)
                         : isSetAccessibleForAnyCatalog(row->kind, setName, out)))
    return 0;
  // With operations 0 the question was only whether the set is accessible, and that is already
  // answered. A refusal is also final here, because the operation permissions can only narrow the
  // answer.
  if (operations == 0 || !*out || !row) return 1;
  const char* const* permission = row->operations;
  *out =
      hasUserSetServerPermission(operations, permission[0], permission[1], permission[2], permission[3], permission[4]);
  return 1;
}

int CUserContextWrapper::hasUserSetServerPermission(unsigned operations, const char* modify, const char* create,
                                                    const char* remove, const char* setDefault,
                                                    const char* manageUser) {
  const char* const permissions[5] = {modify, create, remove, setDefault, manageUser};
  for (unsigned i = 0; i < 5; ++i) {
    int granted = 0;
    // Every requested bit must be granted: 0x0A needs both the modify and the delete permission. A
    // lookup that fails counts as a refusal, and bits outside the five are ignored.
    if ((operations & kOperationBits[i]) && (!hasServerPermission(CXString(permissions[i]), &granted) || !granted))
      return 0;
  }
  return 1;
}

// ---- Fields of the user's record

int CUserContextWrapper::fieldKeyOf(const _GUID& field, unsigned* key) const {
  return m_fieldTable.get(field, key) ? 1 : uerNoError(kgdbErrNoSuchUserField);
}

template <class Read>
int CUserContextWrapper::readValue(const _GUID& field, Read read) {
  // The table is not changed after initialize, so the key is looked up before the lock is taken.
  // An unknown field therefore never waits for it.
  unsigned key = 0;
  if (!fieldKeyOf(field, &key)) return 0;
  const CCthLockGuard<CCthSimpleLock> guard(m_packLock);
  // The guard lives until `read` has returned, so the whole pack access of the lambda runs under
  // the lock. Lambdas use fieldTypeOf, which takes no lock itself, instead of calling getFieldType
  // again.
  return guard.locked() && read(key);
}

// Reads a shared pack, so the caller must already hold m_packLock, as the readValue lambdas do.
int CUserContextWrapper::fieldTypeOf(unsigned key, unsigned* type) {
  CInterfacePtr<IPack> definition;
  int read = 0;
  if (!succeeded(m_fieldDefinitions->getPack(key, &definition)) || !succeeded(definition->getLong(kFieldType, &read)))
    return 0;
  *type = unsigned(read);
  return 1;
}

int CUserContextWrapper::getFieldType(const _GUID& field, unsigned int* type) {
  return readValue(field, [&](unsigned key) -> int { return fieldTypeOf(key, type); });
}

int CUserContextWrapper::getFieldValue(const _GUID& field, unsigned int language, CXString* value) {
  *value = CXString();
  // The unique ID comes from its member, not from the field packs, so it is available even when
  // the pack has no field definitions.
  if (field == g_fidUserUniqueID) return getUniqueUserID(value);
  return readValue(field, [&](unsigned key) -> int {
    unsigned type = 0;
    if (!fieldTypeOf(key, &type)) return 0;
    if (type != kStringEnumType) return succeeded(m_fieldValues->getString(key, value));
    CInterfacePtr<IPack> texts;
    if (!succeeded(m_fieldValues->getPack(key, &texts))) return 0;
    // An enumeration value with texts under keys 1 and 3 gives text 3 for language 3, but text 1
    // for language 5. If key 1 is missing too, the read fails.
    const unsigned shown = packHasKey(texts, language) ? language : kFallbackLanguage;
    return succeeded(texts->getString(shown, value));
  });
}

int CUserContextWrapper::getFieldValue(const _GUID& field, int* value) {
  return readValue(field, [&](unsigned key) -> int {
    unsigned type = 0;
    if (!fieldTypeOf(key, &type)) return 0;
    if (type != kStringEnumType) return succeeded(m_fieldValues->getLong(key, value));
    // An enumeration answers a number with its ID and a string with its text: a value pack of 42
    // under key 0 and "Berlin" under key 1 gives 42 here.
    CInterfacePtr<IPack> enumeration;
    return succeeded(m_fieldValues->getPack(key, &enumeration)) && succeeded(enumeration->getLong(0, value));
  });
}

// Reads the Long without looking at the field type, so enumeration packs are not unpacked as in
// the signed overload. A stored -1 comes out as the largest unsigned value.
int CUserContextWrapper::getFieldValue(const _GUID& field, unsigned int* value) {
  return readValue(field, [&](unsigned key) -> int {
    int read = 0;
    if (!succeeded(m_fieldValues->getLong(key, &read))) return 0;
    *value = unsigned(read);
    return 1;
  });
}

int CUserContextWrapper::getFieldValue(const _GUID& field, double* value) {
  return readValue(field, [&](unsigned key) -> int { return succeeded(m_fieldValues->getDouble(key, value)); });
}

int CUserContextWrapper::getFieldValue(const _GUID& field, unsigned char* value) {
  return readValue(field, [&](unsigned key) -> int {
    // The pack gives its Bool as an int, so it is read into one and then reduced to 0 or 1. On
    // failure `value` is left alone.
    int read = 0;
    if (!succeeded(m_fieldValues->getBool(key, &read))) return 0;
    *value = read ? 1 : 0;
    return 1;
  });
}

int CUserContextWrapper::getFieldName(const _GUID& field, unsigned int language, CXString* name) {
  return readValue(field, [&](unsigned key) -> int {
    CInterfacePtr<IPack> definition, names;
    *name = CXString();
    if (!succeeded(m_fieldDefinitions->getPack(key, &definition)) ||
        !succeeded(definition->getPack(kFieldName, &names)))
      return 0;
    // For language 3 and names under keys 1 and 0, the name under 1 is returned. Key 0 serves only
    // when neither the language nor key 1 has a readable text.
    for (unsigned tried : {language, kFallbackLanguage, kLastFallbackLanguage}) {
      if (textIn(names, tried, name)) return 1;
    }
    // A field without a name in any of these languages is not an error: the call succeeds with an
    // empty name.
    return 1;
  });
}

int CUserContextWrapper::findFieldByName(const CXString& name, _GUID* field) {
  // There is no GUID to start from, so readValue cannot be used and the lock is taken here for the
  // whole search.
  const CCthLockGuard<CCthSimpleLock> guard(m_packLock);
  unsigned count = 0;
  if (!guard.locked()) return 0;
  if (!m_fieldDefinitions) return uerNoError(kgdbErrNoSuchUserField);
  if (!succeeded(m_fieldDefinitions->countItems(&count))) return 0;
  // Definitions are tried in pack order and the first match wins, so of two fields with the same
  // name the later one is not found.
  for (unsigned i = 0; i < count; ++i) {
    u32 key = 0;
    CInterfacePtr<IPack> definition, names;
    // A definition that cannot be read ends the search with 0, even if a later field would match.
    // This differs from the end of the loop, where the name is reported as unknown.
    if (!succeeded(m_fieldDefinitions->getIndKey(i, &key)) ||
        !succeeded(m_fieldDefinitions->getPack(key, &definition)) ||
        !succeeded(definition->getPack(kFieldName, &names)))
      return 0;
    if (namesInclude(names, name)) return succeeded(definition->getGUID(kFieldGUID, field));
  }
  return uerNoError(kgdbErrNoSuchUserField);
}

// ---- Preselection

int CUserContextWrapper::hasRecordPreselection(const CXString& catalog, int* has) {
  *has = administrator() ? 0 : m_liveQueries.hasLiveQuery(&catalog, CXString("AssetRecords"), nullptr);
  return 1;
}

// Differs from the record test only in the table name it looks for. The result is 1 whether or not
// a query exists, so callers must look at `has`.
int CUserContextWrapper::hasCategoryPreselection(const CXString& catalog, int* has) {
  *has = administrator() ? 0 : m_liveQueries.hasLiveQuery(&catalog, CXString("Categories"), nullptr);
  return 1;
}
