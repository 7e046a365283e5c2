// CAuthenticator: the authentication component over the users catalog:
// logins, passwords, user information, user contexts and the permissions
// and permission queries of users. The server root makes one while its
// users catalog is open, and the catalog server asks it for the current
// user's permission queries.
//
// Users are the records of "AssetRecords", roles the direct children of
// the category "$Roles", departments those below
// "$Configuration:$Departments". The authenticator binds to the catalog
// when it is made and lets go of it, for good, when the catalog closes;
// unbound, every operation on the catalog fails with error 2.
//
// Locks: the main lock (recursive) guards the catalog reference, the method
// table and every read or write of the users catalog; the login cache has
// its own (UserContextCache.h), taken after the main lock where both are
// needed. Listeners hear of changes after the main lock is let go.
//
// A user's context is one record pack (UserContexts.cpp): who the user is,
// the user's roles and field values, and the merged rights of the roles;
// external user modules (IAuthenticator.h), reached through the server
// root's plug-in host, add users, fields and roles of their own. Every
// operation returns 1, or 0 with the error recorded.

#ifndef AUTHENTICATOR_H
#define AUTHENTICATOR_H

#include "CCthRecursiveLock.h"
#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "ClosingListener.h"
#include "IAuthenticator.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IQuery.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "TableItemsListener.h"
#include "UpdateSourceUserManagement.h"
#include "authentication/UserContextCache.h"
#include "intf_IUpdateSource.h"
#include "tables/GDBObject.h"

#include <vector>

class CCatalog;
class CCategoryItem;
class CDBManagerServer;
class CFieldDefinition;
class CLayout;
class CRecordItem;
class CRolePermissions;
class IComplexQuery;
class IUserFieldDefs;
class IUserFields;
struct tServerModuleDesc;

// Whether the text is a unique user ID: "U:", a braced GUID, ":" and a key
// that is not empty. The GUID (the user's source) goes to `source` when it
// is not null.
int isUniqueUserID(const CXString& text, _GUID* source);
// The order of two user-list packs by their display names 'DNam' (none
// counts as empty), UTF-16 unit by unit, for CInterfaceList::sort.
int usersPackCompareProc(IUnknown** first, IUnknown** second);
// Whether `category` is an entry of the set list `listName` of a role:
// $Roles (`rolesRootID`), role, list, entry, or with `allowCatalogLevel`
// also $Roles, role, "$Catalogs", catalog, list, entry. The role's name
// goes to `roleName` (optional) for an entry; *isValid is set only on
// success.
int isValidSetCategory(int rolesRootID, CCategoryItem* category, const CXString& listName, int allowCatalogLevel,
                       CXString* roleName, int* isValid);
// Adds `query` (none: nothing) to the disjunction `combined`: the first
// query stays plain, a second makes `combined` a complex query (kept in
// `complex`) of the queries joined by OR in the order they came.
int combineWithPreviousQueries(CInterfacePtr<IQuery>& query, CInterfacePtr<IQuery>& combined,
                               CInterfacePtr<IComplexQuery>& complex);

class CAuthenticator : public COrvanTarget, public CGDBObject, private CClosingListener, private CTableItemsListener {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The authenticator bound to the users catalog, with one reference;
  // `root` is not counted. Error 1000 when it cannot be allocated.
  static int newObject(IDatabase* usersCatalog, CDBManagerServer* root, CAuthenticator** authenticator);
  ~CAuthenticator() override;
  // Unbinds and empties the process's display-name cache first.
  void OnFinalRelease() override;

  u32 AddRef() { return ExternalAddRef(); }
  u32 Release() { return ExternalRelease(); }

  // ---- Binding
  // The users catalog with one reference (`database` is given nothing and
  // may be null); error 2 once unbound.
  int checkConsistency(IDatabase** database, CCatalog** catalog);
  // Empties the login cache, stops listening and lets go of the catalog.
  int close();
  // The per-run session ID: the internal login's password. Always 1.
  int getSessionUID(_GUID* uid);
  // Whether the user administration is in simple mode ("$SimpleMode"
  // below "$Configuration").
  int isSimpleMode(int* simple);
  // The server root the authenticator was made for; null without one. No
  // reference is added.
  CDBManagerServer* serverRoot() const { return m_root; }

