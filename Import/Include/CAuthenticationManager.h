// CAuthenticationManager: the client side of a server connection's user
// administration (CServer::getAuthenticationManager makes a new one over a
// new IAuthenticationManager of the server on every call), and the two
// process-wide permission functions of the system: how a permission of one
// table is written, and which permissions change catalog content.
//
// The administration operations forward to the server's object with their
// arguments unchanged and answer 1 when its result code is not a failure,
// else 0 with the error that the server's object left. The lock guards only
// the members and is never held during a call of the server's object, so
// several threads may use one manager at once. Once the manager is reset
// (also the first step of its destruction, which closes the server's
// object) every operation fails with error 54.
//
// Notifications: every manager hears the server's changes of users, roles,
// user-record fields and departments and fires them again, with itself as
// source identifier, on one class-wide channel of IUserManagementListener
// (registerStaticUpdateInterface), so that one listener hears every manager
// of the process. The class has no channels of its own instances.
//
// Counted through the object heap (type "AuthenticationManager");
// out-parameters get one added reference.

#ifndef C_AUTHENTICATION_MANAGER_H
#define C_AUTHENTICATION_MANAGER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "UpdateSourceUserManagement.h"
#include "UserManagementListener.h"

// Stands between a table path and a permission name in a table permission.
inline constexpr char kTablePermissionSeparator[] = "{4d6f5f20-8ffd-48a0-89f1-cf03e67a5e3a}";

class CServer;
class CVelmoraSession;
class IAuthenticationManager;
class IPack;

class CAuthenticationManager : public virtual CObjectHeap, private CUserManagementListener {
 public:
  // A new manager of `server` over the server's object `manager`, holding
  // the connection's session and listening to `manager`. When either step
  // fails the manager is destroyed before this returns (closing `manager`)
  // and nothing is handed out. A null `server` or `manager` is error 54.
  static int newObject(CServer* server, IAuthenticationManager* manager, CAuthenticationManager** made);

  ~CAuthenticationManager() override;

  // Hands out the requested members (each may be null), the session first,
  // stopping with error 54 at the first missing one; asked for neither, it
  // only tells whether the lock can be taken.
  int checkConsistency(CVelmoraSession** session, IAuthenticationManager** manager);
  int getServer(CServer** server);
  int getVelmoraSession(CVelmoraSession** session);
  // Whether the session's user is an administrator.
  int isAdmin(int* admin);

  // The administration, each forwarded to the operation of the same name.
  int getUserNames(CStdSet<CXString>* names);
  int createUser(const CXString& user, IPack** pack);
  int duplicateUser(const CXString& user, const CXString& newName, IPack** pack);
  int getUserPack(const CXString& user, IPack** pack);
  int getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values);
  // Sends the user pack once the value of its first password entry that has
  // one is protected (kUserPasswordScramblerVariant) and moved to the end of
  // 'FVal'; the caller's pack keeps that form. The password is sent as at
  // most 1023 bytes of UTF-8, cut at a character boundary. Sends nothing
  // and answers 0 when the pack has no 'FVal', an entry cannot be read or
  // has no 'GUID', or the password cannot be protected.
  int saveUser(const CXString& user, IPack* pack);
  int deleteUser(const CXString& user);
  int setUserSettings(const CXString& userID, IPack* settings);
  int getRoleNames(CStdSet<CXString>* names);
  int createRole(const CXString& role, IPack** pack);
  int duplicateRole(const CXString& role, const CXString& newName, IPack** pack);
  int getRolePack(const CXString& role, IPack** pack);
  int renameRole(const CXString& role, const CXString& newName);
  int saveRole(const CXString& role, IPack* pack);
  int deleteRole(const CXString& role);
  int getFieldDefinitionUIDs(CStdSet<_GUID>* fields);
  int createFieldDefinition(const _GUID& field, const CXString& name, unsigned int type, IPack** definition);
  int getFieldDefinitionPack(const _GUID& field, IPack** definition);
  int getFieldDefinitionsPack(IPack** definitions);
  int saveFieldDefinition(const _GUID& field, IPack* definition);
  int deleteFieldDefinition(const _GUID& field);
  int getDepartments(IPack** departments);
  int setDepartments(IPack* departments);
  int getServerSettingsPack(IPack** settings);
  int isSimpleMode(int* simple);
  int setAdvancedMode();

  // Drops the session and the connection, stops listening and closes and
  // releases the server's object.
  void reset() override;
  // Stops listening, which lets go of the server object's hold on the
  // manager.
  void clearChildren() override;

  // The class-wide channel: listeners of IUserManagementListener hear the
  // events of every manager. Any other interface ID succeeds and registers
  // nothing.
  static int registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener);
  static int unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener);

  // The table permission of `permission`: the table path, "/" when the path
  // is not empty, "*" when `wildcard` is nonzero, the separator and the
  // permission name. Always 1.
  static int buildTablePermission(const CXString& tablePath, int wildcard, const CXString& permission,
                                  CXString* result);
  // 1 when the permission changes catalog content, else 0 (also when the
  // answer cannot be found). Older names are taken in their current form
  // (CVelmora7DB::addTableNameToPermissionString), and of a table permission
  // only the name after its last separator counts; names are compared
  // exactly. Safe from any thread.
  static int isModifyingCatalogPermission(const CXString& permission);
  // Empties the process-wide set of catalog-modifying permission names, which
  // the next question fills again. For the library's stop, when no other
  // thread asks.
  static void exitModule();

  static CUpdateSourceUserManagement<CAuthenticationManager> g_updateSourceUserManagement;
  static long long g_StaticUpdateSourceList[];
  // The names that change catalog content, ending with null.
  static const char* const g_pszModifyingCatalogPermissions[];

 private:
  CAuthenticationManager();

  int initialize(CServer* server, IAuthenticationManager* manager);
  // checkConsistency for the server's object, then `operation` on it with
  // `args`, outside the lock.
  template <class... Params, class... Args>
  int forward(tResultCode (IAuthenticationManager::*operation)(Params...), Args&&... args);

  // The server's notifications, fired again on the class-wide channel;
  // each answers 1 whatever the listeners answer.
  int fieldAdded(long long source, const _GUID& field) override;
  int fieldUpdated(long long source, const _GUID& field) override;
  int fieldDeleted(long long source, const _GUID& field) override;
  int userAdded(long long source, const CXString& user) override;
  int userUpdated(long long source, const CXString& user) override;
  int userDeleted(long long source, const CXString& user) override;
  int roleAdded(long long source, const CXString& role) override;
  int roleUpdated(long long source, const CXString& role) override;
  int roleRenamed(long long source, const CXString& oldRole, const CXString& newRole) override;
  int roleDeleted(long long source, const CXString& role) override;
  int departmentStructureChanged(long long source) override;

  CCthRecursiveLock m_lock;
  CInterfacePtr<CVelmoraSession> m_session;
  CInterfacePtr<CServer> m_server;
  CInterfacePtr<IAuthenticationManager> m_manager;
};

#endif  // C_AUTHENTICATION_MANAGER_H
