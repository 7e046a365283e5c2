// IAuthenticationManager: the server's user administration as a logged-in
// client reaches it (IServerDatabases::getAuthenticationManager), wrapped by
// CAuthenticationManager: users, roles, departments and the fields of the
// user records. Every client that asks gets an object of its own, which is
// also an IUpdateSource for IUserManagementListener: the server's changes of
// users, roles, fields and departments reach its listeners with the object's
// address as source identifier.
//
// Every operation returns 0 on success and a failing result code otherwise,
// the error being the calling thread's. Operations that fill a set empty it
// first. The slot order is the interface's contract.

#ifndef I_AUTHENTICATION_MANAGER_H
#define I_AUTHENTICATION_MANAGER_H

#include "CStdSet.h"
#include "IUnknown.h"

class CXString;
class IPack;

// {5E2B7C16-4A3D-4E8F-B1C2-D3E4F5A6B7C8}
inline constexpr _GUID IID_IAuthenticationManager = {
    0x5E2B7C16, 0x4A3D, 0x4E8F, {0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7, 0xC8}};

// The variant of the text protection (uscTextProtection.h) under which a
// user pack's password crosses to saveUser: the client protects the UTF-8
// password with it and the server's user administration unprotects it with
// the same, so both sides must use this one constant.
inline constexpr int kUserPasswordScramblerVariant = 0x5573724B;
// The variant under which a connection's user information (IUserInfo.h)
// carries its password to the server in its pack form; client and server
// share it.
inline constexpr int kUserInfoPasswordVariant = 0x55496E66;

class IAuthenticationManager : public IUnknown {
 public:
  // Stops the server's notifications to this object; always 0.
  virtual tResultCode close() = 0;
  // The values of `fields` for every user.
  virtual tResultCode getUsersFieldValuesPack(const CStdSet<_GUID>& fields, IPack** values) = 0;
  // The fields of the user records, their definitions one at a time and all
  // together.
  virtual tResultCode getFieldDefinitionUIDs(CStdSet<_GUID>* fields) = 0;
  virtual tResultCode getFieldDefinitionPack(const _GUID& field, IPack** definition) = 0;
  virtual tResultCode getFieldDefinitionsPack(IPack** definitions) = 0;
  // The login names of all users, the names of all roles.
  virtual tResultCode getUserNames(CStdSet<CXString>* names) = 0;
  virtual tResultCode getRoleNames(CStdSet<CXString>* names) = 0;
  virtual tResultCode getServerSettingsPack(IPack** settings) = 0;
  virtual tResultCode getUserPack(const CXString& user, IPack** pack) = 0;
  virtual tResultCode getRolePack(const CXString& role, IPack** pack) = 0;
  virtual tResultCode createFieldDefinition(const _GUID& field, const CXString& name, unsigned int type,
                                            IPack** definition) = 0;
  virtual tResultCode saveFieldDefinition(const _GUID& field, IPack* definition) = 0;
  virtual tResultCode deleteFieldDefinition(const _GUID& field) = 0;
  virtual tResultCode createUser(const CXString& user, IPack** pack) = 0;
  // The user's field values are under 'FVal'; the 'Valu' of the password
  // entry (g_fidPassword) is the UTF-8 password protected with
  // kUserPasswordScramblerVariant, as binary.
  virtual tResultCode saveUser(const CXString& user, IPack* pack) = 0;
  virtual tResultCode createRole(const CXString& role, IPack** pack) = 0;
  virtual tResultCode renameRole(const CXString& oldName, const CXString& newName) = 0;
  virtual tResultCode saveRole(const CXString& role, IPack* pack) = 0;
  virtual tResultCode deleteUser(const CXString& user) = 0;
  virtual tResultCode deleteRole(const CXString& role) = 0;
  // Whether the user administration runs in simple mode; setAdvancedMode
  // leaves it.
  virtual tResultCode isSimpleMode(int* simple) = 0;
  virtual tResultCode setAdvancedMode() = 0;
  // The department structure.
  virtual tResultCode getDepartments(IPack** departments) = 0;
  virtual tResultCode setDepartments(IPack* departments) = 0;
  // Whether `user` holds `permission`, in `catalog` or, when it is null, on
  // the server.
  virtual tResultCode userHasPermission(const CXString& user, CXString* catalog, const CXString& permission,
                                        int* granted) = 0;
  virtual tResultCode duplicateUser(const CXString& user, const CXString& newName, IPack** pack) = 0;
  virtual tResultCode duplicateRole(const CXString& role, const CXString& newName, IPack** pack) = 0;
  virtual tResultCode setUserSettings(const CXString& user, IPack* settings) = 0;

 protected:
  ~IAuthenticationManager() = default;
};

#endif  // I_AUTHENTICATION_MANAGER_H
