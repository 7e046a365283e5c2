// One asset action (CAssetAction.h): not built yet.

#include "CAssetAction.h"

#include "uerErrors.h"

int CAssetAction::createAssetAction(CVelmoraSession*, int, IPack*, CAssetAction**) {
  return uerNoError(int(kcomNotImplemented));
}
