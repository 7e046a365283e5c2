// Loading shared libraries by path (osuSharedLibrary.h) through the module
// loader of the platform folder.

#include "osuSharedLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CXString.h"
#include "platform/ldrModuleLoader.h"

namespace {

// The system log takes these warnings once it exists; until then they go
// to standard error.
void warn(const char* text) {
  if (text) std::fprintf(stderr, "Warning: %s\n", text);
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
  char* resolved = realpath(given, nullptr);
  const std::string target = resolved ? resolved : given;
  std::free(resolved);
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
