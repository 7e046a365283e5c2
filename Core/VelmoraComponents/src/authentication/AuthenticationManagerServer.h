// CAuthenticationManagerServer: the server sink of user administration.
// The server root makes one for each client that sends 'GAMr'; the
// client's proxy (AuthenticationManagerClient.h) sends it the requests of
// AuthenticationProtocol.h. Every handler first passes the permission gate
// (checkConsistency), which works out the caller's administration scope:
// the user-administrator flag and the read-write and read-only department
// maps (department category ID to name).
//
// A change made through a request is notified to this sink's listener
// targets only, that is to the requesting client; a change that the
// authenticator announces reaches every sink registered as its listener
// and through each of them its client.
//
// The authenticator's channel holds a reference to the sink while the
// sink listens, so the sink leaves the channel when its peer has gone:
// only then can the transport's release end it.

#ifndef AUTHENTICATION_MANAGER_SERVER_H
#define AUTHENTICATION_MANAGER_SERVER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IMessageSink.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrServer.h"
#include "IPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "authentication/Authenticator.h"
#include "intf_IUserManagementListener.h"
#include "options/CatalogLiveQueries.h"
#include "options/NamedStringIDList.h"
#include "tables/ServerTargetList.h"

class CAllCategoriesItemCollection;
class CCatalog;
class CCategoryItem;
class CRecordItem;
class IQuery;

// Department category ID to department name.
typedef CStdMap<int, CXString> tDepartmentMap;

// Which users a look-up of one user may find: every user; or, for a
// department administrator, only users of a read-write department, or of
// a read-write or read-only one (a user administrator finds every user).
enum tQueryRecordItemMode { kQueryAnyUser = 0, kQueryReadWriteUsers = 1, kQueryVisibleUsers = 2 };

// What a handler works with: the caller's administration scope and the
// users catalog with its categories, as the gate hands them out.
struct tAdministrationScope {
  int isUserAdministrator = 0;
  tDepartmentMap readWrite;
  tDepartmentMap readOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
};

class CAuthenticationManagerServer : public COrvanTarget, private CServerTargetList {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The first client release that may administer users.
  static constexpr unsigned kFirstClientVersion = 0x00080500;

  // A sink over `authenticator` for the client of the current session,
  // handed out as its message sink with one reference. 1, or 0 with the
  // error recorded: 509 for a client below kFirstClientVersion, 1000 when
  // it cannot be made; a sink whose initialisation fails is gone at once.
  static int newObject(CAuthenticator* authenticator, IMessageSink** sink);

  CAuthenticationManagerServer();
  ~CAuthenticationManagerServer() override;
  // Leaves the authenticator's channel and lets go of the catalog and the
  // authenticator.
  void OnFinalRelease() override;

  // Holds `authenticator` and its users catalog and listens to it when it
  // offers IUpdateSource. 1, or 0 with the error recorded.
  int initialize(CAuthenticator* authenticator);

  // The permission gate. Every argument may be null. With any of the first
  // three given, the current session's user is asked for "$UserAdmin": a
  // user administrator gets the flag 1, every department in the read-write
  // map and none in the read-only map; anyone else the flag 0 and the
  // departments of the user's department permissions, or error 511 when
  // there are none. Without a session or user context, or when the
  // question fails, it fails with no error of its own. The authenticator
  // and the users catalog come with a reference each (error 2 without
  // them). 1, or 0.
  int checkConsistency(int* isUserAdministrator, tDepartmentMap* readWriteDepartments,
                       tDepartmentMap* readOnlyDepartments, CAuthenticator** authenticator, CCatalog** usersCatalog);
  // The gate with every output, and the users catalog's categories.
  int checkConsistency(tAdministrationScope* scope);

