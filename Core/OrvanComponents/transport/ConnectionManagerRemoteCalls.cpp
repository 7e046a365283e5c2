// What the connection manager offers of connecting to server objects and
// discovery (ConnectionManager.h). Those come with their own sources; until
// then each operation fails with kcomNotImplemented, recorded as the error,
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

tResultCode CConnectionManager::XIConnectionManager::createConnection(const _GUID&, const _GUID&, const CXString&,
                                                                      IUserInfo*, int, unsigned, IUnknown** proxy) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  if (!pThis->requireInit()) return kcomFailure;
  if (proxy) *proxy = nullptr;
  return notImplemented();
}

tResultCode CConnectionManager::XIConnectionManager::createConnection(const _GUID& clientClassID,
                                                                      const _GUID& serverClassID,
                                                                      const CXString& address, IUserInfo* user,
                                                                      int wantWriteAccess, IUnknown** proxy) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return createConnection(clientClassID, serverClassID, address, user, wantWriteAccess, pThis->m_connectingTimeout,
                          proxy);
}

tResultCode CConnectionManager::XIConnectionManager::findObject(_GUID, unsigned*) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return pThis->requireInit() ? notImplemented() : kcomFailure;
}

tResultCode CConnectionManager::XIConnectionManager::getFindResult(unsigned, CXString*, int*, CXString*, int*) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return pThis->requireInit() ? notImplemented() : kcomFailure;
}
