// What the connection manager offers of discovery (ConnectionManager.h),
// which comes with its own source; until then each operation fails with kcomNotImplemented, recorded as the error,
// after the checks that every operation of the manager makes.

#include "OrvanComponentsErrors.h"
#include "transport/ConnectionManager.h"
#include "uerErrors.h"

namespace {

tResultCode notImplemented() {
  uerNoError(int(kcomNotImplemented));
  return kcomNotImplemented;
}

}  // namespace

tResultCode CConnectionManager::XIConnectionManager::findObject(_GUID, unsigned*) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return pThis->requireInit() ? notImplemented() : kcomFailure;
}

tResultCode CConnectionManager::XIConnectionManager::getFindResult(unsigned, CXString*, int*, CXString*, int*) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return pThis->requireInit() ? notImplemented() : kcomFailure;
}
