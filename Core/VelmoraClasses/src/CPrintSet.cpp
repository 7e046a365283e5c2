// One print set (CPrintSet.h): not built yet.

#include "CPrintSet.h"

#include "uerErrors.h"

int CPrintSet::createPrintSet(CVelmoraSession*, int, IPack*, CPrintSet**) {
  return uerNoError(int(kcomNotImplemented));
}
