// The component framework on threads that come from Java (jniJavaHost.h):
// each thread initialises it once and remembers that in a flag of its own.

#include "CCthLocalStorage.h"
#include "COrvanCOM.h"
#include "jniJavaHost.h"

namespace {

CCthLocalStorage<int> g_threadInited(0);

int initialise(int flags) {
  COrvanCOM* const framework = comGetFramework();
  if (!framework) return 0;
  if (!comFailed(framework->CoInitializeEx(flags))) return 1;
  framework->CoUninitialize();
  return comFailed(framework->CoInitializeEx(flags)) ? 0 : 1;
}

}  // namespace

int initComNative(int flags) {
  if (!g_threadInited) g_threadInited = initialise(flags);
  return g_threadInited;
}

int setThreadInited(int inited) {
  g_threadInited = inited;
  return 1;
}

int isThreadInited() { return g_threadInited; }

int initNativeCalls() { return 1; }