  // The departments that `user`'s "$UserAdminDepartmentRW" and
  // "$UserAdminDepartmentRO" permissions name, each with everything below
  // it; both maps are emptied first. A permission that names no department
  // is passed over. 1, or 0 with the error recorded.
  int getDepartmentsOfUserAdmin(IUserContext* user, tDepartmentMap* readWriteDepartments,
                                tDepartmentMap* readOnlyDepartments);
  // The department that a department permission names: the decimal
  // category ID after the 22-character prefix, which is not checked. 0 for
  // anything but digits there or an ID of no category.
  static int getDepartmentCategoryByPermission(CAllCategoriesItemCollection* categories, const CXString& permission,
                                               CCategoryItem** department);

  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject);

  // ---- Notifications to this sink's listener targets. 1 when the pack
  // could be built; sends and the options-store upkeep that a non-zero
  // flag asks for never change the result.
  int notifyUserAdded(const CXString& user);
  int notifyUserUpdated(const CXString& user);
  // `removeUserOptions`: the user's option files go.
  int notifyUserDeleted(const CXString& user, int removeUserOptions);
  // The role's option folder is made, removed or renamed when asked; the
  // three are sent only when the gate hands out the authenticator.
  int notifyRoleAdded(const CXString& role, int createDirectory);
  int notifyRoleUpdated(const CXString& role);
  int notifyRoleDeleted(const CXString& role, int removeDirectory);
  int notifyRoleRenamed(const CXString& oldName, const CXString& newName, int renameDirectory);
  int notifyDepartmentStructureChanged();
  // The copy's options made from the source's, in the server root's
  // options store; a failure leaves the copy with none and is no error.
  void duplicateUserOptions(const CXString& sourceLogin, const CXString& copyLogin);
  int notifyField(unsigned code, const _GUID& field);

  // ---- Lookups of roles and users (RoleLookups.cpp, UserLookups.cpp).
  // Roles are the direct children of "$Roles"; path look-ups run
  // silenced, so that "not found" leaves no error: the caller raises its
  // own. Each returns 1, or 0 with the error recorded.
  // The category "$Roles"; 0, with the tree's error, without it.
  static int getRolesCategoryItem(CAllCategoriesItemCollection* categories, CCategoryItem** roles);
  // An empty name is never found. Always 1 once the arguments are given.
  static int getRoleCategoryItem(CAuthenticator* authenticator, CAllCategoriesItemCollection* categories,
                                 const CXString& name, int* found, CCategoryItem** role);
  // The direct sub-category `name` of `parent`, created and saved when
  // missing unless `lookupOnly`; `found` tells whether it was there before.
  // `found` and `item` may be null.
  static int getSubCategoryItem(CAuthenticator* authenticator, CAllCategoriesItemCollection* categories,
                                CCategoryItem* parent, const CXString& name, int lookupOnly, int* found,
                                CCategoryItem** item);
  // The names of the direct sub-categories in tree order.
  static int getSubCategoryNames(CCategoryItem* category, CStdVector<CXString>* names);
  // The department that the role's first valid "$AssignedDepartment"
  // marker names; -1 when none does.
  static int getRoleDepartmentID(CAllCategoriesItemCollection* categories, CCategoryItem* role, int* departmentID);
  // The first user of the login name that `mode` lets the scope find (see
  // tQueryRecordItemMode); *found 0, with success, when there is none. The
  // maps may be null in kQueryAnyUser.
  static int getUserRecordItem(CCatalog* usersCatalog, int isUserAdministrator, tQueryRecordItemMode mode,
                               tDepartmentMap* readWrite, tDepartmentMap* readOnly, const CXString& loginName,
                               int* found, CRecordItem** record);
  // The login names of the users `query` finds (every user without one),
  // in the collection's order; users without a login name are left out.
  static int getUserNames(CCatalog* usersCatalog, IQuery* query, IPack** names);

  // ---- User records' fields (UserFields.cpp).
  // The field-value list of the record for `fields`: those of the layout
  // that have a value, never the categories or the password.
  static int getUserFieldValues(CRecordItem* record, const CStdSet<_GUID>& fields, IPack** values);
  // Writes the user pack's 'FVal' into the record without saving it: a
  // password becomes its hash, and a field the pack leaves out is cleared
  // unless it is protected, computed, the login name or the password.
  static int saveUserFieldValues(CRecordItem* record, IPack* userPack);

  // ---- Users (UserPacks.cpp, UserSave.cpp).
  // The user pack of a record: 'LNam' the name asked for, 'FVal', 'Rols'
  // the roles the scope lets the caller see, 'Dept' the department.
  static int getUserPack_noPermissionCheck(int isUserAdministrator, tDepartmentMap* readWrite,
                                           tDepartmentMap* readOnly, CCatalog* usersCatalog, CRecordItem* record,
                                           const CXString& loginName, IPack** userPack);
  // Writes the user pack into the user `loginName` and stores it. With
  // `checkScope` the scope is the caller's, from the gate; otherwise the
  // flag and the maps given are. `passwordWrapped`: the password entry
  // holds the client's wrapped form, which is unwrapped in the pack.
  // Errors 112 (a department administrator's pack without one of its
  // read-write departments), 113 (no such user within the scope), 111
  // (a new login name that another user has).
  int saveUser(int checkScope, int isUserAdministrator, tDepartmentMap* readWrite, tDepartmentMap* readOnly,
               const CXString& loginName, IPack* userPack, int passwordWrapped);
  // Makes the user `loginName` and hands out its user pack. With
  // `checkScope` the scope is the caller's, from the gate; otherwise the
  // flag and the maps given are. A department administrator's user goes to
  // `departmentID` when that is read-write for it, else to its read-write
  // department of the lowest ID (error 112 without any). Error 111 for a
  // login name in use, or in simple mode a role of that name.
  int createUser(int checkScope, int isUserAdministrator, tDepartmentMap* readWrite, tDepartmentMap* readOnly,
                 int departmentID, const CXString& loginName, IPack** userPack);
  // Rewrites the record's roles and department in memory from the pack's
  // 'Rols' and 'Dept'; the names of roles newly assigned go to
  // `changedRoles`. A department administrator keeps the roles it may not
  // see assigned.
  static int saveUserRolesAndDepartment(CAuthenticator* authenticator, int isUserAdministrator,
                                        tDepartmentMap* readWrite, tDepartmentMap* readOnly,
                                        CAllCategoriesItemCollection* categories, CRecordItem* record,
                                        IPack* userPack, CStdSet<CXString>* changedRoles);

  // ---- Roles (RolePacks.cpp, RoleSave.cpp). The scope is the caller's,
  // from the gate.
  // The role pack of a role category.
  static int getRolePack(CAuthenticator* authenticator, int isUserAdministrator, tDepartmentMap* readWrite,
                         tDepartmentMap* readOnly, CCatalog* usersCatalog, CCategoryItem* role, IPack** rolePack);
  // The login names of the role's users that the scope lets the caller see.
  static int getRoleUserNames(int isUserAdministrator, tDepartmentMap* readWrite, tDepartmentMap* readOnly,
                              CCatalog* usersCatalog, CCategoryItem* role, IPack** names);
  // Makes the stored role `name` equal to `rolePack` within what the
  // caller may grant; the login names of the users whose assignment
  // changed go to `changedUsers`. Not a transaction: what a failing save
  // wrote before its failure stays.
  int saveRole(const CXString& name, IPack* rolePack, CStdSet<CXString>* changedUsers);
  // The role's department markers replaced by one for the pack's 'Dept'
  // (none for -1 or no 'Dept').
  int saveRoleDepartment_noPermissionCheck(const CXString& name, IPack* rolePack);
  // The role's users that the scope sees become those of the pack's
  // 'UNms'; `changedUsers` may be null.
  int saveRoleUsers_noPermissionCheck(int isUserAdministrator, tDepartmentMap* readWrite, tDepartmentMap* readOnly,
                                      const CXString& name, IPack* rolePack, CStdSet<CXString>* changedUsers);

  // ---- A role's properties (RolePropertySaves.cpp, RolePropertyItems.cpp).
  // The saves write the difference of the new and the stored lists, name
  // by name as far as `editor` may grant or withdraw each; names it may
  // not are passed over. Error 112 for a role that does not exist.
  int saveRoleProperties_noPermissionCheck(IUserContext* editor, const CXString& role, const CXString& kind,
                                           const CNamedStringIDList& newList, const CNamedStringIDList& oldList);
  int saveRoleCatalogProperties_noPermissionCheck(IUserContext* editor, const CXString& role, const CXString& kind,
                                                  const CNamedStringIDList& newList,
                                                  const CNamedStringIDList& oldList);
  // Only catalogs that `editor` may open are added; removed catalogs go
  // with everything below them.
  int saveRoleCatalogs_noPermissionCheck(IUserContext* editor, const CXString& role,
                                         const CStdMap<CXString, unsigned>& newCatalogs,
                                         const CStdMap<CXString, unsigned>& oldCatalogs);
  int saveRoleQueries_noPermissionCheck(IUserContext* editor, const CXString& role, const CLiveQueries& newQueries,
                                        const CLiveQueries& oldQueries);
  // Puts the seventeen property lists and 'LQer' of the role into
  // `rolePack`; fails, adding nothing, for a category not directly below
  // "$Roles".
  static int addRolePermissionsAndConversionsToPack(CAuthenticator* authenticator, CCatalog* usersCatalog,
                                                    CCategoryItem* role, IPack* rolePack);
  // Every permission name that a role grants, role-wide or in a catalog,
  // once; fails without "$Roles".
  static int getAllUsedPermissionsPack(CAllCategoriesItemCollection* categories, IPack** names);
  // Adds the names directly below `category`'s sub-category `name`;
  // nothing when it has none. Always 1 once the arguments are given.
  static int getAllUsedEntitiesOfCategory(CAllCategoriesItemCollection* categories, CCategoryItem* category,
                                          const CXString& name, CStdSet<CXString>* names);

  // ---- The department tree (DepartmentTree.cpp): department packs of
  // 'Name', 'ID  ' and 'Kids' (the sub-departments in tree order, left out
  // when there are none).
  // The pack of `category` and everything below it; with `isRoot` it has
  // 'Kids' only, as the pack of "$Configuration:$Departments".
  static int buildDepartmentsPack(CCategoryItem* category, int isRoot, IPack** departments);
  // Writes `departments` below `parent` (null: the root pack), with
  // everything below it: a department without 'ID  ' (or -1) is made, one
  // with it takes the pack's name, and a present sub-department that the
  // pack leaves out goes with everything below it. The department's name
  // goes to `savedName` when given. REQUIRES: the pack passed
  // checkDepartmentsPack. Not a transaction: what was written before a
  // failing step stays.
  static int saveDepartmentsPack(CAuthenticator* authenticator, CAllCategoriesItemCollection* categories,
                                 CCategoryItem* parent, IPack* departments, CXString* savedName);
  // Error 112 unless every department of the root pack `departments` has a
  // name and, when it has an ID, is the department of that ID under the
  // parent that the pack puts it; a new department's sub-departments are
  // new too. The save never moves a department, so a pack that would is
  // refused before anything is written.
  static int checkDepartmentsPack(CAllCategoriesItemCollection* categories, CCategoryItem* root, IPack* departments);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  // The authenticator's events, relayed with the upkeep flags 0.
  ORVAN_BEGIN_INTERFACE_PART(IUserManagementListener, IUserManagementListener)
  tResultCode fieldAdded(long long source, const _GUID& field) override;
  tResultCode fieldUpdated(long long source, const _GUID& field) override;
  tResultCode fieldDeleted(long long source, const _GUID& field) override;
  tResultCode userAdded(long long source, const CXString& user) override;
  tResultCode userUpdated(long long source, const CXString& user) override;
  tResultCode userDeleted(long long source, const CXString& user) override;
  tResultCode roleAdded(long long source, const CXString& role) override;
  tResultCode roleUpdated(long long source, const CXString& role) override;
  tResultCode roleDeleted(long long source, const CXString& role) override;
  tResultCode roleRenamed(long long source, const CXString& oldName, const CXString& newName) override;
  tResultCode departmentStructureChanged(long long source) override;
  ORVAN_END_INTERFACE_PART(IUserManagementListener)

 private:
  // ---- Handlers of the dispatch: 1, or 0 with the error recorded.
  int isSimpleMode(IPack** reply);
  // 'Aguf', 'Afdg' and 'Afds': the users' field values, and the fields'
  // GUIDs and definitions.
  int getUsersFieldValues(IPack* request, IPack** reply);
  int getFieldDefinitionGUIDs(IPack** reply);
  int getFieldDefinitions(IPack** reply);
  // 'Auns', 'Agup' and 'Asus': the users the caller may list, one of
  // them, and the save of one.
  int getUserNames(IPack** reply);
  int getUser(IPack* request, IPack** reply);
  int saveUser(IPack* request);
  // 'Acus', 'AdUs' and 'Adus': a new user of the caller's department, a
  // copy of a user, and the deletion of one.
  int createUser(IPack* request, IPack** reply);
  int duplicateUser(IPack* request, IPack** reply);
  int deleteUser(IPack* request);
  // 'Aros', 'Agrp' and 'Asro': the roles the caller may see, one of them,
  // and the save of one.
  int getRoleNames(IPack** reply);
  int getRole(IPack* request, IPack** reply);
  int saveRole(IPack* request);
  // 'Acro', 'AdRo', 'Arro' and 'Adro' (RoleLifecycle.cpp): a new role, in
  // a department administrator's read-write department of the lowest ID;
  // a copy of a role with its department, entries and users; a rename; a
  // deletion. Errors 110 (a name in use) and 112 (no such role, a role
  // outside the caller's read-write departments, a name that no category
  // can hold).
  int createRole(IPack* request, IPack** reply);
  int duplicateRole(IPack* request, IPack** reply);
  int renameRole(IPack* request);
  int deleteRole(IPack* request);
  // 'GDpt' and 'SDpt' (DepartmentTree.cpp): the whole department tree, read
  // by any administrator and replaced by user administrators only (error
  // 27 for others).
  int getDepartments(IPack** reply);
  int setDepartments(IPack* request);
  // 'Asvs', 'Asam' and 'SUSe' (ServerSettings.cpp): what roles can be
  // given, the end of simple mode, and a user's application options copied
  // to other users by a user administrator (error 511 for others).
  int getServerSettings(IPack** reply);
  // The catalogs open on the server and those that roles name, each once.
  int getCatalogNamesPack(IPack** names);
  int setAdvancedMode();
  int setUserSettings(IUserInfo* caller, IPack* request);
  // The handler of `code`; 0 with *known false for a code it does not serve.
  int dispatch(IUserInfo* caller, unsigned code, IPack* request, IPack** reply, bool* known);

  // What every write of a role starts from: the gate (for the
  // authenticator and the users catalog only), the catalog's categories
  // and the role's category; error 112 when there is no such role.
  int findRoleForSave(const CXString& role, CAuthenticator** authenticator, CAllCategoriesItemCollection** categories,
                      CCategoryItem** roleItem);
  // The gate's rights part, under m_lock.
  int computeScope_locked(int* isUserAdministrator, tDepartmentMap* readWriteDepartments,
                          tDepartmentMap* readOnlyDepartments);
  // Every department below "$Configuration:$Departments" into the map; a
  // catalog without it leaves the map as it is.
  int allDepartments_locked(tDepartmentMap* departments);
  // Joins or leaves the authenticator's channel.
  int listenToAuthenticator(CAuthenticator* authenticator, bool listen);
  // Builds the notification `code` of the texts and sends it; 1 when the
  // pack could be built.
  int notify(unsigned code, const CXString* user, const CXString* role, const CXString* newRole);
  // A role notification, sent only with the authenticator at hand.
  int notifyRole(unsigned code, const CXString& role, const CXString* newRole);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CAuthenticator> m_authenticator;  // under m_lock
  CInterfacePtr<CCatalog> m_usersCatalog;         // under m_lock
  bool m_listening = false;                       // under m_lock
};

// Adds `department`'s sub-tree to `departments` (not cleared first), the
// department itself when `includeDepartment` is set. 1, or 0 with the
// error recorded; entries already put stay.
int getDepartmentHierarchyIDs(CAllCategoriesItemCollection* categories, int includeDepartment,
                              CCategoryItem* department, tDepartmentMap* departments);

// The option sets at `optionPath`: a list pack of their names 'SNam', or
// with `withQueries` of record packs {'SNam', 'QryS'}. A path that cannot
// be loaded gives the empty list. 1, or 0 when an entry cannot be read.
int getSetsNames(const CXString& optionPath, IOptionsMgr* options, int withQueries, IPack** names);
// A new list pack of one string item per name, in the set's order. 1, or 0.
int copySetToListPack(const CStdSet<CXString>& names, IPack** list);
// The process's server root's options store as IOptionsMgrServer; 0, with
// no error of its own, without one.
int serverOptions(IOptionsMgrServer** options);

#endif  // AUTHENTICATION_MANAGER_SERVER_H
