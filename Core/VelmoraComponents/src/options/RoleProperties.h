// CRoleProperties: everything one role grants, read from the role's
// category tree in the users catalog or from a role pack that an
// administration client sends back. The authentication component makes one
// per role it reads: with the user-context expansion when it builds a
// user's rights, without it to send a role to a client.
//
// Below a role category, list categories with fixed names ("$Permissions",
// "$RecordViewSets", ...) hold the granted names as children (a child's
// name and category ID are the entry); below "$Catalogs", one child per
// catalog holds the per-catalog lists and the role's preselection for that
// catalog in its own fields. Children are read in tree order; of several
// children of one name the first counts.
//
// Operations return 1 on success and 0 on failure; what was read before a
// failure stays in the object.

#ifndef ROLE_PROPERTIES_H
#define ROLE_PROPERTIES_H

#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IPack.h"
#include "authentication/UserProperties.h"

class CAuthenticator;
class CCatalog;

class CRoleProperties : public CUserProperties {
 public:
  // Holds a reference to both; reading from the users catalog needs them.
  CRoleProperties(CAuthenticator* authenticator, CCatalog* usersCatalog);
  ~CRoleProperties() override;

  // Reads the role of category `roleCategoryID`; `forUserContext` adds the
  // all-catalogs grants, the user administration's table permissions and
  // the sub-departments of administered departments. The lists are
  // emptied first, the catalog table is not.
  int initialize(int roleCategoryID, const CXString& roleUID, int forUserContext, CCatalog* usersCatalog);
  // Adds what a role pack holds ('Cata', the lists, 'LQer' required,
  // 'RlPm'); `withRoleUID` is passed to the preselection reader.
  int initialize(IPack* rolePack, int withRoleUID);
  int initializeCatalogs(IPack* rolePack);
  int initializeProperties(IPack* rolePack, unsigned key, CNamedStringIDList& list);

  // The children of the list category `listName` below `categoryID` into
  // `names` and `ids` (nothing when there is no such list).
  int addPermissionsToList(int categoryID, const CXString& listName, tNameTable& names, CStdSet<int>& ids);
  // The same into the set of `catalog` in `list`.
  int addPermissionsToList(int categoryID, const CXString& catalog, const CXString& listName,
                           CNamedStringIDList& list);
  // The preselection of a catalog child, under `catalog`.
  int addQueriesToList(int catalogCategoryID, const CXString& catalog);
  int addCatalog(const CXString& catalog, int id);
  int hasCatalog(const CXString& catalog, int* found);

  // Catalog name to the category ID of its catalog child, or to its
  // position in a role pack's 'Cata'.
  CStdMap<CXString, unsigned> m_catalogs;

 private:
  int readCatalogs(int roleCategoryID, int* largestID);
  int expandForUserContext(int largestID);
  int addUserAdministration(int* counter);
  int addAdministeredDepartments(int* counter);

  CInterfacePtr<CAuthenticator> m_authenticator;
  CInterfacePtr<CCatalog> m_usersCatalog;
  CXString m_roleUID;
};

#endif  // ROLE_PROPERTIES_H
