// One category view set (CCategoryViewSet.h): not built yet.

#include "CCategoryViewSet.h"

#include "uerErrors.h"

int CCategoryViewSet::createCategoryViewSet(CVelmoraSession*, int, IPack*, CCategoryViewSet**) {
  return uerNoError(int(kcomNotImplemented));
}
