// Absolute paths (ofiFiles.h): relative paths are taken from the working
// folder.

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "ofiFiles.h"

int ofiMakeAbsolutePath(const char* path, int size, char* out) {
  assert(path && out && size >= 1);
  std::string absolute = path;
  char folder[PATH_MAX];
  if (path[0] != '/' && getcwd(folder, sizeof folder)) absolute = std::string(folder) + "/" + path;
  const size_t length = std::min(absolute.size(), size_t(size) - 1);
  std::memcpy(out, absolute.data(), length);
  out[length] = '\0';
  return 1;
}
