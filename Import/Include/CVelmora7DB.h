// CVelmora7DB: the exchange with catalogs of the older format, whose
// permission names differ from today's.
//
// Two vocabularies of permission names exist side by side. The old one names
// the table in every permission ("$CreateRecords", "$CreateCategories"); the
// new one uses one name for every table ("$CreateItem") and, where the table
// matters, writes the table in front of it (a table permission string, see
// CAuthenticationManager::buildTablePermission). The asset permissions
// ("$CheckoutAssets" and six more) keep their names and belong to the
// "AssetRecords" table.
//
// The `categories` flag of the operations below selects the names of the
// "Categories" table when nonzero, those of the records tables when zero.
// The maps and sets handed out are process-wide and belong to the library:
// callers read them and neither change nor free them. They are built on
// first use, from any thread, and stay until exitModule.
//
// Operations return 1 on success and 0 on failure. `changed` (may be null)
// is set to 1 when anything changed, else 0.

#ifndef C_VELMORA_7DB_H
#define C_VELMORA_7DB_H

#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"

class CPermissions;
class IPack;

class CVelmora7DB {
 public:
  // Old name -> new name, and new name -> old name.
  static int getPermissionStringUpgradeMap(int categories, CStdMap<CXString, CXString>** map);
  static int getPermissionStringDowngradeMap(int categories, CStdMap<CXString, CXString>** map);
  // The new names, and the old names, of the table kind.
  static int getFuturePermissionStrings(int categories, CStdSet<CXString>** names);
  static int getDeprecatedPermissionStrings(int categories, CStdSet<CXString>** names);
  // The seven asset permission names.
  static int getDeprecatedAssetPermissionStrings(CStdSet<CXString>** names);
  // Every old name of both table kinds and the asset names.
  static int getDeprecatedPermissionStrings(CStdSet<CXString>** names);

  // Old names of the set become new names, or new names old ones; both name
  // lists of the set (its own and its child categories') are changed.
  static int upgradePermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  static int downgradePermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  // Each assigned old (new) name gets its new (old) name beside it, with the
  // same users and roles.
  static int addUpgradedPermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  static int addDowngradedPermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  // Removes the new (old) names of the table kind with their assignments.
  static int removeFuturePermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  static int removeDeprecatedPermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);

  // The table permission string of an old or asset name ("$ViewCategories"
  // gives "Categories/{4d6f5f20-...}$ViewItem"); any other name, compared
  // exactly, comes back unchanged.
  static int addTableNameToPermissionString(const CXString& name, CXString* result);
  // Gives the permission part of a user context (a record pack: 'Name', ID ->
  // 'UChr' name; 'Cata', a list of records whose 'CObj' lists the IDs
  // granted in one catalog) the old names of the table permissions it
  // grants: both the bare and the table-prefixed old name get a new ID,
  // granted wherever the new name is. Nothing is written back on failure or
  // when no catalog grants a matching name.
  static int addDowngradedTablePermissionStrings(IPack* permissions, int* changed = nullptr);

  // Empties the process-wide tables; the next call builds them again. For
  // the library's stop, when no other thread reads them.
  static void exitModule();
};

#endif  // C_VELMORA_7DB_H
