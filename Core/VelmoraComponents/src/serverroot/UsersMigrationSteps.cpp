// The users catalog's migration steps (UsersMigrationSteps.h). The role
// tree is read and changed through the engine's category interface
// (IDBCategoriesPrivate) one lookup at a time, so that every change is seen
// by the lookups after it; users are found by a search of "AssetRecords".
// Every step adds only what is missing, so that a step repeated after a
// failure changes nothing twice.

#include "serverroot/UsersMigrationSteps.h"

#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CAuthenticationManager.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CVelmora7DB.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAuthenticator.h"
#include "IDatabase.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "secPassword.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

const CXString kRecordsTable("AssetRecords");
const CXString kCategoriesTable("Categories");
const CXString kRoles("$Roles");
const CXString kPermissions("$Permissions");
const CXString kServerPermissions("$ServerPermissions");
const CXString kCatalogs("$Catalogs");
const CXString kOpenCatalog("$OpenCatalog");

constexpr int kBuiltInMethod = 1;
constexpr int kSystemMethod = 2;
constexpr unsigned kUniqueIDIndexBit = 2;
// Logins find their user by a query for the login name, which needs the
// field's sort index; the users list searches for login names containing
// a text, which needs its content index. A catalog that has one of them
// gets the other added, and rebuilt over its users, at its next start.
constexpr unsigned kLoginNameIndexBits = 1 | 2;
const CXString kSystemPasswordMarker("$USE_SYSTEM$");

const char* const kAccessAllNames[] = {
    "$CanAccessAllAssetHandlingSets",   "$CanAccessAllRecordViewSets",   "$CanAccessAllCategoryViewSets",
    "$CanAccessAllAssetActions",        "$CanAccessAllRecordQueries",    "$CanAccessAllCategoryQueries",
    "$CanAccessAllMetadataTemplates",   "$CanAccessAllPrintSets",        "$CanAccessAllPermissionTemplates",
    "$CanAccessAllCollections",         "$CanAccessAllSchedulerJobs",
};
const char* const kInheritedUserCommentThreadPermissions[] = {"$ViewItem", "$CreateItem", "$ModifyItem",
                                                              "$DeleteItem"};
const char* const kInheritedAssetUsageHistoryPermissions[] = {"$ViewItem"};

using tCategoryAction = std::function<int(IDBCategoriesPrivate* categories, int id)>;

int categoriesOf(IDatabase* db, IDBCategoriesPrivate** categories) {
  return migrationCallSucceeded(db->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(categories)));
}

// The first direct child of `parent` named `name` exactly; 0 when none.
int findChildCategoryByName(IDBCategoriesPrivate* categories, int parent, const CXString& name, int* id) {
  int found = 0;
  *id = 0;
  if (!migrationCallSucceeded(categories->findCategoryByName(parent, name, &found, id))) return 0;
  if (!found) *id = 0;
  return 1;
}

int assureChildCategory(IDBCategoriesPrivate* categories, int parent, const CXString& name, int* id) {
  int child = 0;
  if (!findChildCategoryByName(categories, parent, name, &child)) return 0;
  if (!child && !migrationCallSucceeded(categories->addCategory(parent, name, &child))) return 0;
  if (id) *id = child;
  return 1;
}

// Runs `action` on every child of `parent` in ID order, which is the
// order in which they were added.
int forEachChildCategory(IDBCategoriesPrivate* categories, int parent, const tCategoryAction& action) {
  CStdSet<int> kids;
  if (!migrationCallSucceeded(categories->getAllKids(parent, &kids))) return 0;
  CStdSet<int>::CIterator it;
  int kid = 0;
  if (!kids.iterator(&it)) return 0;
  while (it.next(&kid)) {
    if (!action(categories, kid)) return 0;
  }
  return 1;
}

// Runs `action` on every child of the named child of `parent`; nothing
// when that child is missing.
int forEachChildOfNamed(IDBCategoriesPrivate* categories, int parent, const CXString& name,
                        const tCategoryAction& action) {
  int list = 0;
  if (!findChildCategoryByName(categories, parent, name, &list)) return 0;
  return !list || forEachChildCategory(categories, list, action);
}

