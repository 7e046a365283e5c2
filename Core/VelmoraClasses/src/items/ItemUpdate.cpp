// Updating an item from its asset (CItem.h): comes with cataloging, so it
// answers nothing yet.

#include "CItem.h"
#include "uerErrors.h"

int CItem::update(const _GUID&, const CXString&, const CXString&, int, int, int, const CStdSet<_GUID>*,
                  IOrvanErrorList**) {
  return uerNoError(int(kcomNotImplemented));
}
