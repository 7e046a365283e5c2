// Asset helpers (CAssetHelper.h): not built yet, so they answer nothing.

#include "CAssetHelper.h"

#include "uerErrors.h"

int CAssetHelper::deleteSideCars(CAppEnv*, IAssetAccess*) { return uerNoError(int(kcomNotImplemented)); }