int forEachRole(IDBCategoriesPrivate* categories, const tCategoryAction& action) {
  return forEachChildOfNamed(categories, 0, kRoles, action);
}

// Runs `action` on every permission set that exists: each role's
// "$Permissions" and the "$Permissions" of each of its catalogs.
int forEachCatalogPermissions(IDBCategoriesPrivate* categories, const tCategoryAction& action) {
  const tCategoryAction onPermissionsOf = [&](IDBCategoriesPrivate*, int owner) -> int {
    int permissions = 0;
    return findChildCategoryByName(categories, owner, kPermissions, &permissions) &&
           (!permissions || action(categories, permissions));
  };
  return forEachRole(categories, [&](IDBCategoriesPrivate*, int role) -> int {
    return onPermissionsOf(categories, role) && forEachChildOfNamed(categories, role, kCatalogs, onPermissionsOf);
  });
}

// Adds `added` to the set where `present` is in it.
int addBesidePermission(IDBCategoriesPrivate* categories, int permissions, const char* present, const char* added) {
  int has = 0;
  return findChildCategoryByName(categories, permissions, CXString(present), &has) &&
         (!has || assureChildCategory(categories, permissions, CXString(added), nullptr));
}

int addViewPermissions(IDBCategoriesPrivate* categories, int permissions) {
  return addBesidePermission(categories, permissions, "$OpenCatalog", "$ViewRecords") &&
         addBesidePermission(categories, permissions, "$OpenCatalog", "$ViewCategories");
}

int moveServerPermissionToCatalogGlobalPermission(IDBCategoriesPrivate* categories, const CXString& name) {
  return forEachRole(categories, [&](IDBCategoriesPrivate*, int role) -> int {
    int server = 0, permission = 0, permissions = 0;
    if (!findChildCategoryByName(categories, role, kServerPermissions, &server)) return 0;
    if (!server) return 1;
    if (!findChildCategoryByName(categories, server, name, &permission)) return 0;
    return !permission || (assureChildCategory(categories, role, kPermissions, &permissions) &&
                           migrationCallSucceeded(categories->setParentCategory(permission, permissions)));
  });
}

// ---- Live queries

struct tLiveQueryFields {
  unsigned flags = 0;
  unsigned categoryQuery = 0;
  unsigned recordQuery = 0;
};

// The field of `table` with GUID `field` and `type` or, in older catalogs,
// the string field named `olderName`; 0 when there is neither.
int findLiveQueryField(ITable* table, const _GUID& field, unsigned type, const char* olderName, unsigned* id) {
  int found = 0, count = 0;
  unsigned foundType = 0;
  if (!findFieldByGUID(table, field, &found, id, &foundType)) return 0;
  if (found && foundType == type) return 1;
  *id = 0;
  if (!olderName || !migrationCallSucceeded(table->countFields(&count))) return olderName ? 0 : 1;
  for (int index = 0; index < count && !*id; ++index) {
    unsigned fieldID = 0;
    CXString name;
    tFieldType fieldType;
    if (!migrationCallSucceeded(table->getIndField(index, &fieldID, &name, &fieldType))) return 0;
    if (fieldType.type == kMigrationFieldString && name == CXString(olderName)) *id = fieldID;
  }
  return 1;
}

int findLiveQueryFields(ITable* categories, tLiveQueryFields* fields) {
  return findLiveQueryField(categories, g_fidLiveFilteringFlags, kMigrationFieldInteger, nullptr, &fields->flags) &&
         findLiveQueryField(categories, g_fidLiveFilteringCategoryQuery, kMigrationFieldString,
                            "Live Filtering Category Query", &fields->categoryQuery) &&
         findLiveQueryField(categories, g_fidLiveFilteringRecordQuery, kMigrationFieldString,
                            "Live Filtering Record Query", &fields->recordQuery);
}

int hasValue(IRecord* record, unsigned field, int* has) {
  *has = 0;
  return !field || migrationCallSucceeded(record->hasFieldEntry(field, has));
}

