// CVelmora7DB: the exchange with catalogs of the older format, whose
// permission names differ from today's. Its process-wide tables of
// permission names come with the permission-name translation.

#ifndef C_VELMORA_7DB_H
#define C_VELMORA_7DB_H

#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"

class CVelmora7DB {
 public:
  // Clears the process-wide permission-name tables of old catalogs.
  static void exitModule();
  // The map from an old catalog-wide permission name to its table-specific
  // name, for `tableIndex` 0 (records table) or 1 (categories table): 1, or
  // 0. Until the tables exist: error 0x80000001 (not implemented).
  static int getPermissionStringUpgradeMap(int tableIndex, CStdMap<CXString, CXString>* map);
  // The asset permission names that keep their names: 1, or 0. Until the
  // tables exist: error 0x80000001 (not implemented).
  static int getDeprecatedAssetPermissionStrings(CStdSet<CXString>* names);
};

#endif  // C_VELMORA_7DB_H
