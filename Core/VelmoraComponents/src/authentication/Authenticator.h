// CAuthenticator: the authentication component over the users catalog:
// logins, passwords, user information, user contexts and the permissions
// and permission queries of users. The server root makes one while its
// users catalog is open, and the catalog server asks it for the current
// user's permission queries.
//
// The users catalog's schema and its permission model are not built yet:
// newObject fails with kcomNotImplemented (0x80000001), so no authenticator
// exists and the server runs as it does without users catalog. The other
// operations fail the same way. Every operation returns 1, or 0 with the
// error recorded.

#ifndef AUTHENTICATOR_H
#define AUTHENTICATOR_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IQuery.h"
#include "IUserContext.h"
#include "IUserInfo.h"

class CCatalog;
class CDBManagerServer;

class CAuthenticator : public COrvanTarget {
 public:
  // The authenticator on the users catalog, with one reference.
  static int newObject(IDatabase* usersCatalog, CDBManagerServer* root, CAuthenticator** authenticator);

  u32 AddRef() { return ExternalAddRef(); }
  u32 Release() { return ExternalRelease(); }

  int authenticateUser(const CXString& loginName, const CXString& password, int* result);
  // Checks the old password.
  int changePassword(const CXString& loginName, const CXString& oldPassword, const CXString& newPassword);
  int fillUserInfo(const CXString& loginName, IUserInfo* user, int* result);
  // The authenticator's per-run session ID.
  int getSessionUID(_GUID* uid);
  int getUserContextData(const CXString& loginName, int kind, IPack** data);
  int getUserContextDataByUniqueID(const CXString& uniqueID, IPack** data);
  int getIUserContext(const CXString& user, IUserContext** context);
  int getIUserContextByUniqueID(const CXString& uniqueID, IUserContext** context);
  // Bit 0 of *bits: the user may open the catalog.
  int getVelmoraPermissionFlags(IUserInfo* user, const CXString& loginName, const CXString& catalogName,
                                unsigned* bits);
  // The two queries that restrict what the current user sees in the table.
  int getCurrentUserPermissionQueries(CCatalog* catalog, const CXString& tableName, IQuery** first,
                                      IQuery** second);
  int getUsersList(const CXString& filter, IPack** list, int* more);
  int getRolesList(IPack** list);
  int getUserDisplayName(const CXString& uniqueID, CXString* name);
  int isSimpleMode(int* simple);
  // Renames the role categories that carry the old catalog name.
  int catalogNameChanged(const CXString& oldName, const CXString& newName);
  int renameUserSet(int setType, const CXString& oldName, const CXString& newName);
  int deleteUserSet(int setType, const CXString& name);
  int createUniqueRoleID(const CXString& name, CXString* uid);

 private:
  CAuthenticator() = default;
};

#endif  // AUTHENTICATOR_H