int setLiveQueryFlags(ITable* table, const tLiveQueryFields& fields, int id) {
  CInterfacePtr<IRecord> record, changes;
  int category = 0, records = 0;
  if (!migrationCallSucceeded(table->getRecord(id, nullptr, &record)) ||
      !hasValue(record, fields.categoryQuery, &category) || !hasValue(record, fields.recordQuery, &records)) {
    return 0;
  }
  return migrationCallSucceeded(createRecordInstance(&changes)) &&
         migrationCallSucceeded(changes->putInteger(fields.flags, (category ? 1 : 0) | (records ? 2 : 0))) &&
         migrationCallSucceeded(table->updateRecord(id, changes, nullptr));
}

int migrateLiveQueries(IDatabase* db, IDBCategoriesPrivate* categories) {
  CInterfacePtr<ITable> table;
  tLiveQueryFields fields;
  if (!openMigrationTable(db, kCategoriesTable, &table) || !findLiveQueryFields(table, &fields)) return 0;
  if (!fields.flags) return 1;
  return forEachRole(categories, [&](IDBCategoriesPrivate*, int role) -> int {
    return forEachChildOfNamed(categories, role, kCatalogs,
                               [&](IDBCategoriesPrivate*, int catalog) { return setLiveQueryFlags(table, fields, catalog); });
  });
}

// ---- Authentication methods

CXString guidText(const _GUID& guid) {
  CXString text;
  guidToString(guid, &text, 1);
  return text;
}

// The list value named `name` in language 0, ignoring case; 0 when none.
int findMethodValue(IStringListTable* list, const CXString& name, int* id) {
  int count = 0;
  *id = 0;
  if (!migrationCallSucceeded(list->countEntries(&count))) return 0;
  for (int position = 0; position < count && !*id; ++position) {
    int value = 0, inLanguage = 0;
    CXString text;
    if (!migrationCallSucceeded(list->getIndEntry(position, 0, &value, &text, &inLanguage))) return 0;
    if (text.equals(name, kStringCompareIgnoreCase)) *id = value;
  }
  return 1;
}

// A plug-in's display name, empty when it has none that can be shown.
CXString displayNameOf(IAuthenticator* authenticator, unsigned language) {
  unsigned short* name = nullptr;
  if (comFailed(authenticator->getMethodName(language, &name)) || !name) return CXString();
  CXString text(name);
  uStringDispose(name);
  return text.indexOf(CXString("***")) >= 0 ? CXString() : text;
}

int assurePlugInMethod(IStringListTable* list, const tServerModuleDesc& module) {
  CInterfacePtr<IAuthenticator> authenticator;
  const CXString name = guidText(module.classID);
  int id = 0;
  if (!migrationCallSucceeded(
          module.module->QueryInterface(IID_IAuthenticator, reinterpret_cast<void**>(&authenticator))) ||
      !findMethodValue(list, name, &id) || (!id && !migrationCallSucceeded(list->appendEntry(0, &name, &id)))) {
    return 0;
  }
  return forEachInstalledLanguage([&](unsigned language) -> int {
    CXString existing;
    int inLanguage = 0;
    if (!migrationCallSucceeded(list->getEntryByID(id, language, &existing, &inLanguage))) return 0;
    if (inLanguage) return 1;
    const CXString display = displayNameOf(authenticator, language);
    return display.isEmpty() || migrationCallSucceeded(list->updateEntry(id, language, &display));
  });
}

int assurePlugInMethods(IStringListTable* list) {
  CDBManagerServer* root = CDBManagerServer::getInstance();
  std::vector<tServerModuleDesc> modules;
  if (!root) return uerNoError(kgdbErrNotInThisProcess);
  if (!root->getServerModulesSupportingInterface(IID_IAuthenticator, modules)) return 0;
  for (const tServerModuleDesc& module : modules) {
    if (!assurePlugInMethod(list, module)) return 0;
  }
  return 1;
}

// ---- Users

struct tUserFields {
  unsigned method = 0;
  unsigned password = 0;
  unsigned loginName = 0;
  unsigned uniqueID = 0;
};

int findUserField(ITable* records, const _GUID& field, unsigned* id) {
  int found = 0;
  *id = 0;
  if (!findFieldByGUID(records, field, &found, id)) return 0;
  if (!found) *id = 0;
  return 1;
}

