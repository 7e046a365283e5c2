// Shared parts of the file layer: the mapping of system error codes to the
// layer's errors, the retry of a path in decomposed form, and the command
// search path. Not exported.

#ifndef OFI_INTERNAL_H
#define OFI_INTERNAL_H

#include <sys/stat.h>

#include <cerrno>
#include <string>

// The layer's error for the system error code `code`; `defaultNumber` for a
// code the table does not map (0 included).
int ofiErrorForSystemCode(int code, int defaultNumber);

// Returns `success` when it is set. Otherwise raises the error that errno
// maps to (ofiErrorForSystemCode), with `path` as parameter when given,
// clears errno and returns 0.
int noFileErr(unsigned char success, int defaultNumber, const char* path);

// The canonical decomposition (NFD) of the UTF-8 path `path`; false when the
// path is not valid UTF-8 or is already decomposed.
bool ofiDecomposedPath(const char* path, std::string* decomposed);

// Runs `call(path)`, which returns whether the system call succeeded. When
// it fails with ENOENT and the path has a different decomposed form, runs it
// once more with that form. errno is that of the last call.
template <class Call>
bool ofiCallWithPath(const char* path, Call call) {
  if (call(path)) return true;
  if (errno != ENOENT) return false;
  std::string decomposed;
  if (!ofiDecomposedPath(path, &decomposed)) {
    errno = ENOENT;
    return false;
  }
  return call(decomposed.c_str());
}

// Whether the existing file `path` is open: opened here (ofiOpenFile), or
// locked through another open, of this process or another. errno is kept.
// Error 2008 when the file does not exist.
int ofiPathIsOpen(const char* path, char* isOpen);

// stat with the retry of ofiCallWithPath.
bool ofiStatPath(const char* path, struct stat* info);

// The first file named `name` along PATH ("/bin:/usr/bin" when unset) that
// exists and that the process may execute; "/" + name when there is none.
std::string findInPATH(const char* name);

// The absolute form of `path` as ofiMakeAbsolutePath makes it, not cut.
std::string ofiAbsolutePath(const char* path);

// The working folder at start (ofiInit); empty before it or when it could
// not be read.
const char* ofiStartFolder();

#endif  // OFI_INTERNAL_H