  // ---- Login
  // *isAdministrator tells whether the login is the administrator's.
  int authenticateUser(const CXString& loginName, const CXString& password, int* isAdministrator);
  // Checks the old password; the new one is stored as a built-in one, its
  // salted hash (secPassword.h).
  int changePassword(const CXString& loginName, const CXString& oldPassword, const CXString& newPassword);
  // The first record whose login name equals `loginName`; *found 0 (and
  // success) when there is none.
  int getUserRecordItem(const CXString& loginName, int* found, CRecordItem** record);
  // REQUIRES: the main lock is held. The password check of a record by its
  // method; error 99 when it fails.
  int authenticateUsersCatalogUserRecord_locked(const CXString& loginName, const CXString& password,
                                                CRecordItem* record);
  // How a user record's password is checked: by its method, and for the
  // built-in one against the stored form (secPassword.h).
  struct tPasswordCheck {
    _GUID method = AUTHENTICATION_METHOD_UID_BUILTIN;
    int methodRead = 1;
    CXString stored;
  };
  // REQUIRES: the main lock is held. The record's check.
  int readPasswordCheck_locked(CRecordItem* record, tPasswordCheck* check);
  // Runs `check` (null: any external module's) without the main lock but
  // for an external module's; *legacy when a built-in password matched an
  // old unsalted digest. Error 99 when it fails.
  int runPasswordCheck(const CXString& loginName, const CXString& password, const tPasswordCheck* check, int* legacy);
  // REQUIRES: the main lock is held. After a passing check of a built-in
  // password: an old digest is replaced with the salted hash, and a record
  // without a password date gets one, saved.
  int completePasswordCheck_locked(const CXString& password, CRecordItem* record, const tPasswordCheck& check,
                                   int legacy);
  // Error 104 when the login is switched off or has expired; an expired
  // one is switched off.
  int isAccountActive(const CXString& loginName, CRecordItem* record);
  // *mustChange: the options ask for a new password or it is too old.
  int passwordMustBeChanged(CRecordItem* record, int* mustChange);
  // The password check of an external user module (`method` its class ID,
  // or null for any module).
  int authenticateByExternalModule(const CXString& loginName, const CXString& password, const _GUID* method);

  // ---- User contexts: a new pack or object for each caller, with one
  // reference; the cache keeps copies of its own.
  // Gives the session's user info the context of a unique user ID (and its
  // login name) or of a login name; `writeAccess` is left as given.
  int fillUserInfo(const CXString& nameOrUniqueID, IUserInfo* info, int* writeAccess);
  // `addDowngradedStrings` adds the older table-permission names to the
  // pack handed out, for clients that know only those.
  int getUserContextData(const CXString& loginName, int addDowngradedStrings, IPack** data);
  // REQUIRES: the main lock is held. An empty login name is the guest's; a
  // login name without a record still has a context, from the external
  // modules alone.
  int getUserContextData_locked(const CXString& loginName, const CXString& uniqueUserID, int addDowngradedStrings,
                                IPack** data);
  // Error 6 for a text that is not a unique user ID, 55 when the module
  // it names is not loaded.
  int getUserContextDataByUniqueID(const CXString& uniqueID, IPack** data);
  int getIUserContext(const CXString& user, IUserContext** context);
  int getIUserContextByUniqueID(const CXString& uniqueID, IUserContext** context);
  // REQUIRES: the main lock is held. 'FDef' from every field of the
  // layout but the categories, and 'FVal' of the record when one and
  // `values` are given.
  int getUserContextFieldValuesAndPrepareLayoutPack_locked(CRecordItem* record, CLayout* layout, IPack** definitions,
                                                           IPack** values);
  // REQUIRES: the main lock is held. Merges the roles among `roleIDs` (the
  // direct children of "$Roles"; other IDs are passed over) and puts the
  // nineteen rights keys of a context into `pack`.
  int putUserPermissionsAndConversions_locked(CStdSet<int>* roleIDs, IPack* pack);
  // The field-definition pack of a users-catalog field (UserFieldPacks.h).
  static int convertFieldDefinitionToPack(CFieldDefinition* definition, IPack** pack);