// Runs `action` on every user record with the changes it fills, which are
// written when it puts any.
int forEachUser(IDatabase* db,
                const std::function<int(ITable* records, IRecord* user, IRecord* changes, int* put)>& action) {
  CInterfacePtr<ITable> records;
  CInterfacePtr<IQuery> query;
  if (!openMigrationTable(db, kRecordsTable, &records) || !migrationCallSucceeded(createQueryInstance(&query)) ||
      !migrationCallSucceeded(query->setTable(kRecordsTable)) ||
      !migrationCallSucceeded(query->setSpecial(kQueryFindAll))) {
    return 0;
  }
  return forEachFoundRecord(records, query, [&](int id, IRecord* user) -> int {
    CInterfacePtr<IRecord> changes;
    int put = 0;
    if (!migrationCallSucceeded(createRecordInstance(&changes)) || !action(records, user, changes, &put)) return 0;
    return !put || migrationCallSucceeded(records->updateRecord(id, changes, nullptr));
  });
}

// 32 hexadecimal digits: a hash stored by an earlier release.
bool isPasswordHash(const CXString& password) {
  const std::string text = password.getUTF8String();
  if (text.size() != 32) return false;
  for (char digit : text) {
    if (!std::isxdigit(static_cast<unsigned char>(digit))) return false;
  }
  return true;
}

int readString(IRecord* record, unsigned field, CXString* text) {
  int has = 0;
  return !field || (migrationCallSucceeded(record->hasFieldEntry(field, &has)) &&
                    (!has || migrationCallSucceeded(record->getString(field, text))));
}

}  // namespace

int assureValidUsersCategoryTree(IDatabase* db) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  int configuration = 0;
  return categoriesOf(db, &categories) && assureChildCategory(categories, 0, kRoles, nullptr) &&
         assureChildCategory(categories, 0, CXString("$Configuration"), &configuration) &&
         assureChildCategory(categories, configuration, CXString("$OpenCatalogClientGroups"), nullptr);
}

int assureUsersRecordFields_6_1(IDatabase* db) {
  CInterfacePtr<ITable> records;
  CInterfacePtr<IStringListTable> methods;
  if (!openMigrationTable(db, kRecordsTable, &records) ||
      !createField(db, records, g_fidLoginName, kMigrationFieldString, nullptr, nullptr, nullptr) ||
      !addFieldIndexing(records, g_fidLoginName, kLoginNameIndexBits, 0)) {
    return 0;
  }
  {
    // An expiration date is optional for logins: a catalog that cannot
    // take the field still serves its users.
    CuerSilentScope silent;
    createField(db, records, g_fidLoginExpirationDate, kMigrationFieldDate, nullptr, nullptr, nullptr);
  }
  return createField(db, records, g_fidAuthenticationMethod, kMigrationFieldStringEnum, nullptr, &methods, nullptr) &&
         assureStringEnumValue(methods, g_fidAuthenticationMethod, kBuiltInMethod,
                               guidText(AUTHENTICATION_METHOD_UID_BUILTIN)) &&
         assureStringEnumValue(methods, g_fidAuthenticationMethod, kSystemMethod,
                               guidText(AUTHENTICATION_METHOD_UID_SYSTEM)) &&
         assurePlugInMethods(methods) &&
         createField(db, records, g_fidPassword, kMigrationFieldString, nullptr, nullptr, nullptr) &&
         createField(db, records, g_fidPasswordOptions, kMigrationFieldInteger, nullptr, nullptr, nullptr) &&
         createField(db, records, g_fidPasswordModificationDate, kMigrationFieldDate, nullptr, nullptr, nullptr) &&
         createField(db, records, g_fidLoginActive, kMigrationFieldBoolean, nullptr, nullptr, nullptr);
}

int assureUsersRecordFields_7_0(IDatabase* db) {
  CInterfacePtr<ITable> records;
  return openMigrationTable(db, kRecordsTable, &records) &&
         createField(db, records, g_fidUserUniqueID, kMigrationFieldString, nullptr, nullptr, nullptr) &&
         addFieldIndexing(records, g_fidUserUniqueID, kUniqueIDIndexBit, 0);
}

