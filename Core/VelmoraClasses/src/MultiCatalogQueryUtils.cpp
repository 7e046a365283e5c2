// Queries for every catalog of a multi-catalog collection (QueryUtils.h):
// not built yet, so they answer nothing.

#include "QueryUtils.h"
#include "uerErrors.h"

int quMultiQueryFromString(const CXString&, const CXString&, CMultiItemCollection*, unsigned,
                           CStdPtrMap<int, IQuery*>*) {
  return uerNoError(int(kcomNotImplemented));
}

int quMultiCategoryQueryFromString(const CXString&, const CXString&, CMultiCategoryItemCollection*, unsigned,
                                   CStdPtrMap<int, IQuery*>*) {
  return uerNoError(int(kcomNotImplemented));
}
