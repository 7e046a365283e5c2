// CAuthenticationManager: the client side of a server connection's user
// administration. It and its process-wide set of the permission names that
// modify catalog content come with the user administration; the way a
// permission of one table is written is here already.

#ifndef C_AUTHENTICATION_MANAGER_H
#define C_AUTHENTICATION_MANAGER_H

#include "CXString.h"

// Stands between a table path and a permission name in a table permission.
inline constexpr char kTablePermissionSeparator[] = "{4d6f5f20-8ffd-48a0-89f1-cf03e67a5e3a}";

class CServer;
class IAuthenticationManager;

class CAuthenticationManager {
 public:
  // The user administration of `server` over the server's manager.
  static int newObject(CServer* server, IAuthenticationManager* manager, CAuthenticationManager** made);
  // The table permission of `permission`: the table path, "/" when the path
  // is not empty, "*" when `wildcard` is nonzero, the separator and the
  // permission name. Always 1.
  static int buildTablePermission(const CXString& tablePath, int wildcard, const CXString& permission,
                                  CXString* result);
  // 1 when the permission changes catalog content, else 0 (also when the
  // answer cannot be found).
  static int isModifyingCatalogPermission(const CXString& permission);
  // Clears the process-wide set of catalog-modifying permission names.
  static void exitModule();
};

#endif  // C_AUTHENTICATION_MANAGER_H