int migrateUsersCategoryTable(IDatabase* db) {
  CInterfacePtr<ITable> categories;
  if (!openMigrationTable(db, kCategoriesTable, &categories)) return 0;
  const struct {
    const _GUID* field;
    unsigned type;
  } fields[] = {
      {&g_fidLiveFilteringCategoryQuery, kMigrationFieldString},
      {&g_fidLiveFilteringRecordQuery, kMigrationFieldString},
      {&g_fidLiveFilteringFlags, kMigrationFieldInteger},
      {&g_fidLiveFilteringCategorySearchFlags, kMigrationFieldInteger},
      {&g_fidLiveFilteringRecordSearchFlags, kMigrationFieldInteger},
  };
  for (const auto& field : fields) {
    if (!createField(db, categories, *field.field, field.type, nullptr, nullptr, nullptr)) return 0;
  }
  return 1;
}

int migrateUserCategoriesTo_6_1(IDatabase* db) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  if (!categoriesOf(db, &categories)) return 0;
  const int assured = forEachRole(categories, [&](IDBCategoriesPrivate*, int role) -> int {
    int server = 0;
    if (!assureChildCategory(categories, role, kServerPermissions, &server)) return 0;
    for (const char* name : kAccessAllNames) {
      if (!assureChildCategory(categories, server, CXString(name), nullptr)) return 0;
    }
    return 1;
  });
  return assured && migrateLiveQueries(db, categories) &&
         moveServerPermissionToCatalogGlobalPermission(categories, CXString("$ViewCatalogSettings")) &&
         moveServerPermissionToCatalogGlobalPermission(categories, CXString("$ModifyCatalogSettings"));
}

int migrateUserRecordsTo_6_1(IDatabase* db) {
  tUserFields fields;
  return forEachUser(db, [&](ITable* records, IRecord* user, IRecord* changes, int* put) -> int {
    CXString password, hash;
    if (!fields.method &&
        (!findUserField(records, g_fidAuthenticationMethod, &fields.method) ||
         !findUserField(records, g_fidPassword, &fields.password))) {
      return 0;
    }
    if (!fields.method || !fields.password) return 1;
    if (!readString(user, fields.password, &password)) return 0;
    *put = 1;
    if (password == kSystemPasswordMarker) {
      return migrationCallSucceeded(changes->putStringEnum(fields.method, kSystemMethod)) &&
             migrationCallSucceeded(changes->putUndefined(fields.password));
    }
    // An old digest stays until its user's next login replaces it; a
    // password in the clear becomes its salted hash, and an empty one none
    // at all: that user logs in once a password is set.
    if (!migrationCallSucceeded(changes->putStringEnum(fields.method, kBuiltInMethod))) return 0;
    if (password.isEmpty()) return migrationCallSucceeded(changes->putUndefined(fields.password));
    return isPasswordHash(password) ||
           (secHashPassword(password, &hash) && migrationCallSucceeded(changes->putString(fields.password, hash)));
  });
}

int migrateUserCategoriesTo_6_6(IDatabase* db) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  return categoriesOf(db, &categories) &&
         forEachCatalogPermissions(categories, [](IDBCategoriesPrivate* tree, int permissions) -> int {
           return addBesidePermission(tree, permissions, "$ModifyCatalogSettings", "$ModifyCentralAssetLocation") &&
                  addBesidePermission(tree, permissions, "$ModifyRecords", "$ModifyRecordAssetReference");
         });
}

