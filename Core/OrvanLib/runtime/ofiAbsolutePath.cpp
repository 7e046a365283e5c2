// Absolute paths: relative paths are taken from the working folder at start,
// or in a server process from the application folder.

#include <limits.h>

#include <cassert>
#include <cstring>
#include <string>

#include "CXString.h"
#include "ofiFiles.h"
#include "ofiInternal.h"
#include "orSystemCalls.h"
#include "updProductInfo.h"

namespace {

// `path` resolved when it exists, else as it is.
std::string resolvedOrKept(const std::string& path) {
  char resolved[PATH_MAX];
  const bool ok = ofiCallWithPath(path.c_str(), [&](const char* name) { return or_realpath(name, resolved); });
  return ok ? std::string(resolved) : path;
}

}  // namespace

std::string ofiAbsolutePath(const char* path) {
  if (path[0] == '/') return resolvedOrKept(path);
  const std::string base = updProductIsServer() ? std::string(ofiGetAppPath()) + "/.." : ofiStartFolder();
  char resolved[PATH_MAX];
  const std::string composed = base + "/" + path;
  if (ofiCallWithPath(composed.c_str(), [&](const char* name) { return or_realpath(name, resolved); })) {
    return resolved;
  }
  return resolvedOrKept(base) + "/" + path;
}

int ofiMakeAbsolutePath(const char* path, int size, char* out) {
  assert(path && out && size >= 1);
  const std::string absolute = ofiAbsolutePath(path);
  const size_t length = std::min(absolute.size(), size_t(size) - 1);
  memcpy(out, absolute.data(), length);
  out[length] = '\0';
  return 1;
}

int ofiGetFullPath(const CXString& path, CXString* out) {
  const char* name = path.getCharBuf();
  if (!name) return 0;
  *out = ofiAbsolutePath(name).c_str();
  return 1;
}
