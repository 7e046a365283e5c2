// Start and stop of the base library (OrvanLib.h) over the two lists of its
// services (OrvanLibServices.h).

#include "OrvanLib.h"

#include <limits.h>
#include <unicode/uclean.h>

#include <cstring>
#include <string>

#include "CCthThread.h"
#include "CLocaleDescriptor.h"
#include "COrvanCOM.h"
#include "CRegistry.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "OrvanLibServices.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "orSystemCalls.h"
#include "oslSystemLog.h"
#include "platform/osProcessLocale.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "umsMessages.h"

namespace {

constexpr size_t kPathBufferSize = 1024;
// Its sizeof, 23, includes the terminating NUL, so size checks and copies that use it cover the
// terminator too.
constexpr char kLibraryFromAppFolder[] = "/../lib/libOrvanLib.so";
constexpr char kResourceName[] = "Strings";

// The library counts as started from the first OrvanLib_init, whatever its
// result, to the next OrvanLib_exit.
bool g_bInited = false;

// Run from top to bottom until one returns 0; the entries after that one are not started.
const tOrvanLibStart kStarts[] = {
    {"cthInit",
     [](const char*) {
       cthInit();  // nothing to fail
       return 1;
     }},
    {"ommInit", [](const char*) { return ommInit(); }},
    {"ofiInit", [](const char* appPath) { return ofiInit(appPath); }},
    {"uiuInit", [](const char*) { return uiuInit(); }},
    {"umsInit", [](const char*) { return umsInit(); }},
    {"oslInit", [](const char*) { return oslInit(nullptr); }},
    {"xStringInit", [](const char*) { return xStringInit(); }},
    {"regInit", [](const char*) { return regInit(); }},
    {"comInit", [](const char*) { return comInit(); }},
};

// Run in full by OrvanLib_exit, even when the start ended early, so each entry must cope with a
// service that was not started.
const tOrvanLibStop kStops[] = {
    {"comExit", [] { comExit(); }},
    {"regExit", [] { regExit(); }},
    {"oiuExit", [] { oiuExit(); }},
    {"CLocaleDescriptor::exitModule", [] { CLocaleDescriptor::exitModule(); }},
    {"xStringExit", [] { xStringExit(); }},
    {"oslExit", [] { oslExit(); }},
    {"umsExit", [] { umsExit(); }},
    {"ofiExit", [] { ofiExit(); }},
    {"uiuExit", [] { uiuExit(); }},
    {"ommExit", [] { ommExit(); }},
    {"cthExit", [] { cthExit(); }},
};

const tOrvanLibServices kServices = {kStarts, kStops};
// Read afresh by both start and stop, so a list set between the two changes which stops run.
const tOrvanLibServices* g_services = &kServices;

// Records the library's own path and resource name in its module record.
bool setModuleIdentity(const char* appPath) {
  char path[kPathBufferSize];
  if (!orvanLibComposeLibraryPath(appPath, path, sizeof path)) return false;
  gModuleSpec.path = path;
  // The size counts the NUL, so the copied name is terminated within the field.
  static_assert(sizeof kResourceName <= sizeof gModuleSpec.name);
  std::memcpy(gModuleSpec.name, kResourceName, sizeof kResourceName);
  return true;
}

bool startServices(const char* appPath) {
  for (const tOrvanLibStart& service : g_services->starts) {
    if (!service.start(appPath)) return false;
  }
  return true;
}

}  // namespace

const tOrvanLibServices& orvanLibServices() { return kServices; }

// Only the pointer is kept, so `services` must outlive its use by start and stop.
void orvanLibUseServices(const tOrvanLibServices* services) { g_services = services ? services : &kServices; }

int orvanLibComposeLibraryPath(const char* appPath, char* out, size_t size) {
  // Done before any check, so that each failure return leaves an empty string.
  if (size > 0) out[0] = '\0';
  if (!appPath) return 0;
  const char* const slash = strrchr(appPath, '/');
  // "/opt/app/bin/tool" gives 12, the length of "/opt/app/bin"; "/tool" gives 0, and the result
  // then starts at the root.
  const size_t folderLength = slash ? size_t(slash - appPath) : strlen(appPath);
  // The first test keeps the subtraction in the second from wrapping below zero. A folder of 12
  // characters needs a size of at least 12 + 23 = 35.
  if (folderLength >= size || sizeof kLibraryFromAppFolder > size - folderLength) return 0;
  std::memcpy(out, appPath, folderLength);
  std::memcpy(out + folderLength, kLibraryFromAppFolder, sizeof kLibraryFromAppFolder);
  char resolved[PATH_MAX];
  // Resolving turns "/opt/app/bin/../lib/libOrvanLib.so" into "/opt/app/lib/libOrvanLib.so" when
  // no links are involved. If it fails or the result is too long, the composed path stays and the
  // call still succeeds.
  if (or_realpath(out, resolved) && strlen(resolved) < size) strcpy(out, resolved);
  return 1;
}

int OrvanLib_init(const char* appPath) {
  // A repeated call returns 1 even when the first one failed; to try again, call OrvanLib_exit
  // first.
  if (g_bInited) return 1;
  g_bInited = true;
  osSetUTF8Locale();
  UErrorCode status = U_ZERO_ERROR;
  u_init(&status);  // ICU loads its data on demand when this fails
  // Checked before the services, so none starts when the library path cannot be composed, as with
  // a null appPath.
  if (!setModuleIdentity(appPath)) return uerNoError(kofiErrBadArgument);
  return startServices(appPath) ? 1 : 0;
}

void OrvanLib_exit() {
  if (!g_bInited) return;
  for (const tOrvanLibStop& service : g_services->stops) service.stop();
  // Cleared last, so an OrvanLib_init made from within a stop routine returns at once and starts
  // nothing.
  g_bInited = false;
}
