// Path and name texts: directory and base names, joining, extensions, names
// safe on every file system and URIs of Windows paths; and the working
// folder.

#include <limits.h>
#include <unistd.h>

#include "CXString.h"
#include "ofiFiles.h"
#include "ofiInternal.h"
#include "uerErrors.h"

int ofiGetDirName(const CXString& path, CXString* dir) {
  const int32 slash = path.lastIndexOf('/');
  *dir = slash < 0 ? path : path.substring(0, u32(slash));
  return 1;
}

int ofiGetBaseName(const CXString& path, CXString* base) {
  const int32 slash = path.lastIndexOf('/');
  *base = path.substring(u32(slash + 1), path.length());
  return 1;
}

int ofiAppendFileOrFolder(const CXString& base, const CXString& name, CXString* out) {
  CXString joined(base);
  if (!name.isEmpty()) {
    if (!joined.endsWith(CXString("/"), kStringCompareExact)) joined.append(CXString("/"));
    joined.append(name);
  }
  *out = joined;
  return 1;
}

int ofiStripFileNameExtension(CXString* path) {
  const int32 dot = path->lastIndexOf('.');
  if (dot > path->lastIndexOf('/') && dot > path->lastIndexOf('\\')) *path = path->substring(0, u32(dot));
  return 1;
}

int ofiGetURI(const CXString& path, CXString* uri) {
  *uri = path;
  return 1;
}

int ofiGetCurrentFolder(CXString* path) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return noFileErr(0, kofiErrIO, nullptr);
  *path = buffer;
  return 1;
}

int ufiSubstituteSecureName(CXString* name) {
  for (const char unsafe : {':', '*', '/', ';', '<', '>', '?', '\\', '|'}) {
    name->replaceAllSubstrings(CXString(unsafe), CXString("_"));
  }
  return 1;
}

int ufiGetURIfromWindowsPath(const CXString& path, CXString* uri) {
  CXString result(path);
  if (!path.startsWith(CXString("\\\\"), kStringCompareExact)) {
    if (path.charAt(1) == ':') return uerNoError(kofiErrBadArgument);  // a drive letter has no URI here
    result = CXString("///") + path;
  }
  result.replaceAllSubstrings(CXString("\\"), CXString("/"));
  *uri = result;
  return 1;
}
