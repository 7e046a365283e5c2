// The component framework's singleton and the per-thread current error
// object (COrvanCOM.h).
//
// The slot holds the error with a reference of its own in a smart pointer,
// so that a thread that ends with an error nobody took releases it.

#include "COrvanCOM.h"

#include <atomic>
#include <cassert>
#include <new>

#include "CCthLocalStorage.h"
#include "CInterfacePtr.h"
#include "IOrvanErrorInfo.h"
#include "comRegistry.h"
#include "platform/uuidLibrary.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;

// Read by every thread that records an error, changed only by the host's
// start-up and shut-down thread.
std::atomic<COrvanCOM*> pCOM{nullptr};
int32 lRefCount = 0;

CCthLocalStorage<tErrorRef> g_perrinfoLS{tErrorRef()};

}  // namespace

COrvanCOM::~COrvanCOM() = default;

tResultCode COrvanCOM::CoInitialize() { return kcomSuccess; }

tResultCode COrvanCOM::CoInitializeEx(int) { return kcomSuccess; }

void COrvanCOM::CoUninitialize() {}

tResultCode COrvanCOM::CoCreateInstance(const _GUID& clsid, const _GUID& iid, void** out) {
  return comregCreateInstance(&clsid, &iid, out);
}

tResultCode COrvanCOM::CoCreateGuid(_GUID* out) {
  CXString message;
  const tUuidCalls* const uuid = uuidCalls(&message);
  if (!uuid) {
    uerNoErrorParam(2000, &message);
    return kcomFailure;
  }
  uuid_t bytes;
  uuid->uuid_generate(bytes);
  *out = guidFromUUIDBytes(bytes);
  return kcomSuccess;
}

tResultCode COrvanCOM::CreateErrorInfo(IOrvanErrorInfo** out) {
  return CoCreateInstance(CLSID_OrvanError, IID_IOrvanErrorInfo, reinterpret_cast<void**>(out));
}

tResultCode COrvanCOM::GetErrorInfo(IOrvanErrorInfo** out) {
  tErrorRef pending = g_perrinfoLS;
  *out = pending.detach();
  if (!*out) return kcomFailure;
  g_perrinfoLS = tErrorRef();
  return kcomSuccess;
}

tResultCode COrvanCOM::SetErrorInfo(IOrvanErrorInfo* info) {
  assert(info);
  if (uerGetMode() == kuerModeSilent) return kcomSuccess;
  if (static_cast<tErrorRef>(g_perrinfoLS)) return kcomFailure;
  g_perrinfoLS = tErrorRef(info);
  return kcomSuccess;
}

int comInit() {
  int started = 1;
  if (lRefCount == 0) {
    COrvanCOM* const com = new (std::nothrow) COrvanCOM;
    tProductInfo* info = nullptr;
    int isSet = 0;
    updGetInfo(&info, &isSet);
    started = com && !comFailed(com->CoInitializeEx(isSet && info->isMultiThreaded ? 1 : 0));
    pCOM = com;
  }
  started = comregInit() && started;
  ++lRefCount;
  return started ? 1 : 0;
}

void comExit() {
  comregExit();
  if (--lRefCount > 0) return;
  lRefCount = 0;
  if (COrvanCOM* const com = pCOM.exchange(nullptr)) {
    com->CoUninitialize();
    delete com;
  }
}

COrvanCOM* comGetFramework() { return pCOM; }