  // ---- External user modules. REQUIRES: the main lock is held.
  // Lets every module (only that of `method` when given) that knows the
  // user add its fields, values and roles; *changed becomes 1 when any
  // did, and an empty `uniqueID` is filled from the first that has one.
  int addExternalFieldsAndRoles_locked(const CXString& loginName, CLayout* layout, const _GUID* method,
                                       IPack* definitions, IPack* values, CStdSet<int>* roles, int* changed,
                                       CXString* uniqueID);
  int addExternalRoles_locked(IUserFields* user, CStdSet<int>* roles, int* changed);
  int addExternalFields_locked(const _GUID& module, CLayout* layout, IUserFieldDefs* fields, IUserFields* user,
                               IPack* definitions, IPack* values, int* changed, CXString* uniqueID);
  // Puts the definition of a module's field outside the layout under a
  // new random key of `definitions`.
  int addExternalFieldDefinition_locked(IUserFieldDefs* fields, const _GUID& field, IPack* definitions,
                                        unsigned* key);
  // The users a search text finds in the modules that answer
  // IAuthenticator2, appended to `list` as user-list packs; *more becomes
  // 1 when a module had more than the list maximum.
  int addExternalUsersToList_locked(const CXString& searchText, CInterfaceList& list, int* more);
  // The display name of a module's user, its unique-ID key standing for
  // the login name.
  static int createDisplayName(IUserFields* user, int withLogin, CXString* displayName);

  // ---- Permission queries and bits
  // The permission bits of the user `loginName` (the guest's when empty) in
  // the catalog: 0x01 open, 0x02 create and modify records, 0x04 create,
  // modify and delete categories, 0x08 unless assets may be transferred,
  // 0x10 unless records may be deleted. On failure the bits computed so
  // far stay.
  int getVelmoraPermissionFlags(IUserInfo* user, const CXString& loginName, const CXString& catalogName,
                                unsigned* bits);
  // What the current session's user may see of the catalog's table: the
  // roles' preselections and their view-permission queries, each joined by
  // OR across the roles. A null query restricts nothing; both stay null
  // when one role that may open the catalog sees the whole table.
  int getCurrentUserPermissionQueries(CCatalog* catalog, const CXString& tableName, IQuery** preselection,
                                      IQuery** viewPermission);
  // REQUIRES: the main lock is held. *canOpen (set only on success): the
  // role has "$OpenCatalog" for the catalog.
  int canOpenCatalog_locked(IUserInfo* user, CRolePermissions* role, const CXString& catalogName, int* canOpen);
  // The login cache, which logins, context builds and changes of the
  // users catalog's categories share.
  CUserContextCache& userContextCache() { return m_cache; }

  // ---- Users and roles
  // The users whose login, first, middle or last name contains the search
  // text, from the users catalog then the modules, sorted by display name
  // and cut at "MaxUsersReturnedInList"; *more tells that more matched.
  // Needs a current user with "$BrowseUsers" (error 27).
  int getUsersList(const CXString& searchText, IPack** list, int* more);
  // REQUIRES: the main lock is held. The users-catalog part of the list,
  // at most the list maximum, in the collection's order.
  int addBuiltInUsersToList_locked(const CXString& searchText, CInterfaceList& list, int* more);
  // The direct children of "$Roles" in tree order: 'DNam' the role name,
  // 'UnID' its unique role ID.
  int getRolesList(IPack** list);
  // The name of a unique user or role ID: a role's name, a user's
  // display name without login (the key when no user has it), the
  // current-user placeholder's resource text; error 6 for a malformed ID.
  int getUserOrRoleDisplayNameForUniqueID(const CXString& uniqueID, CXString* name);
  // The same through the process's display-name cache, whose entries live
  // an hour (UserDisplayNameCache.h).
  int getUserDisplayName(const CXString& uniqueID, CXString* name);
  // ---- Upkeep of the role tree. The roles touched hear roleUpdated once
  // each, after the main lock is let go; what was saved before a failure
  // stays saved.
  // Renames the catalog categories below the roles' "$Catalogs".
  int catalogNameChanged(const CXString& oldName, const CXString& newName);
  // Renames or deletes the role-level and catalog-level set entries of the
  // kind's four-character code; an unknown code does nothing.
  int renameUserSet(int setType, const CXString& oldName, const CXString& newName);
  int deleteUserSet(int setType, const CXString& name);

