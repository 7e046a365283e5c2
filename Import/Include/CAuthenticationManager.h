// CAuthenticationManager: the client side of a server connection's user
// administration. It and its process-wide set of the permission names that
// modify catalog content come with the user administration.

#ifndef C_AUTHENTICATION_MANAGER_H
#define C_AUTHENTICATION_MANAGER_H

class CXString;

class CAuthenticationManager {
 public:
  // 1 when the permission changes catalog content, else 0 (also when the
  // answer cannot be found).
  static int isModifyingCatalogPermission(const CXString& permission);
  // Clears the process-wide set of catalog-modifying permission names.
  static void exitModule();
};

#endif  // C_AUTHENTICATION_MANAGER_H
