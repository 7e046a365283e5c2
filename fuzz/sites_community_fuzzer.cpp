// Feeds arbitrary bytes, as the message pack of a server-module message in
// the stream byte order, to the discussion comments module's byte entry in a
// server process whose root has no catalog open. Whatever the bytes, the
// entry never crashes and never leaves the message; a refused message hands
// out no reply, an answered one an empty record pack; and the thread's
// session context is the caller's again afterwards.
//
// The caller is kFuzzCaller, the current session of the fuzzing thread
// (the base library's test fakes), so seeds naming it as author pass the
// author check and reach the catalog work, which runs without the context.
// Packs are objects of OrvanComponents: the fuzzer registers the built
// module (SITES_COMMUNITY_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CSitesCommunity.h"
#include "FuzzCheck.h"
#include "IDBManagerServer.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "scSessionContext.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// A server root without open catalogs.
class EmptyServerRoot : public IDBManagerServer {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDBManagerServer ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode createTableTransactions(IDatabase*, const CXString&, ITable*, ITableTransactionInternal**) override {
    return kcomNotImplemented;
  }
  tResultCode getDatabase(int, IDatabase**) override { return kcomFailure; }
  // The host's life cycle and the catalog list are not part of this double.
  tResultCode initialize() override { return kcomFailure; }
  tResultCode startup() override { return kcomFailure; }
  tResultCode shutdown(tShutdownMode, tShutdownReason) override { return kcomFailure; }
  tResultCode shutdownComplete(int*) override { return kcomFailure; }
  tResultCode appendDatabaseToDatabasesXml(const CXString&, const _GUID&, int, int) override { return kcomFailure; }
  tResultCode getAuthenticatorSessionUID(_GUID*) override { return kcomFailure; }
};

// The calling user of every message, as the seeds name it.
constexpr char kFuzzCaller[] = "U:{6B2C7E10-3F4A-4B5C-8D9E-0A1B2C3D4E5F}:alice";

// Makes the caller's session the thread's current one, for good.
ISessionContext* enterCallersSession() {
  static FakeUserContext caller(kFuzzCaller);
  static FakeUserInfo user;
  user.context = &caller;
  void* made = nullptr;
  fuzzCheck(scCreateSessionContext(&user, &made) == 1);
  auto* const context = static_cast<ISessionContext*>(made);
  scSetCurrentSessionContext(context);
  context->Release();
  return context;
}

ISessionContext* startServer() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(SITES_COMMUNITY_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  tProductInfo product = {};
  product.isServer = 1;
  updSetInfo(&product);
  uerSetMode(kuerModeSilent);
  return enterCallersSession();
}

ISessionContext* currentContext() {
  ISessionContext* context = nullptr;
  if (!scGetCurrentSessionContext(&context)) return nullptr;
  context->Release();
  return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ISessionContext* const callers = startServer();
  if (size < 1 || size > 1 << 20) return 0;
  void* message = nullptr;
  fuzzCheck(ommNewPtr(u32(size), &message) == 1);
  std::memcpy(message, data, size);
  EmptyServerRoot root;
  unsigned char untouched = 0;
  unsigned char* reply = &untouched;
  const int answered = CSitesCommunity::handleMessage(&root, static_cast<unsigned char*>(message), &reply);
  fuzzCheck(std::memcmp(message, data, size) == 0);
  if (answered) {
    fuzzCheck(reply != &untouched && ommGetPtrSize(reply) > 0);
    ommDisposePtr(reply);
  } else {
    fuzzCheck(reply == &untouched);
  }
  fuzzCheck(currentContext() == callers);
  ommDisposePtr(message);
  uerResetError();
  return 0;
}
