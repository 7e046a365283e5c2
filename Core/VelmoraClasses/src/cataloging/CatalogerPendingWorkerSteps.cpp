// The cataloger's runs that the worker's commands call and that come with
// the cataloging pipeline and the updating of cataloged assets: until then
// they fail as not implemented.

#include "CCataloger.h"

#include "uerErrors.h"

int CCataloger::updateItems(const _GUID&, CItemCollection*, const CStdSet<int>&, const CXString&, const CXString&,
                            u32, const CStdSet<_GUID>*, CCatalogingListener*, IOrvanErrorList**) {
  return uerNoError(int(kcomNotImplemented));
}
