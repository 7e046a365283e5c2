// The in-process cataloger (CCataloger.h): comes with cataloging, so it
// answers nothing yet.

#include "CCataloger.h"

#include "uerErrors.h"

int CCataloger::updateItem(const _GUID&, CItem*, CAsset*, CAsset*, const CXString&, const CXString&, u32,
                           const CStdSet<_GUID>*, CCatalogingListener*, IOrvanErrorList**) {
  return uerNoError(int(kcomNotImplemented));
}
