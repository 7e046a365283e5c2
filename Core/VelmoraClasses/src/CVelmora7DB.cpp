// The exchange with old catalogs (CVelmora7DB.h).

#include "CVelmora7DB.h"

#include "IUnknown.h"
#include "uerErrors.h"

// The permission-name tables do not exist yet, so there is nothing to clear.
void CVelmora7DB::exitModule() {}

int CVelmora7DB::getPermissionStringUpgradeMap(int, CStdMap<CXString, CXString>*) {
  return uerNoError(int(kcomNotImplemented));
}

int CVelmora7DB::getDeprecatedAssetPermissionStrings(CStdSet<CXString>*) { return uerNoError(int(kcomNotImplemented)); }
