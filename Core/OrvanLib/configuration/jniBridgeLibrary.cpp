// The Java bridge library (jniJavaHost.h): loaded once from the library
// folder, its classes registered with the virtual machine, its functions
// found by name. It is never unloaded.

#include "CCthLockGuard.h"
#include "CJNIClassRegistration.h"
#include "CXString.h"
#include "jniHostLock.h"
#include "jniJavaHost.h"
#include "ospAppFolders.h"
#include "osuSharedLibrary.h"

namespace {

// Both guarded by the host lock; the handle never changes once set.
osuSharedLibraryHandle g_bridge = nullptr;
// Whether the classes of the loaded library were registered.
int g_bridgeRegistered = 0;

}  // namespace

int jniLoadVelmoraJC() {
  CCthLockGuard<CCthRecursiveLock> guard(jniHostLock());
  // A failed registration cannot be repeated (the pending list is empty
  // afterwards), so it is answered to every later caller.
  if (g_bridge) return g_bridgeRegistered;
  const CXString path = CXString(ospGetLibDir()) + "/" + kjniBridgeLibraryName;
  JNIEnv* env = nullptr;
  if (!jniAttachCurrentThread(&env) || !osuLoadSharedLibrary(&path, &g_bridge)) return 0;
  g_bridgeRegistered = registerNativeMethods(env);
  return g_bridgeRegistered;
}

void* jniFindVelmoraJCFunction(const char* name) {
  if (!jniLoadVelmoraJC()) return nullptr;
  return osuFindSharedLibrarySymbol(&g_bridge, name);
}
