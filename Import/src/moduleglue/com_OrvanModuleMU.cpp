// The five exported entry points of a module (OrvanModule.h) and the count
// of its live component objects (ModuleIdentity.h). Part of the module glue.

#include <atomic>
#include <cstring>

#include "COrvanObjectFactory.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "ofiFiles.h"

namespace {

// Records where the module lies and answers its registration, class-object and unload requests,
// the last three by walking the list of object factories. One atomic count, raised and lowered by
// the component objects, holds the module loaded while it is not zero.
constexpr int kPathBufferSize = 1024;
constexpr char kResourceName[] = "Strings";

std::atomic<int32> g_ModuleUsageCount{0};

}  // namespace

void increaseModuleUsage(const char*, unsigned long) { ++g_ModuleUsageCount; }

void decreaseModuleUsage(const char*, unsigned long) { --g_ModuleUsageCount; }

int DllInitModule(const char* modulePath) {
  char absolute[kPathBufferSize];
  ofiMakeAbsolutePath(modulePath, sizeof absolute, absolute);
  gModuleSpec.path = absolute;
  static_assert(sizeof kResourceName <= sizeof gModuleSpec.name);
  // The size includes the terminating zero: 8 bytes for the 7 letters.
  std::memcpy(gModuleSpec.name, kResourceName, sizeof kResourceName);
  return 1;
}

tResultCode DllRegisterServer() { return comResultOf(COrvanObjectFactory::UpdateRegistryAll(1)); }

tResultCode DllUnregisterServer() { return comResultOf(COrvanObjectFactory::UpdateRegistryAll(0)); }

tResultCode DllGetClassObject(const _GUID& clsid, const _GUID& iid, void** out) {
  return COrvanObjectFactory::DllGetClassObject(clsid, iid, out);
}

// A nonzero count answers 1 at once; 0 needs both a zero count and factories that nobody else
// holds.
tResultCode DllCanUnloadNow() { return g_ModuleUsageCount != 0 ? 1 : COrvanObjectFactory::DllCanUnloadNow(); }
