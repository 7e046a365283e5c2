// The bridge's start and stop (BridgeStart.h). Relies on the base library's
// start (OrvanLib.h), component framework and registry (COrvanCOM.h,
// comRegistry.h), Java host (jniJavaHost.h, CJNIClassRegistration.h) and
// preferences (CCommonPreferences.h), and on the class library's start
// (CVelmora.h).

#include "BridgeStart.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CCommonPreferences.h"
#include "CJNIClassRegistration.h"
#include "COrvanCOM.h"
#include "CQuickTimeUtils.h"
#include "CVelmora.h"
#include "CXString.h"
#include "OrvanLib.h"
#include "OrvanModule.h"
#include "comRegistry.h"
#include "jniJavaHost.h"
#include "ofiFiles.h"
#include "oslSystemLog.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// The library's place below the installation folder.
constexpr char kLibraryInFolder[] = "/lib/libVelmoraJC.so";
// The registry file, from the library folder.
constexpr char kRegistryFormat[] = "%s/../var/registry";
constexpr mode_t kRegistryMode = 0666;
// The system log's event whose text is its parameter.
constexpr int kPlainTextEvent = 284;

// The path this library was started with: empty until the first start in
// the process that has a folder fitting it, then filled for good.
char g_libraryPath[1024];
// Whether the start's QuickTime step succeeded; the stop balances it.
int g_quickTimeBegun = 0;
// The base library empties its pending registrations whatever the walk's
// outcome, so a later walk would succeed over classes left without their
// natives; the bridge keeps the failure instead.
bool g_registrationFailed = false;
// Whether a start has started the base library (its application folder is
// known from then on). Until then the registry file's place is unknown
// ("/../var/registry" would be the system's), and preferences loaded
// without the configuration folder would count as loaded for good.
bool g_baseLibraryTried = false;
// The outcome of the one start of this module and the base library. The
// base library answers every later start with success, so later starts
// keep this outcome rather than starting the class library over a base
// library that did not start.
int g_librariesStarted = 0;

bool hostRecordedProduct() {
  int isSet = 0;
  updGetInfo(nullptr, &isSet);
  return isSet != 0;
}

void handOverMachine(JNIEnv* env) {
  JavaVM* machine = nullptr;
  if (env->GetJavaVM(&machine) == JNI_OK && machine) jniSetJavaVM(machine);
}

// comInit, then the calling thread's initialisation, tried once more after
// a failure; the outcome is the thread's initialised mark.
int startFramework() {
  int started = comInit() && comGetFramework() ? 1 : 0;
  if (started) {
    COrvanCOM* const framework = comGetFramework();
    if (comFailed(framework->CoInitializeEx(1))) {
      framework->CoUninitialize();
      started = comFailed(framework->CoInitializeEx(1)) ? 0 : 1;
    }
  }
  setThreadInited(started);
  return started;
}

// The installation folder: the argument's characters, VELMORAJC_HOME, or
// "." (also when the argument's characters cannot be had).
std::string installationFolder(JNIEnv* env, jstring home) {
  if (!home) {
    const char* const variable = std::getenv(kjcHomeVariable);
    return variable ? variable : ".";
  }
  const char* const chars = env->GetStringUTFChars(home, nullptr);
  if (!chars) {
    env->ExceptionClear();
    return ".";
  }
  std::string folder = chars;
  env->ReleaseStringUTFChars(home, chars);
  return folder;
}

// Fills the library path from the folder; a folder too long for it leaves
// the path empty (nothing is cut) and is said in the system log.
bool takeLibraryPath(JNIEnv* env, jstring home) {
  const std::string path = installationFolder(env, home) + kLibraryInFolder;
  if (path.size() >= sizeof g_libraryPath) {
    CXString text("The Java bridge did not start: its installation folder is too long for a path");
    oslReportEvent(koslError, kPlainTextEvent, &text, nullptr);
    return false;
  }
  std::memcpy(g_libraryPath, path.c_str(), path.size() + 1);
  return true;
}

// Once per process, when the framework started: the library path, then
// this module and the base library with it, with errors silenced. A start
// whose folder does not fit takes no path, so a later one may.
int startLibrariesOnce(JNIEnv* env, jstring home, int frameworkStarted) {
  if (!g_libraryPath[0] && takeLibraryPath(env, home) && frameworkStarted) {
    const CuerSilentScope silent;
    g_baseLibraryTried = true;
    g_librariesStarted = DllInitModule(g_libraryPath) && OrvanLib_init(g_libraryPath) ? 1 : 0;
  }
  return g_librariesStarted;
}

int registerClasses(JNIEnv* env) {
  if (g_registrationFailed) return 0;
  if (registerNativeMethods(env)) return 1;
  g_registrationFailed = true;
  return 0;
}

// The registry file is shared by the Java applications of every user.
void openRegistryToAll() {
  char path[1024];
  const int length = std::snprintf(path, sizeof path, kRegistryFormat, ofiGetAppPath());
  if (length > 0 && size_t(length) < sizeof path) chmod(path, kRegistryMode);
}

}  // namespace

void jcStartBridge(JNIEnv* env, jstring home) {
  const bool hosted = hostRecordedProduct();
  handOverMachine(env);
  int started = startFramework();
  g_quickTimeBegun = CQuickTimeUtils::beginQuickTime();
  if (!hosted) {
    started = startLibrariesOnce(env, home, started) && started;
    if (started) started = registerClasses(env);
    if (started) started = comregRegisterModules();
    if (g_baseLibraryTried) {
      openRegistryToAll();
      CCommonPreferences::load();
    }
  }
  if (started) CVelmora::initModule();
}

void jcStopBridge() {
  if (!CVelmora::g_bInited) return;
  initComNative(1);
  uerResetError();
  const CuerSilentScope silent;
  CVelmora::exitModule();
  if (g_quickTimeBegun) CQuickTimeUtils::endQuickTime();
  comExit();
}
