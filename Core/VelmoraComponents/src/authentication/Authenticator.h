// CAuthenticator: the authentication component over the users catalog:
// logins, passwords, user information, user contexts and the permissions
// and permission queries of users. The server root makes one while its
// users catalog is open, and the catalog server asks it for the current
// user's permission queries.
//
// The builders of unique IDs, display names, category paths and set-kind
// names work (they need no catalog). The users catalog's permission model
// is not built yet: newObject fails with kcomNotImplemented (0x80000001),
// so no authenticator exists and the server runs as it does without users
// catalog; the operations on the catalog fail the same way. Every
// operation returns 1, or 0 with the error recorded.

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

// Whether the text is a unique user ID: "U:", a braced GUID, ":" and a key
// that is not empty. The GUID (the user's source) goes to `source` when it
// is not null.
int isUniqueUserID(const CXString& text, _GUID* source);
// The order of two user-list packs by their display names 'DNam' (none
// counts as empty), UTF-16 unit by unit, for CInterfaceList::sort.
int usersPackCompareProc(IUnknown** first, IUnknown** second);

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

  // Names without state: no lock, no catalog.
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
  // parentPath + ":" + name, a ":" of the name doubled; whether the name is
  // not empty.
  static int createCategoryTreePath(const CXString& parentPath, const CXString& name, CXString* path);
  // The path of a role's category below "$Roles". Always 1.
  static int createCategoryTreePathForRole(const CXString& roleName, CXString* path);

 private:
  CAuthenticator() = default;
};

#endif  // AUTHENTICATOR_H