int migratePermissionsCategoriesTo_7_0(IDatabase* db) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  if (!categoriesOf(db, &categories)) return 0;
  return forEachRole(categories, [&](IDBCategoriesPrivate*, int role) -> int {
    int permissions = 0, server = 0;
    if (!assureChildCategory(categories, role, kPermissions, &permissions) ||
        !addViewPermissions(categories, permissions) ||
        !findChildCategoryByName(categories, role, kServerPermissions, &server)) {
      return 0;
    }
    for (const char* name : kAccessAllNames) {
      int moved = 0;
      if (!server) break;
      if (!findChildCategoryByName(categories, server, CXString(name), &moved)) return 0;
      if (moved && (!assureChildCategory(categories, permissions, CXString(name), nullptr) ||
                    !migrationCallSucceeded(categories->deleteCategory(moved)))) {
        return 0;
      }
    }
    return forEachChildOfNamed(categories, role, kCatalogs, [&](IDBCategoriesPrivate*, int catalog) -> int {
      int catalogPermissions = 0;
      return assureChildCategory(categories, catalog, kPermissions, &catalogPermissions) &&
             addViewPermissions(categories, catalogPermissions);
    });
  });
}

int migrateUserRecordsTo_7_0(IDatabase* db) {
  tUserFields fields;
  return forEachUser(db, [&](ITable* records, IRecord* user, IRecord* changes, int* put) -> int {
    int has = 0, method = 0;
    CXString login;
    if (!fields.uniqueID &&
        (!findUserField(records, g_fidAuthenticationMethod, &fields.method) ||
         !findUserField(records, g_fidLoginName, &fields.loginName) ||
         !findUserField(records, g_fidUserUniqueID, &fields.uniqueID))) {
      return 0;
    }
    if (!fields.method || !fields.loginName || !fields.uniqueID) return 1;
    if (!migrationCallSucceeded(user->hasFieldEntry(fields.method, &has)) ||
        (has && !migrationCallSucceeded(user->getStringEnum(fields.method, &method)))) {
      return 0;
    }
    // Plug-in methods give their users unique IDs of their own.
    if (!has || (method != kBuiltInMethod && method != kSystemMethod)) return 1;
    *put = 1;
    return readString(user, fields.loginName, &login) &&
           migrationCallSucceeded(changes->putString(fields.uniqueID, login));
  });
}

int migratePermissionsCategoriesTo_8_0(IDatabase* db) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  CStdSet<CXString>* deprecated = nullptr;
  if (!categoriesOf(db, &categories) || !CVelmora7DB::getDeprecatedPermissionStrings(&deprecated)) return 0;
  const auto convertToVelmora80Permissions = [&](IDBCategoriesPrivate*, int permissions) -> int {
    return forEachChildCategory(categories, permissions, [&](IDBCategoriesPrivate*, int permission) -> int {
      CXString name, renamed;
      if (!migrationCallSucceeded(categories->getCategoryInfo(permission, nullptr, nullptr, nullptr, &name))) return 0;
      if (!deprecated->contains(name)) return 1;
      return CVelmora7DB::addTableNameToPermissionString(name, &renamed) &&
             (renamed == name || migrationCallSucceeded(categories->setCategoryName(permission, renamed)));
    });
  };
  const auto inheritSubTable = [&](int permissions, const _GUID& subTable, const char* const* names,
                                   size_t count) -> int {
    for (size_t index = 0; index < count; ++index) {
      CXString onRecords, onSubTable;
      int has = 0;
      CAuthenticationManager::buildTablePermission(kRecordsTable, 0, CXString(names[index]), &onRecords);
      if (!findChildCategoryByName(categories, permissions, onRecords, &has)) return 0;
      if (!has) continue;
      CAuthenticationManager::buildTablePermission(subTableName(kRecordsTable, subTable), 1,
                                                   CXString(names[index]), &onSubTable);
      if (!assureChildCategory(categories, permissions, onSubTable, nullptr)) return 0;
    }
    return 1;
  };
  const auto inheritVelmora80SubtablePermissions = [&](IDBCategoriesPrivate*, int permissions) -> int {
    return inheritSubTable(permissions, g_fidUserCommentThread, kInheritedUserCommentThreadPermissions,
                           std::size(kInheritedUserCommentThreadPermissions)) &&
           inheritSubTable(permissions, g_fidAssetUsageHistory, kInheritedAssetUsageHistoryPermissions,
                           std::size(kInheritedAssetUsageHistoryPermissions));
  };
  return forEachCatalogPermissions(categories, convertToVelmora80Permissions) &&
         forEachCatalogPermissions(categories, inheritVelmora80SubtablePermissions);
}
