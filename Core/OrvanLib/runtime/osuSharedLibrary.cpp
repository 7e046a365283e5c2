// Loading shared libraries by path (osuSharedLibrary.h) through the module
// loader of the platform folder.

#include "osuSharedLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>

#include <string>

#include "CXString.h"
#include "orSystemCalls.h"
#include "oslSystemLog.h"
#include "platform/ldrModuleLoader.h"

namespace {

// The event whose text is the free text it is given.
constexpr int kFreeTextEvent = 284;

void warn(const char* text) {
  if (!text) return;
  CXString line(text);
  oslReportEvent(koslWarning, kFreeTextEvent, &line, nullptr);
}

bool namesALibrary(const std::string& path) {
  return path.find(".so") != std::string::npos || path.find(".jnilib") != std::string::npos;
}

}  // namespace

int osuLoadSharedLibrary(const CXString* path, osuSharedLibraryHandle* out) {
  *out = nullptr;
  const char* given = path->getCharBuf();
  if (!given) return 0;
  // The link test looks at the path as given: resolving it first would
  // follow the link.
  struct stat info;
  if (lstat(given, &info) != 0 || S_ISLNK(info.st_mode)) return 0;
  char resolved[PATH_MAX];
  const std::string target = or_realpath(given, resolved) ? resolved : given;
  if (!namesALibrary(target)) return 0;
  *out = ldrOpen(target.c_str(), RTLD_NOW);
  if (!*out) {
    warn(ldrError());
    return 0;
  }
  return 1;
}

void* osuFindSharedLibrarySymbol(osuSharedLibraryHandle* library, const char* name) {
  return *library ? ldrSymbol(*library, name) : nullptr;
}

int osuCloseSharedLibrary(osuSharedLibraryHandle* library) {
  if (*library) ldrClose(*library);
  *library = nullptr;
  return 1;
}

const char* osuGetSharedLibraryPathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return nullptr;
  return info.dli_fname;
}