  // ---- Listeners: IUserManagementListener only (error 0x80000008 for
  // any other interface).
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);
  // Tells the listeners, in registration order, that the role changed.
  // Always 1.
  int roleUpdated(const CXString& roleName);

  // ---- Names without state: no lock, no catalog.
  // "U:" + the source's GUID text + ":" + key; whether the key is not empty
  // (the text is built in any case).
  static int createUniqueUserID(const _GUID& source, const CXString& key, CXString* uniqueID);
  // "R:" + the built-in method's GUID text + ":" + the role name; whether
  // the name is not empty.
  static int createUniqueRoleID(const CXString& roleName, CXString* uniqueID);
  // The category name of a set kind's four-character code; an unknown code
  // leaves the text. Always 1.
  static int getMappedPropertyName(int code, CXString* categoryName);
  // The code of a set kind's category name (compared exactly) and whether
  // its sets belong to the server rather than a catalog; 0 for any other
  // name.
  static int getMappedPropertyID(const CXString& categoryName, int* code, int* serverWide);
  // The non-empty names joined by blanks, followed by " (" + login + ")"
  // when asked; the login alone when every name is empty. Always 1.
  static int createDisplayName(const CXString& first, const CXString& middle, const CXString& last,
                               const CXString& login, int withLogin, CXString* displayName);
  // The same from a user record, whose missing name fields count as empty;
  // fails when the record has no login name.
  static int createDisplayName(CRecordItem* record, int withLogin, CXString* displayName);
  // parentPath + ":" + name, a ":" of the name doubled; whether the name is
  // not empty.
  static int createCategoryTreePath(const CXString& parentPath, const CXString& name, CXString* path);
  // The path of a role's category below "$Roles". Always 1.
  static int createCategoryTreePathForRole(const CXString& roleName, CXString* path);

 private:
  CAuthenticator();
  int initialize(IDatabase* usersCatalog, CDBManagerServer* root);
  int bindCatalog(IDatabase* usersCatalog);
  void readAuthenticationMethods();
  void createRoleDirectories();
  void assureDepartments();
  // REQUIRES: the main lock is held. The method table's GUID of the
  // record's method value; `known` 0 when the record has none in the table.
  int mappedMethodOf(CRecordItem* record, int* known, _GUID* method);
  int saveWithPasswordChange(const CXString& newPassword, CRecordItem* record);
  // The record's part of a context: field definitions and values, the
  // roles kept (a department becomes 'Dept'), method, unique ID and
  // display name.
  int readUserRecord_locked(CRecordItem* record, CLayout* layout, CXString* loginName, CStdSet<int>* roles,
                            IPack** definitions, IPack** values, _GUID* method, CXString* uniqueID,
                            CXString* displayName);
  int putRoles_locked(const CStdSet<int>& roles, IPack* pack);
  int buildModuleUserContext_locked(const CXString& uniqueID, IPack** data);
  static int wrapUserContext(IPack* pack, IUserContext** context);
  // The server root's modules that answer `iid`; none without a root.
  int userModules(const _GUID& iid, std::vector<tServerModuleDesc>* modules);
  // *known 0 when the module does not know the key; error 55 when no
  // loaded module has that class ID.
  // With `loaded`, a module that is not loaded is no error: *loaded 0.
  int findModuleUserByKey_locked(const _GUID& module, const CXString& key, int* known, IUserFields** user,
                                 int* loaded = nullptr);
  // Renames (`newName` given) or deletes the role categories named `name`
  // that `keep` accepts, and tells their roles after the lock.
  int changeRoleTreeCategories(const CXString& name, const CXString* newName,
                               int (*keep)(int rolesID, CCategoryItem* category, const CXString& kindName,
                                           CXString* roleName, int* kept),
                               const CXString& kindName);
  static int moduleFieldValue(IUserFields* user, const _GUID& field, CXString* value);

  int hasClosed(long long source, int32 catalog) override;
  int tableItemAdded(long long source, int32 catalog, int32 recordID) override;
  int tableItemUpdated(long long source, int32 catalog, int32 recordID, const CStdSet<_GUID>& changedFields) override;
  int tableItemDeleted(long long source, int32 catalog, int32 recordID) override;

  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  ORVAN_END_INTERFACE_PART(IUpdateSource)

  CCthRecursiveLock m_lock;
  _GUID m_sessionUID = {};
  CDBManagerServer* m_root = nullptr;
  CInterfacePtr<CCatalog> m_catalog;  // under m_lock; none once unbound
  CUserContextCache m_cache;
  CStdMap<int, _GUID> m_methods;  // under m_lock: method value ID to method
  CUpdateSourceUserManagement<CAuthenticator> m_userManagementSource;

 public:
  static long long g_UpdateSourceList[];
};

#endif  // AUTHENTICATOR_H
