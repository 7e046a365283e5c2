// The current session context of each thread, and user unique IDs
// (scSessionContext.h).

#include "scSessionContext.h"

#include <new>

#include "CCthLocalReference.h"
#include "CSessionContext.h"
#include "CXString.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "osuSystem.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// The namespace of user unique IDs.
constexpr _GUID kUserIDNamespace = {0x98CA1422, 0x0171, 0x4D1D, {0x8B, 0x84, 0x8C, 0xDD, 0xA4, 0xAB, 0x70, 0xAE}};

// A function-local static, so that two threads setting their first context
// at the same time still make one store.
CCthLocalReference<ISessionContext>& currentContexts() {
  static CCthLocalReference<ISessionContext> g_pICurrentSessionContext;
  return g_pICurrentSessionContext;
}

// How many served requests the calling thread is inside (CscServedRequest);
// acting as the server sets it to 0 for a while.
int& servedRequests() {
  static thread_local int depth = 0;
  return depth;
}

// The user information of `context` (may be null) with a reference added;
// a context without one is no error here.
bool currentUserInfo(ISessionContext* context, IUserInfo** out) {
  *out = nullptr;
  if (!context) return false;
  CuerSilentScope silent;
  return context->getUserInfo(out) == kcomSuccess;
}

}  // namespace

extern "C" {

int scCreateSessionContext(IUserInfo* user, void** out) {
  *out = nullptr;
  CSessionContext* const context = new (std::nothrow) CSessionContext;
  if (!context) return uerNoError(1000);
  context->init(user);
  *out = context->sessionContext();
  return 1;
}

int scSetCurrentSessionContext(ISessionContext* context) {
  currentContexts().set(context);
  return 1;
}

int scGetCurrentSessionContext(ISessionContext** out) { return currentContexts().get(out); }

int scGetCurrentUserInfo(IUserInfo** out) {
  *out = nullptr;
  ISessionContext* context = nullptr;
  if (!scGetCurrentSessionContext(&context)) return 0;
  const tResultCode result = context->getUserInfo(out);
  context->Release();
  return result == kcomSuccess;
}

unsigned scGetCurrentClientVersion() {
  IUserInfo* user = nullptr;
  if (!currentUserInfo(currentContexts().peek(), &user)) return kuiClientVersionDefault;
  unsigned version = 0;
  const bool told = user->getProductInfo(&version, nullptr, nullptr) == kcomSuccess;
  user->Release();
  return told ? version : kuiClientVersionDefault;
}

int scGetUserUID(IUserContext* user, CXString* out) {
  if (user) return user->getUniqueUserID(out) == kcomSuccess;
  IUserInfo* info = nullptr;
  if (currentUserInfo(currentContexts().peek(), &info)) {
    IUserContext* userContext = nullptr;
    const tResultCode asked = info->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&userContext));
    info->Release();
    if (asked != kcomSuccess) return 0;
    const tResultCode result = userContext->getUniqueUserID(out);
    userContext->Release();
    return result == kcomSuccess;
  }
  const CXString name = updProductIsServerSide() ? CXString(kscServerUserName) : osuGetUserName();
  return scGetUserUIDByName(&name, out);
}

int scGetUserUIDByName(const CXString* name, CXString* out) {
  *out = CXString("U:") + CXString(kUserIDNamespace) + ":" + *name;
  return 1;
}

int scIsServingRequest() { return servedRequests() > 0 ? 1 : 0; }

}  // extern "C"

CscServedRequest::CscServedRequest() { ++servedRequests(); }

CscServedRequest::~CscServedRequest() { --servedRequests(); }

CscActingAsServer::CscActingAsServer() : m_servedRequests(servedRequests()) {
  scGetCurrentSessionContext(&m_saved);
  scSetCurrentSessionContext(nullptr);
  servedRequests() = 0;
}

CscActingAsServer::~CscActingAsServer() {
  servedRequests() = m_servedRequests;
  scSetCurrentSessionContext(m_saved);
  if (m_saved) m_saved->Release();
}
